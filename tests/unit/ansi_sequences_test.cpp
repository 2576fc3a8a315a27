#include "_console/ansi_sequences.h"

#include <gtest/gtest.h>

namespace console {
namespace {

struct SgrCase {
  ColorAttr attr;
  std::string_view sgr;
};

class SgrTest : public testing::TestWithParam<SgrCase> {};

TEST_P(SgrTest, MapsWindowsColourBitsToAnsiColours) {
  EXPECT_EQ(SgrForAttribute(GetParam().attr), GetParam().sgr);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SgrTest,
    testing::Values(SgrCase{kGreen, "\x1b[0;32m"},          // the banner
                    SgrCase{kBrightYellow, "\x1b[0;93m"},   // usage labels
                    SgrCase{kBrightRed, "\x1b[0;91m"},      // error lines
                    SgrCase{kMagenta, "\x1b[0;35m"},        // author lines
                    SgrCase{kForegroundBlue, "\x1b[0;34m"},
                    SgrCase{kForegroundRed, "\x1b[0;31m"},
                    SgrCase{0x0000, "\x1b[0;30m"},
                    SgrCase{0x000F, "\x1b[0;97m"},
                    SgrCase{0x001E, "\x1b[0;93;44m"},      // yellow on blue
                    SgrCase{0x00C7, "\x1b[0;37;101m"}));   // grey on bright red

TEST(AnsiSequences, CursorTitleAndColumn) {
  EXPECT_EQ(CursorToColumn(0), "\x1b[1G");
  EXPECT_EQ(CursorToColumn(29), "\x1b[30G");
  EXPECT_EQ(WindowTitle("Quillfen"), "\x1b]0;Quillfen\x07");
}

}  // namespace
}  // namespace console
