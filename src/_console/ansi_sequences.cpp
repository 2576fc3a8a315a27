#include "_console/ansi_sequences.h"

namespace console {
namespace {

// Windows orders the colour bits blue, green, red; ANSI numbers its colours
// with red as bit 0 and blue as bit 2.
int AnsiColorIndex(unsigned windows_bits) {
  return ((windows_bits & 4) ? 1 : 0) | ((windows_bits & 2) ? 2 : 0) | ((windows_bits & 1) ? 4 : 0);
}

}  // namespace

std::string SgrForAttribute(ColorAttr attr) {
  const unsigned fore = attr & 0x0F;
  const unsigned back = (attr >> 4) & 0x0F;
  const int fore_code = ((fore & 8) ? 90 : 30) + AnsiColorIndex(fore);
  std::string sgr = "\x1b[0;" + std::to_string(fore_code);
  if (back != 0) {
    const int back_code = ((back & 8) ? 100 : 40) + AnsiColorIndex(back);
    sgr += ";" + std::to_string(back_code);
  }
  return sgr + "m";
}

std::string CursorToColumn(int column) {
  return "\x1b[" + std::to_string(column + 1) + "G";
}

std::string WindowTitle(std::string_view title) {
  std::string osc = "\x1b]0;";
  osc += title;
  osc += '\x07';
  return osc;
}

}  // namespace console
