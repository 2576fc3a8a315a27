/*
 * Turns arbitrary bytes into a quoted ASCII JSON string. JsonString walks the text one code point
 * at a time through NextCodePoint, which owns the index and moves it by at least one byte on each
 * call, so the loop ends on malformed input too.
 */
#include "tallowmere/json_text.h"

#include <cstdint>
#include <cstdio>

namespace tallowmere {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char byte) {
  return (byte & 0xC0) == 0x80;
}

// The code point of the valid UTF-8 sequence at text[i], advancing i past it;
// U+FFFD for one byte that starts no valid sequence (overlong forms and
// surrogates are not valid).
char32_t NextCodePoint(std::string_view text, std::size_t& i) {
  // Past the end this yields 0, which is no continuation byte, so a sequence cut off by the end of
  // the text fails the check below instead of reading beyond it.
  const auto at = [&text](std::size_t k) {
    return k < text.size() ? static_cast<unsigned char>(text[k]) : 0;
  };
  const unsigned char lead = at(i);
  std::size_t length = 0;
  char32_t code = 0;
  char32_t lowest = 0;
  if (lead < 0x80) {
    ++i;
    return lead;
  } else if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, code = lead & 0x1F, lowest = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, code = lead & 0x0F, lowest = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, code = lead & 0x07, lowest = 0x10000;
  } else {
    ++i;
    return kReplacement;
  }
  for (std::size_t k = 1; k < length; ++k) {
    if (!IsContinuation(at(i + k))) {
      ++i;
      return kReplacement;
    }
    code = code << 6 | (at(i + k) & 0x3F);
  }
  // The lead ranges alone let some bad forms through: E0 80 80 decodes to 0, below 0x800, and is
  // refused here.
  if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++i;
    return kReplacement;
  }
  i += length;
  return code;
}

void AppendEscaped(std::string& out, char32_t unit) {
  // Holds the backslash, the u, four digits and the terminator, so `unit` must not exceed 0xFFFF.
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
      // U+1F600 leaves 0xF600, which gives D83D and DE00.
      const char32_t above = code - 0x10000;
      AppendEscaped(out, 0xD800 + (above >> 10));
      AppendEscaped(out, 0xDC00 + (above & 0x3FF));
    }
  }
  return out + "\"";
}

}  // namespace tallowmere
