#include "tallowmere/text/wide_text.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tallowmere/cli/command_line.h"

namespace tallowmere {
namespace {

// Texts that convert both ways: UTF-16 code units and the bytes they become.
struct BothWaysCase {
  const char* name;
  std::u16string wide;
  std::string bytes;
};

class WideTextBothWaysTest : public testing::TestWithParam<BothWaysCase> {};

TEST_P(WideTextBothWaysTest, WideToBytes) {
  EXPECT_EQ(WideToUtf8(GetParam().wide), GetParam().bytes);
}

TEST_P(WideTextBothWaysTest, BytesToWide) {
  EXPECT_EQ(Utf8ToWide(GetParam().bytes), GetParam().wide);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WideTextBothWaysTest,
    testing::Values(
        BothWaysCase{"Empty", u"", ""},
        BothWaysCase{"Ascii", u"c:\\music\\x_music.ras", "c:\\music\\x_music.ras"},
        BothWaysCase{"ControlCharactersAndBlanks", u"\x01\t \x1f\x7f", "\x01\t \x1f\x7f"},
        BothWaysCase{"Latin", u"\u00e9t\u00e9", "\xc3\xa9t\xc3\xa9"},
        BothWaysCase{"Cyrillic", u"\u041c\u0443\u0437\u044b\u043a\u0430",
                     "\xd0\x9c\xd1\x83\xd0\xb7\xd1\x8b\xd0\xba\xd0\xb0"},
        BothWaysCase{"Cjk", u"\u97f3\u697d\\a.ras", "\xe9\x9f\xb3\xe6\xa5\xbd\\a.ras"},
        // U+1F3B5 as a surrogate pair: one four-byte character.
        BothWaysCase{"AstralPair", u"a\xd83c\xdfb5z", "a\xf0\x9f\x8e\xb5z"},
        BothWaysCase{"HighestCodePoint", u"\xdbff\xdfff", "\xf4\x8f\xbf\xbf"},
        BothWaysCase{"EdgesOfEachLength", u"\x7f\x80\u07ff\u0800\uffff",
                     "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf"},
        // Surrogates without their partner, as Windows allows in names: kept as
        // the three bytes of their own code.
        BothWaysCase{"LoneHighSurrogate", u"a\xd800z", "a\xed\xa0\x80z"},
        BothWaysCase{"LoneLowSurrogate", u"a\xdc00z", "a\xed\xb0\x80z"},
        BothWaysCase{"HighSurrogateAtTheEnd", u"x\xdbff", "x\xed\xaf\xbf"},
        BothWaysCase{"PairInTheWrongOrder", u"\xdfb5\xd83c", "\xed\xbe\xb5\xed\xa0\xbc"},
        BothWaysCase{"TwoHighSurrogatesThenAPair", u"\xd800\xd83c\xdfb5",
                     "\xed\xa0\x80\xf0\x9f\x8e\xb5"}),
    [](const auto& info) { return std::string(info.param.name); });

// Every single code unit comes back as itself, and every one from 0x80 up gives
// only bytes from 0x80 up: the characters that split a command line (codes
// below 33, the double quote) appear in the bytes exactly where they stood in
// the UTF-16 text.
TEST(WideText, EveryCodeUnitRoundTripsAndOnlyAsciiGivesAsciiBytes) {
  for (std::uint32_t unit = 1; unit <= 0xFFFF; ++unit) {
    const std::u16string wide(1, static_cast<char16_t>(unit));
    const std::string bytes = WideToUtf8(wide);
    ASSERT_EQ(Utf8ToWide(bytes), wide) << "code unit " << unit;
    if (unit >= 0x80) {
      for (const char byte : bytes)
        ASSERT_GE(static_cast<unsigned char>(byte), 0x80) << "code unit " << unit;
    }
  }
}

TEST(WideText, CommandLineSplitsAlike) {
  const std::u16string line =
      u"tallowmere.exe \"\u041c\u0443\u0437\u044b\u043a\u0430\\a.ras\" \u97f3\u697d\\\xd800\\";
  EXPECT_EQ(SplitCommandLine(WideToUtf8(line)),
            (std::vector<std::string>{WideToUtf8(u"\u041c\u0443\u0437\u044b\u043a\u0430\\a.ras"),
                                      WideToUtf8(u"\u97f3\u697d\\\xd800\\")}));
}

// Bytes that no UTF-16 text converts to: each byte that begins no well-formed
// sequence stands for one U+FFFD.
struct MalformedCase {
  const char* name;
  std::string bytes;
  std::u16string wide;
};

class WideTextMalformedTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(WideTextMalformedTest, BecomesReplacementCharacters) {
  EXPECT_EQ(Utf8ToWide(GetParam().bytes), GetParam().wide);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WideTextMalformedTest,
    testing::Values(MalformedCase{"StrayContinuationByte", "a\x80z", u"a\xfffdz"},
                    MalformedCase{"CutShortAtTheEnd", "a\xe9\x9f", u"a\xfffd\xfffd"},
                    MalformedCase{"CutShortBeforeAscii", "\xd0z", u"\xfffdz"},
                    MalformedCase{"OverlongSlash", "\xc0\xaf", u"\xfffd\xfffd"},
                    MalformedCase{"OverlongThreeBytes", "\xe0\x80\xaf", u"\xfffd\xfffd\xfffd"},
                    MalformedCase{"AboveTheLastCodePoint", "\xf4\x90\x80\x80",
                                  u"\xfffd\xfffd\xfffd\xfffd"},
                    MalformedCase{"BytesNeverUsed", "\xfe\xff", u"\xfffd\xfffd"}),
    [](const auto& info) { return std::string(info.param.name); });

struct PrefixCase {
  const char* name;
  std::string bytes;
  std::size_t complete;
};

class CompleteUtf8PrefixTest : public testing::TestWithParam<PrefixCase> {};

TEST_P(CompleteUtf8PrefixTest, StopsBeforeASequenceCutShort) {
  EXPECT_EQ(CompleteUtf8Prefix(GetParam().bytes), GetParam().complete);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CompleteUtf8PrefixTest,
    testing::Values(PrefixCase{"Empty", "", 0}, PrefixCase{"Ascii", "abc", 3},
                    PrefixCase{"WholeTwoBytes", "a\xd0\x9c", 3}, PrefixCase{"OneOfTwo", "a\xd0", 1},
                    PrefixCase{"TwoOfThree", "ab\xe9\x9f", 2},
                    PrefixCase{"ThreeOfFour", "ab\xf0\x9f\x8e", 2},
                    PrefixCase{"WholeFourBytes", "ab\xf0\x9f\x8e\xb5", 6},
                    PrefixCase{"OnlyALeadByte", "\xf0", 0},
                    // Malformed bytes are not held back: no later byte mends them.
                    PrefixCase{"StrayContinuationByte", "ab\x80", 3},
                    PrefixCase{"LeadThenAscii", "a\xe9z", 3},
                    PrefixCase{"OverlongLead", "a\xc0", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere
