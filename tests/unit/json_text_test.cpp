/*
 * Feeds byte strings to JsonString and compares the whole result, enclosing quotes included, which
 * is plain ASCII even where the input is not valid UTF-8.
 */
#include "tallowmere/list/json_text.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace tallowmere {
namespace {

// The text is a std::string because one case holds a zero byte, at which a C string would end.
struct JsonCase {
  const char* name;
  std::string text;
  std::string json;
};

void PrintTo(const JsonCase& c, std::ostream* os) {
  *os << c.name;
}

class JsonStringTest : public testing::TestWithParam<JsonCase> {};

TEST_P(JsonStringTest, IsQuotedAsciiJson) {
  EXPECT_EQ(JsonString(GetParam().text), GetParam().json);
}

// Escapes take four upper-case hex digits. U+1F3B5 does not fit in them and becomes the surrogate
// pair D83C DFB5. The invalid bytes give one U+FFFD apiece, so C0 AF ED A0 80 gives five.
INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStringTest,
    testing::Values(JsonCase{"Plain", "out/wave1.wav", "\"out/wave1.wav\""},
                    JsonCase{"QuoteAndBackslash", "c:\\a \"b\"", "\"c:\\\\a \\\"b\\\"\""},
                    JsonCase{"ControlCharacters",
                             std::string("a\tb\nc\x1b\x7f", 7) + std::string(1, '\0'),
                             "\"a\\u0009b\\u000Ac\\u001B\\u007F\\u0000\""},
                    JsonCase{"TwoAndThreeByteUtf8", "\xC3\xA9\xE2\x82\xAC", "\"\\u00E9\\u20AC\""},
                    JsonCase{"BeyondTheBasicPlane", "\xF0\x9F\x8E\xB5", "\"\\uD83C\\uDFB5\""},
                    JsonCase{"InvalidBytesBecomeReplacements", "a\xFF\xC3", "\"a\\uFFFD\\uFFFD\""},
                    JsonCase{"OverlongAndSurrogateAreInvalid", "\xC0\xAF\xED\xA0\x80",
                             "\"\\uFFFD\\uFFFD\\uFFFD\\uFFFD\\uFFFD\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere
