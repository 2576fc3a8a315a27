#include "_console/console_ops.h"

#include "_console/centering.h"

namespace console {

void SetCursorVisible(Console& console, bool visible) {
  CursorInfo info;
  // Nothing to write back when there is no console cursor to read.
  if (!console.host.GetCursorInfo(&info))
    return;
  info.visible = visible;
  console.host.SetCursorInfo(info);
}

// When the screen-buffer query fails (no console), the colour and position
// requests are skipped: they would have no effect anyway.

void WriteCentered(Console& console, std::string_view text, ColorAttr attr) {
  ScreenBufferInfo info;
  const bool on_console = console.host.GetScreenBufferInfo(&info);
  if (on_console) {
    console.host.SetCursorPosition(CenterColumn(info.width, text.size()), info.cursor_row);
    console.host.SetTextAttribute(attr);
  }
  // A failed write that the stream's handler throws for ends the operation
  // here, before the restore: the console keeps `attr`.
  console.out.WriteLine(text);
  if (on_console)
    console.host.SetTextAttribute(info.attributes);
}

void WriteColored(Console& console, std::string_view text, ColorAttr attr, bool line_end) {
  ScreenBufferInfo info;
  const bool on_console = console.host.GetScreenBufferInfo(&info);
  if (on_console)
    console.host.SetTextAttribute(attr);
  if (line_end)
    console.out.WriteLine(text);
  else
    console.out.WriteText(text);
  if (on_console)
    console.host.SetTextAttribute(info.attributes);
}

}  // namespace console
