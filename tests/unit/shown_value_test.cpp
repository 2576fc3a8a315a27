/*
 * Checks how text is made fit to show on a console. A table feeds strings to EscapeControls, which
 * must replace control characters with question marks and leave other bytes alone, whether or not
 * they form valid UTF-8. A last test covers Shown, which applies that escaping depending on the
 * kind of host it is given.
 */
#include "tallowmere/text/shown_value.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes.h"

namespace tallowmere {
namespace {

struct EscapeCase {
  const char* name;
  // A std::string, not a char pointer, so that a value can hold a NUL byte.
  std::string value;
  std::string shown;
};

class EscapeControlsTest : public testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeControlsTest, ShowsEachControlCharacterAsAQuestionMark) {
  EXPECT_EQ(EscapeControls(GetParam().value), GetParam().shown);
}

// The NUL case gives its length, 9, because a bare literal would end at the NUL. Some literals are
// split since a hex escape takes all the hex digits that follow: "\x80b" would be read as one
// escape. In a malformed sequence the bytes are judged singly: of ED A0 80 the first two lie
// outside 0x80-0x9F and stay, and the last becomes a mark. Replacing every byte in that range
// without decoding first would damage valid characters such as E2 82 9B.
INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeControlsTest,
    testing::Values(EscapeCase{"PlainPathUnchanged", "music/x_music.ras", "music/x_music.ras"},
                    EscapeCase{"AlternateScreen", "song\x1b[?1049h.ras", "song?[?1049h.ras"},
                    EscapeCase{"TitleWithBell", "x\x1b]2;PWNED\a.ras", "x?]2;PWNED?.ras"},
                    EscapeCase{"EveryC0AndDel", std::string("a\0b\x01\t\n\r\x1f\x7f", 9) + "z",
                               "a?b??????z"},
                    EscapeCase{"BlankAndTildeAreNotControls", " ~", " ~"},
                    // C1 as UTF-8: U+0080, U+009B (CSI), U+009F, each two bytes and one mark.
                    EscapeCase{"C1InUtf8",
                               "a\xc2\x80"
                               "b\xc2\x9b"
                               "c\xc2\x9f",
                               "a?b?c?"},
                    EscapeCase{"LoneC1Bytes",
                               "a\x80"
                               "b\x9b"
                               "c\x9f",
                               "a?b?c?"},
                    // U+00A0 and U+00E9 are printable; so are three- and four-byte characters.
                    EscapeCase{"Utf8TextKept", "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5",
                               "\xc2\xa0\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb5"},
                    // Inside a valid sequence 0x80-0x9F are continuation bytes, not controls.
                    EscapeCase{"ContinuationBytesOfValidSequencesKept",
                               "\xe2\x82\x9b\xf0\x9f\x8e\x80", "\xe2\x82\x9b\xf0\x9f\x8e\x80"},
                    // A cut or malformed sequence: its bytes stand alone.
                    EscapeCase{"CutSequenceLeavesALoneC1Byte",
                               "\xe2\x82"
                               "x",
                               "\xe2?x"},
                    EscapeCase{"OverlongFormIsNoSequence", "\xc0\x9b", "\xc0?"},
                    EscapeCase{"SurrogateIsNoSequence", "\xed\xa0\x80", "\xed\xa0?"},
                    EscapeCase{"Latin1HighBytesKept", "caf\xe9 \xff\xa0", "caf\xe9 \xff\xa0"},
                    EscapeCase{"SequenceAtTheEndCut", "a\xc2", "a\xc2"},
                    EscapeCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Shown, EscapesOnAConsoleOnlyAndKeepsTheBytesElsewhere) {
  fakes::RecordingConsole host;
  const std::string value = "x\x1b]2;PWNED\a.ras";
  host.is_console = true;
  EXPECT_EQ(Shown(host, value), "x?]2;PWNED?.ras");
  // The same host and value with the flag turned off: redirected output must get the exact bytes,
  // escape sequences included.
  host.is_console = false;
  EXPECT_EQ(Shown(host, value), value);
}

}  // namespace
}  // namespace tallowmere
