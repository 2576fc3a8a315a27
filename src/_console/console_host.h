#ifndef TALLOWMERE_CONSOLE_CONSOLE_HOST_H_
#define TALLOWMERE_CONSOLE_CONSOLE_HOST_H_

#include <cstddef>
#include <optional>
#include <string_view>

#include "_console/color_attr.h"

namespace console {

/// What the tool asks of the console standard output is on, beyond its text:
/// the title, the cursor, and where and in what colour its next text goes.
/// Each system does it its own way (the Win32 console, or a terminal spoken
/// to with escape sequences). When standard output is not a console every
/// request changes nothing; the tool never retries one, so none reports.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;

  /// True when standard output is a console: values from outside are then
  /// shown with their control characters escaped.
  virtual bool IsConsole() = 0;
  virtual void SetTitle(std::string_view title) = 0;
  /// Shows or hides the cursor, keeping its size where it has one.
  virtual void ShowCursor(bool shown) = 0;
  /// Readies the console for the text the stream writes next: in `colour`,
  /// and, when `centred_length` is given, from the column at which that many
  /// bytes stand centred on the cursor's row (left where it is when they do
  /// not fit).
  virtual void BeginText(ColorAttr colour, std::optional<std::size_t> centred_length) = 0;
  /// Puts back the colour that was in effect before the last BeginText.
  virtual void EndText() = 0;
};

}  // namespace console

#endif  // TALLOWMERE_CONSOLE_CONSOLE_HOST_H_
