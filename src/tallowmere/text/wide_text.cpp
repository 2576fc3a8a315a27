/*
 * Converts between UTF-16 and UTF-8 so that even a lone surrogate survives the way out and back.
 * WideToUtf8 joins surrogate pairs and encodes each code through AppendUtf8. Utf8ToWide decodes
 * with SequenceAt, which takes its length and limits from LeadOf, and passes whole codes to
 * AppendUtf16. CompleteUtf8Prefix uses the same decoder to tell a cut tail from a malformed one.
 */
#include "tallowmere/text/wide_text.h"

#include <cstdint>

namespace tallowmere {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool IsHighSurrogate(char32_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool IsLowSurrogate(char32_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

void AppendUtf8(char32_t code, std::string& out) {
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (code >> 18));
    out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
}

void AppendUtf16(char32_t code, std::u16string& out) {
  if (code < 0x10000) {
    out += static_cast<char16_t>(code);
  } else {
    // Subtracting 0x10000 leaves 20 bits, ten for each half: U+1F600 gives 0xF600, so 0xD800 +
    // 0x3D = D83D and 0xDC00 + 0x200 = DE00.
    out += static_cast<char16_t>(0xD800 + ((code - 0x10000) >> 10));
    out += static_cast<char16_t>(0xDC00 + ((code - 0x10000) & 0x3FF));
  }
}

enum class Read { kWhole, kCutShort, kMalformed };

struct Sequence {
  Read read;
  char32_t code;
  std::size_t length;
};

// The bytes a lead byte announces, and the range its first continuation byte
// must lie in so that the form is neither overlong nor above U+10FFFF. ED keeps
// its whole range: a lone surrogate is written with it.
struct Lead {
  std::size_t length;
  unsigned char low;
  unsigned char high;
};

Lead LeadOf(unsigned char byte) {
  if (byte < 0x80)
    return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF)
    return {2, 0x80, 0xBF};
  if (byte == 0xE0)
    return {3, 0xA0, 0xBF};
  if (byte >= 0xE1 && byte <= 0xEF)
    return {3, 0x80, 0xBF};
  if (byte == 0xF0)
    return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3)
    return {4, 0x80, 0xBF};
  if (byte == 0xF4)
    return {4, 0x80, 0x8F};
  // 0x80-0xC1 and 0xF5-0xFF begin nothing: continuation bytes, leads of overlong forms only, and
  // leads of codes above U+10FFFF.
  return {0, 0, 0};
}

Sequence SequenceAt(std::string_view text, std::size_t at) {
  const auto first = static_cast<unsigned char>(text[at]);
  const Lead lead = LeadOf(first);
  if (lead.length == 0)
    return {Read::kMalformed, 0, 1};
  if (lead.length == 1)
    return {Read::kWhole, first, 1};
  // Strips the length marker from the lead: the mask is 0x1F, 0x0F or 0x07 for two, three or four
  // bytes.
  char32_t code = first & (0x7F >> lead.length);
  for (std::size_t k = 1; k < lead.length; ++k) {
    // Reached only if every byte so far fits, so a sequence with a wrong byte counts as malformed
    // even at the end of the text.
    if (at + k >= text.size())
      return {Read::kCutShort, 0, k};
    const auto byte = static_cast<unsigned char>(text[at + k]);
    const unsigned char low = k == 1 ? lead.low : 0x80;
    const unsigned char high = k == 1 ? lead.high : 0xBF;
    if (byte < low || byte > high)
      return {Read::kMalformed, 0, 1};
    code = (code << 6) | (byte & 0x3F);
  }
  return {Read::kWhole, code, lead.length};
}

}  // namespace

std::string WideToUtf8(std::u16string_view wide) {
  std::string out;
  out.reserve(wide.size());
  for (std::size_t i = 0; i < wide.size(); ++i) {
    char32_t code = wide[i];
    // An unpaired surrogate skips this branch and goes to AppendUtf8 as it is, which gives it
    // three bytes.
    if (IsHighSurrogate(code) && i + 1 < wide.size() && IsLowSurrogate(wide[i + 1])) {
      code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
      ++i;
    }
    AppendUtf8(code, out);
  }
  return out;
}

std::u16string Utf8ToWide(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    const Sequence sequence = SequenceAt(text, i);
    if (sequence.read == Read::kWhole) {
      AppendUtf16(sequence.code, out);
      i += sequence.length;
    } else {
      out += kReplacement;
      // One byte only, whatever the sequence announced, so that a good character after it is kept:
      // E2 82 41 becomes two U+FFFD and then 'A'.
      ++i;
    }
  }
  return out;
}

std::size_t CompleteUtf8Prefix(std::string_view text) {
  // Only the last sequence can be cut short, and it starts in the last four bytes.
  const std::size_t from = text.size() > 4 ? text.size() - 4 : 0;
  for (std::size_t at = text.size(); at > from; --at) {
    const auto byte = static_cast<unsigned char>(text[at - 1]);
    if (byte >= 0x80 && byte <= 0xBF)
      continue;  // a continuation byte: the sequence starts further back
    // For 41 E2 82 the walk stops at E2, which lacks its third byte, and the result is 1. A whole
    // or malformed ending holds nothing back.
    return SequenceAt(text, at - 1).read == Read::kCutShort ? at - 1 : text.size();
  }
  return text.size();
}

}  // namespace tallowmere
