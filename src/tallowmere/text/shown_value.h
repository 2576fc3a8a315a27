#ifndef TALLOWMERE_TEXT_SHOWN_VALUE_H_
#define TALLOWMERE_TEXT_SHOWN_VALUE_H_

#include <string>
#include <string_view>

#include "_console/console_host.h"

namespace tallowmere {

/// `value` with every control character shown as '?', as `ls` shows names on a
/// terminal: C0 (0x00-0x1F), DEL (0x7F), and C1, which is U+0080-U+009F written
/// in UTF-8 (two bytes, one '?') or a byte 0x80-0x9F that is not part of a
/// valid UTF-8 sequence, since some terminals take that byte as a control.
/// Every other byte, valid UTF-8 or not, stays as it is.
std::string EscapeControls(std::string_view value);

/// `value`, a text that came from outside the tool (an argument, a path, the
/// executable's name), as the line that carries it shows it: escaped on a
/// console, so that no name can drive the terminal; elsewhere (a file, a pipe)
/// its exact bytes.
std::string Shown(std::string_view value, bool on_console);
/// The same on standard output, which `host` tells to be a console or not.
std::string Shown(console::ConsoleHost& host, std::string_view value);

}  // namespace tallowmere

#endif  // TALLOWMERE_TEXT_SHOWN_VALUE_H_
