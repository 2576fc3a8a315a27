#ifndef TALLOWMERE_CONSOLE_CONSOLE_HOST_H_
#define TALLOWMERE_CONSOLE_CONSOLE_HOST_H_

#include <cstdint>
#include <string_view>

#include "_console/color_attr.h"

namespace console {

/// The parts of the console screen buffer state the tool reads.
struct ScreenBufferInfo {
  std::int16_t width = 0;       // buffer width in cells
  std::int16_t cursor_row = 0;  // the cursor's row in buffer coordinates
  ColorAttr attributes = kConsoleDefault;
};

struct CursorInfo {
  std::uint32_t size = 25;  // percentage of the cell the cursor fills
  bool visible = true;
};

/// The console requests of the tool, on whatever the platform has for a console
/// (the Win32 console, or a terminal spoken to with escape sequences). A request
/// on something that is not a console fails and changes nothing; the tool never
/// retries one, so the setters report nothing.
class ConsoleHost {
 public:
  virtual ~ConsoleHost() = default;

  /// Gives the process a console when it has none.
  virtual void Allocate() = 0;
  /// Lets go of the console at a normal end.
  virtual void Release() = 0;
  virtual void SetTitle(std::string_view title) = 0;
  /// False when standard output is not a console.
  virtual bool GetCursorInfo(CursorInfo* info) = 0;
  virtual void SetCursorInfo(const CursorInfo& info) = 0;
  /// False when standard output is not a console.
  virtual bool GetScreenBufferInfo(ScreenBufferInfo* info) = 0;
  /// False (and the cursor stays) for a position outside the buffer.
  virtual bool SetCursorPosition(std::int16_t column, std::int16_t row) = 0;
  virtual void SetTextAttribute(ColorAttr attr) = 0;
};

}  // namespace console

#endif  // TALLOWMERE_CONSOLE_CONSOLE_HOST_H_
