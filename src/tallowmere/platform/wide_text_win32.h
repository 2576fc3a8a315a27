#ifndef TALLOWMERE_PLATFORM_WIDE_TEXT_WIN32_H_
#define TALLOWMERE_PLATFORM_WIDE_TEXT_WIN32_H_

#include <string>
#include <string_view>

#include "tallowmere/text/wide_text.h"

namespace tallowmere::win32 {

/// The tool's 8-bit text as the wide Win32 functions take it; wchar_t is a
/// UTF-16 code unit on Windows.
inline std::wstring Wide(std::string_view text) {
  const std::u16string wide = Utf8ToWide(text);
  return std::wstring(wide.begin(), wide.end());
}

/// What a wide Win32 function gave, as the tool's 8-bit text.
inline std::string Narrow(std::wstring_view wide) {
  return WideToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace tallowmere::win32

#endif  // TALLOWMERE_PLATFORM_WIDE_TEXT_WIN32_H_
