/*
 * Checks how arguments are cut out of a raw command line or taken from words that are already
 * split. A table drives SplitCommandLine, and the program's name, quoted or not, is left out of
 * each expected list. ArgumentsOf is then tried on both kinds of input, and Trim on text with
 * blanks, control characters or high bytes at its ends.
 */
#include "tallowmere/cli/command_line.h"

#include <gtest/gtest.h>

namespace tallowmere {
namespace {

using Args = std::vector<std::string>;

struct SplitCase {
  const char* name;
  std::string_view command_line;
  Args expected;
};

class SplitCommandLineTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, SplitsLikeTheWindowsStartUpCode) {
  EXPECT_EQ(SplitCommandLine(GetParam().command_line), GetParam().expected);
}

// A quote switches quoting on or off in the middle of a word, so a""b gives ab, while a pair
// standing alone gives no argument. The literal with \x01 and \x1f is in pieces because b and c
// are hex digits and would join the escape before them.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitCommandLineTest,
    testing::Values(
        SplitCase{"NoArguments", "tallowmere.exe", {}},
        SplitCase{"TrailingBlanks", "tallowmere.exe   \t ", {}},
        SplitCase{"OnlyQuotePairs", "tallowmere.exe \"\" \"\"\"\"  \"\"", {}},
        SplitCase{"QuotedProgramName", "\"c:\\my tools\\tallowmere.exe\" a.ras", {"a.ras"}},
        SplitCase{"TwoPlain", "t a.ras c:\\music\\", {"a.ras", "c:\\music\\"}},
        SplitCase{"QuotedBlanks",
                  "t \"c:\\Games\\Max Payne\\x_music.ras\" c:\\music\\",
                  {"c:\\Games\\Max Payne\\x_music.ras", "c:\\music\\"}},
        SplitCase{"QuotedStretchOfBlanks", "t \"   \"", {"   "}},
        SplitCase{"StandalonePairMovesNextUp",
                  "t a.ras \"\" c:\\data\\list.txt",
                  {"a.ras", "c:\\data\\list.txt"}},
        SplitCase{"PairBeforeArgumentIsSkipped", "t \"\"a.ras", {"a.ras"}},
        SplitCase{"PairInsideArgumentIsNothing", "t a\"\"b", {"ab"}},
        SplitCase{"BackslashNeverEscapesQuote", "t \"c:\\music\\\" more", {"c:\\music\\", "more"}},
        SplitCase{"TextAfterClosingQuoteContinues",
                  "t \"c:\\music\\\"more next",
                  {"c:\\music\\more", "next"}},
        SplitCase{"MixedStretches", "t c:\\\"Max Payne\"\\x.ras", {"c:\\Max Payne\\x.ras"}},
        SplitCase{"UnclosedQuoteRunsToEnd", "t \"a b", {"a b"}},
        SplitCase{"ControlCharactersSeparate",
                  "t a\x01"
                  "b\x1f"
                  "c\td",
                  {"a", "b", "c", "d"}},
        SplitCase{"ControlCharactersKeptInQuotes", "t \"a\tb\"", {"a\tb"}},
        SplitCase{"NonAsciiBytesAreOrdinary", "t \xe9t\xe9.ras", {"\xe9t\xe9.ras"}},
        SplitCase{"EndsAtNul", std::string_view("t a\0b", 5), {"a"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A command line, when there is one, wins over the words beside it. Without one the words are used
// as they are, less the empty ones; a word of one blank stays.
TEST(ArgumentsOf, ShellWordsLoseEmptyOnesAndAnUnsplitLineIsSplit) {
  EXPECT_EQ(ArgumentsOf({{"", "a.ras", "", " ", "out/"}, std::nullopt}),
            (Args{"a.ras", " ", "out/"}));
  EXPECT_EQ(ArgumentsOf({{}, std::nullopt}), Args{});
  EXPECT_EQ(ArgumentsOf({{"ignored"}, "t a.ras \"\" \"out dir\""}), (Args{"a.ras", "out dir"}));
}

TEST(Trim, RemovesBlanksAndControlCharactersAtBothEnds) {
  EXPECT_EQ(Trim("  \t a b.ras \r\n"), "a b.ras");
  EXPECT_EQ(Trim(std::string_view("\0x\0", 3)), "x");
  EXPECT_EQ(Trim(" \t\x1f "), "");
  // Where char is signed, 0xa0 is -96, so a signed comparison with 32 would wrongly strip it.
  EXPECT_EQ(Trim("\xa0x\xa0"), "\xa0x\xa0");  // bytes above 32 stay
}

}  // namespace
}  // namespace tallowmere
