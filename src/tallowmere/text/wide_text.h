#ifndef TALLOWMERE_TEXT_WIDE_TEXT_H_
#define TALLOWMERE_TEXT_WIDE_TEXT_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace tallowmere {

/// The tool's texts are 8-bit; a system that names files in 16-bit code units
/// (UTF-16) is reached through these two conversions.
///
/// UTF-16 to 8-bit text: each code point as UTF-8, a surrogate pair as the one
/// four-byte character it stands for. A surrogate without its partner, which a
/// file name may hold, is written as the three bytes UTF-8 would give its code
/// (ED A0..BF xx), so every 16-bit text converts back to the very same code
/// units. Code units below 0x80 become the same single byte, and no byte of a
/// longer sequence is below 0x80.
std::string WideToUtf8(std::u16string_view wide);

/// 8-bit text to UTF-16: the inverse of WideToUtf8. A byte that begins no
/// well-formed sequence (a stray continuation byte, a sequence cut short, an
/// overlong form, a code above U+10FFFF) becomes U+FFFD, one per byte.
std::u16string Utf8ToWide(std::string_view text);

/// The length of the longest prefix of `text` that does not end inside a
/// sequence cut short: what can be converted now when the rest of `text` may
/// still follow. At most three bytes are left over.
std::size_t CompleteUtf8Prefix(std::string_view text);

}  // namespace tallowmere

#endif  // TALLOWMERE_TEXT_WIDE_TEXT_H_
