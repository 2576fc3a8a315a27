// FormatFailureReport on arbitrary kind names, module names, offsets and
// messages, held against the report built piece by piece; and the module name
// and message as a console is shown them.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "require.h"
#include "tallowmere/text/lines.h"
#include "tallowmere/text/shown_value.h"

namespace {

using fuzz::Require;

constexpr std::size_t kLongestReport = 1023;

// Upper-case hex digits, eight at least.
std::string HexOf(std::uint64_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex;
  do {
    hex.insert(hex.begin(), kDigits[value % 16]);
    value /= 16;
  } while (value != 0);
  if (hex.size() < 8)
    hex.insert(0, 8 - hex.size(), '0');
  return hex;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string kind = provider.ConsumeRandomLengthString(64);
  const std::string module = provider.ConsumeRandomLengthString(1100);
  // The tool's own offsets fit 32 bits; larger ones must not be cut short.
  const std::uint64_t offset = provider.ConsumeBool() ? provider.ConsumeIntegral<std::uint32_t>()
                                                      : provider.ConsumeIntegral<std::uint64_t>();
  const std::string message = provider.ConsumeRemainingBytesAsString();

  const std::string report = tallowmere::FormatFailureReport(kind, module, offset, message);

  const bool adds_full_stop = !message.empty() && message.back() != '.';
  const std::string whole = "Exception " + kind + " in module " + module + " at " + HexOf(offset) +
                            ".\n" + message + (adds_full_stop ? "." : "");
  Require(report.size() <= kLongestReport, "a report holds 1023 characters at most");
  Require(report.compare(0, 10, "Exception ") == 0, "a report starts with \"Exception \"");
  Require(report == whole.substr(0, kLongestReport),
          "a report is its whole text, cut after the 1023rd character");
  if (whole.size() <= kLongestReport && !message.empty())
    Require(report.ends_with(message + (adds_full_stop ? "." : "")) && report.back() == '.',
            "an uncut report ends with the message and a full stop, never two added");

  // On a console: no control character left, C1 in UTF-8 included; never
  // longer; and what is shown once is shown the same again.
  for (const std::string* value : {&module, &message}) {
    const std::string shown = tallowmere::EscapeControls(*value);
    Require(shown.size() <= value->size(), "escaping never lengthens a value");
    Require(tallowmere::EscapeControls(shown) == shown, "an escaped value has nothing to escape");
    for (std::size_t i = 0; i < shown.size(); ++i) {
      const auto byte = static_cast<unsigned char>(shown[i]);
      Require(byte >= 0x20 && byte != 0x7F, "no C0 control or DEL is shown");
      if (byte == 0xC2 && i + 1 < shown.size()) {
        const auto next = static_cast<unsigned char>(shown[i + 1]);
        Require(next < 0x80 || next > 0x9F, "no C1 control in UTF-8 is shown");
      }
    }
  }
  return 0;
}
