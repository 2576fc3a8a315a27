#ifndef TALLOWMERE_CONSOLE_CONSOLE_OPS_H_
#define TALLOWMERE_CONSOLE_CONSOLE_OPS_H_

#include <string_view>

#include "_console/color_attr.h"
#include "_console/console_host.h"
#include "_console/std_out.h"

namespace console {

/// The console and the text stream on it, as the tool's operations use them.
struct Console {
  ConsoleHost& host;
  StdOut& out;
};

/// Writes `text` as one line centred on the cursor's row, in `attr`, then puts
/// back the colour that was in effect. On output that is not a console the
/// line comes out flush left and plain.
void WriteCentered(Console& console, std::string_view text, ColorAttr attr);

/// Whether a coloured text ends its line.
enum class LineEnd {
  kEndsLine,
  kStaysOnLine,  // a label that the next text follows on the same row
};

/// Writes `text` where the cursor stands, in `attr`, ending the line as
/// `line_end` says, then puts back the colour that was in effect.
void WriteColored(Console& console, std::string_view text, ColorAttr attr, LineEnd line_end);

}  // namespace console

#endif  // TALLOWMERE_CONSOLE_CONSOLE_OPS_H_
