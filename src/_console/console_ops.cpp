#include "_console/console_ops.h"

namespace console {

// A failed write that the stream's handler throws for ends the operation at
// the write, before EndText: the console keeps `attr`.

void WriteCentered(Console& console, std::string_view text, ColorAttr attr) {
  console.host.BeginText(attr, text.size());
  console.out.WriteLine(text);
  console.host.EndText();
}

void WriteColored(Console& console, std::string_view text, ColorAttr attr, LineEnd line_end) {
  console.host.BeginText(attr, std::nullopt);
  if (line_end == LineEnd::kEndsLine)
    console.out.WriteLine(text);
  else
    console.out.WriteText(text);
  console.host.EndText();
}

}  // namespace console
