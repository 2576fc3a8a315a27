#include "tallowmere/text/shown_value.h"

#include <cstddef>

namespace tallowmere {
namespace {

constexpr char kShownControl = '?';

bool InRange(unsigned char byte, unsigned char low, unsigned char high) {
  return byte >= low && byte <= high;
}

// Length of the valid UTF-8 sequence of two or more bytes at the start of
// `text`, or 0 when none starts there (overlong forms and surrogates are not
// valid).
std::size_t MultiByteSequenceLength(std::string_view text) {
  const auto at = [&text](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  unsigned char second_low = 0x80;
  unsigned char second_high = 0xBF;
  if (InRange(lead, 0xC2, 0xDF)) {
    length = 2;
  } else if (InRange(lead, 0xE0, 0xEF)) {
    length = 3;
    second_low = lead == 0xE0 ? 0xA0 : 0x80;
    second_high = lead == 0xED ? 0x9F : 0xBF;
  } else if (InRange(lead, 0xF0, 0xF4)) {
    length = 4;
    second_low = lead == 0xF0 ? 0x90 : 0x80;
    second_high = lead == 0xF4 ? 0x8F : 0xBF;
  } else {
    return 0;
  }
  if (!InRange(at(1), second_low, second_high))
    return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!InRange(at(i), 0x80, 0xBF))
      return 0;
  }
  return length;
}

}  // namespace

std::string EscapeControls(std::string_view value) {
  std::string shown;
  shown.reserve(value.size());
  std::size_t i = 0;
  while (i < value.size()) {
    const unsigned char byte = static_cast<unsigned char>(value[i]);
    if (byte < 0x20 || byte == 0x7F) {
      shown += kShownControl;
      ++i;
      continue;
    }
    if (byte < 0x80) {
      shown += value[i++];
      continue;
    }
    const std::size_t length = MultiByteSequenceLength(value.substr(i));
    if (length == 0) {
      // A byte outside any valid sequence: 0x80-0x9F is C1 to an 8-bit terminal.
      shown += InRange(byte, 0x80, 0x9F) ? kShownControl : value[i];
      ++i;
      continue;
    }
    // U+0080-U+009F are C2 80 to C2 9F.
    const bool c1 = byte == 0xC2 && InRange(static_cast<unsigned char>(value[i + 1]), 0x80, 0x9F);
    if (c1)
      shown += kShownControl;
    else
      shown.append(value.substr(i, length));
    i += length;
  }
  return shown;
}

std::string Shown(std::string_view value, bool on_console) {
  return on_console ? EscapeControls(value) : std::string(value);
}

std::string Shown(console::ConsoleHost& host, std::string_view value) {
  return Shown(value, host.IsConsole());
}

}  // namespace tallowmere
