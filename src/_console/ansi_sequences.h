#ifndef TALLOWMERE_CONSOLE_ANSI_SEQUENCES_H_
#define TALLOWMERE_CONSOLE_ANSI_SEQUENCES_H_

#include <string>
#include <string_view>

#include "_console/color_attr.h"

namespace console {

/// SGR sequence that makes `attr` the whole attribute in effect: it resets first,
/// so bits that `attr` lacks (intensity, background) are cleared too.
std::string SgrForAttribute(ColorAttr attr);

/// SGR 0: back to the terminal's own colours.
inline constexpr std::string_view kSgrReset = "\x1b[0m";

/// CHA: moves to the 0-based `column` of the current row.
std::string CursorToColumn(int column);

/// DECTCEM: shows or hides the cursor.
inline constexpr std::string_view kShowCursor = "\x1b[?25h";
inline constexpr std::string_view kHideCursor = "\x1b[?25l";

/// OSC 0: sets the window (and icon) title.
std::string WindowTitle(std::string_view title);

/// XTWINOPS 22 and 23: push the window and icon titles on the terminal's title
/// stack, and pop them back. A terminal without a title stack ignores both.
inline constexpr std::string_view kPushTitle = "\x1b[22;0t";
inline constexpr std::string_view kPopTitle = "\x1b[23;0t";

}  // namespace console

#endif  // TALLOWMERE_CONSOLE_ANSI_SEQUENCES_H_
