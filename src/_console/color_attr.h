#ifndef TALLOWMERE_CONSOLE_COLOR_ATTR_H_
#define TALLOWMERE_CONSOLE_COLOR_ATTR_H_

#include <cstdint>

namespace console {

/// A Windows console character attribute: the low four bits are the text colour,
/// the next four the background colour.
using ColorAttr = std::uint16_t;

inline constexpr ColorAttr kForegroundBlue = 0x0001;
inline constexpr ColorAttr kForegroundGreen = 0x0002;
inline constexpr ColorAttr kForegroundRed = 0x0004;
inline constexpr ColorAttr kForegroundIntensity = 0x0008;

/// The four colours the tool writes in.
inline constexpr ColorAttr kGreen = kForegroundGreen;
inline constexpr ColorAttr kMagenta = kForegroundRed | kForegroundBlue;
inline constexpr ColorAttr kBrightRed = kForegroundIntensity | kForegroundRed;
inline constexpr ColorAttr kBrightYellow = kForegroundIntensity | kForegroundRed | kForegroundGreen;

/// What a console shows before anybody changes it: light grey on black.
inline constexpr ColorAttr kConsoleDefault = kForegroundRed | kForegroundGreen | kForegroundBlue;

}  // namespace console

#endif  // TALLOWMERE_CONSOLE_COLOR_ATTR_H_
