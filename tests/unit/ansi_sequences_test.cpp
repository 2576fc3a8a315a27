/*
 * Checks the exact escape sequences produced for console colours, cursor columns and window
 * titles, the colours through a table of named cases that each run as a test of their own.
 */
#include "_console/ansi_sequences.h"

#include <gtest/gtest.h>

namespace console {
namespace {

struct SgrCase {
  const char* name;
  ColorAttr attr;
  std::string_view sgr;
};

class SgrTest : public testing::TestWithParam<SgrCase> {};

TEST_P(SgrTest, MapsWindowsColourBitsToAnsiColours) {
  EXPECT_EQ(SgrForAttribute(GetParam().attr), GetParam().sgr);
}

// The low four bits colour the text, the next four the background: 0x001E is bright yellow (93) on
// blue (44). Windows has blue in bit 0 and red in bit 2, ANSI the reverse. A zero background adds
// no code.
INSTANTIATE_TEST_SUITE_P(
    Cases, SgrTest,
    testing::Values(SgrCase{"Green", kGreen, "\x1b[0;32m"},                // the banner
                    SgrCase{"BrightYellow", kBrightYellow, "\x1b[0;93m"},  // usage labels
                    SgrCase{"BrightRed", kBrightRed, "\x1b[0;91m"},        // error lines
                    SgrCase{"Magenta", kMagenta, "\x1b[0;35m"},            // author lines
                    SgrCase{"Blue", kForegroundBlue, "\x1b[0;34m"},
                    SgrCase{"Red", kForegroundRed, "\x1b[0;31m"},
                    SgrCase{"Black", 0x0000, "\x1b[0;30m"},
                    SgrCase{"BrightWhite", 0x000F, "\x1b[0;97m"},
                    SgrCase{"YellowOnBlue", 0x001E, "\x1b[0;93;44m"},
                    SgrCase{"GreyOnBrightRed", 0x00C7, "\x1b[0;37;101m"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(AnsiSequences, CursorTitleAndColumn) {
  // Columns count from 0 here but from 1 in the sequence.
  EXPECT_EQ(CursorToColumn(0), "\x1b[1G");
  EXPECT_EQ(CursorToColumn(29), "\x1b[30G");
  EXPECT_EQ(WindowTitle("Quillfen"), "\x1b]0;Quillfen\x07");
}

}  // namespace
}  // namespace console
