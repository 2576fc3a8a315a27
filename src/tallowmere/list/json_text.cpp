#include "tallowmere/list/json_text.h"

#include <cstdint>
#include <cstdio>

namespace tallowmere {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// How a UTF-8 sequence that starts with `lead` goes on: its length, the bits
// of the lead byte that are the code point's, and the least code point it may
// spell (a smaller one is an overlong form). Length 0 for no valid lead byte.
struct SequenceStart {
  std::size_t length = 0;
  unsigned char lead_bits = 0;
  char32_t lowest = 0;
};

SequenceStart StartOf(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF)
    return {2, 0x1F, 0x80};
  if (lead >= 0xE0 && lead <= 0xEF)
    return {3, 0x0F, 0x800};
  if (lead >= 0xF0 && lead <= 0xF4)
    return {4, 0x07, 0x10000};
  return {};
}

// The code point of the character at text[i], advancing i past it: U+FFFD,
// and one byte, where no valid UTF-8 sequence starts (overlong forms and
// surrogates are not valid).
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  const auto byte = [&text](std::size_t k) {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
  };
  if (byte(i) < 0x80)
    return byte(i++);
  const SequenceStart start = StartOf(byte(i));
  char32_t code = byte(i) & start.lead_bits;
  for (std::size_t k = 1; k < start.length; ++k) {
    if (!IsContinuation(byte(i + k))) {
      ++i;
      return kReplacement;
    }
    code = code << 6 | (byte(i + k) & 0x3F);
  }
  if (start.length == 0 || code < start.lowest || code > 0x10FFFF ||
      (code >= 0xD800 && code <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += start.length;
  return code;
}

void AppendEscaped(std::string& out, char32_t unit) {
  char escaped[7];
  std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(unit));
  out += escaped;
}

}  // namespace

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  std::size_t i = 0;
  while (i < text.size()) {
    const char32_t code = NextCodePoint(text, i);
    if (code == '"' || code == '\\') {
      out += '\\';
      out += static_cast<char>(code);
    } else if (code >= 0x20 && code < 0x7F) {
      out += static_cast<char>(code);
    } else if (code < 0x10000) {
      AppendEscaped(out, code);
    } else {
      const char32_t above = code - 0x10000;
      AppendEscaped(out, 0xD800 + (above >> 10));
      AppendEscaped(out, 0xDC00 + (above & 0x3FF));
    }
  }
  return out + "\"";
}

}  // namespace tallowmere
