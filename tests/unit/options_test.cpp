/*
 * Feeds argument lists to ReadOptions and checks which of its two results comes back: Options,
 * with the flags, the wave set and the arguments left over, or a UsageError with a detail text and
 * the offending value. Each half has its own case table, and one test body runs over every row of
 * it. Nothing here touches a file, so the archive names are plain words to the parser.
 */
#include "tallowmere/cli/options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tallowmere/text/texts.h"

namespace tallowmere {
namespace {

using Args = std::vector<std::string>;

struct OptionsCase {
  const char* name;
  Args args;
  bool list;
  bool json;
  std::uint64_t in_only;   // a wave --only holds, 0 when it holds every one
  std::uint64_t out_only;  // one it leaves out, 0 when none
  Args arguments;
};

// GoogleTest finds this overload by the parameter's type and prints the case name in place of the
// struct's raw bytes.
void PrintTo(const OptionsCase& c, std::ostream* os) {
  *os << c.name;
}

class OptionsTest : public testing::TestWithParam<OptionsCase> {};

TEST_P(OptionsTest, TakesTheOptionsAndLeavesTheArguments) {
  const OptionsCase& c = GetParam();
  const auto read = ReadOptions(c.args);
  // An assertion, since std::get on the other alternative would throw.
  ASSERT_TRUE(std::holds_alternative<Options>(read));
  const Options& options = std::get<Options>(read);
  EXPECT_EQ(options.list, c.list);
  EXPECT_EQ(options.json, c.json);
  // A zero in_only means that the case gives no --only, and the set must then report that it holds
  // every wave.
  EXPECT_EQ(options.only.IsAll(), c.in_only == 0);
  if (c.in_only != 0) {
    EXPECT_TRUE(options.only.Contains(c.in_only));
    // A row with in_only set must also name a wave outside the set: for 3,7-12 the row uses 8,
    // inside the range, and 4, in the gap before it.
    EXPECT_FALSE(options.only.Contains(c.out_only));
  }
  EXPECT_EQ(options.arguments, c.arguments);
}

// Parsing stops at the first word that is no known option, so -x.ras is the archive and a --list
// after a.ras stays an argument. A double dash is dropped and ends the options: from -l, --,
// --json the list flag is set and --json is left as the archive's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsTest,
    testing::Values(
        OptionsCase{"NoOptionKeepsEveryArgument",
                    {"a.ras", "out", "x"},
                    false,
                    false,
                    0,
                    0,
                    {"a.ras", "out", "x"}},
        OptionsCase{"ArchiveThatLooksLikeAnOption", {"-x.ras"}, false, false, 0, 0, {"-x.ras"}},
        OptionsCase{"LongList", {"--list", "a.ras"}, true, false, 0, 0, {"a.ras"}},
        OptionsCase{"ShortList", {"-l", "a.ras", "out"}, true, false, 0, 0, {"a.ras", "out"}},
        OptionsCase{"ListAsJson", {"--json", "--list", "a.ras"}, true, true, 0, 0, {"a.ras"}},
        OptionsCase{"Only", {"--only", "3,7-12", "a.ras"}, false, false, 8, 4, {"a.ras"}},
        OptionsCase{"OptionNamesAreTrimmed", {" --list\t", "a.ras"}, true, false, 0, 0, {"a.ras"}},
        OptionsCase{"AfterTheArchiveAnOptionIsAnArgument",
                    {"a.ras", "--list"},
                    false,
                    false,
                    0,
                    0,
                    {"a.ras", "--list"}},
        OptionsCase{"DoubleDashEndsThem", {"-l", "--", "--json"}, true, false, 0, 0, {"--json"}},
        OptionsCase{"DoubleDashAloneBeforeArchive", {"--", "a.ras"}, false, false, 0, 0, {"a.ras"}},
        OptionsCase{
            "RepeatedFlagsCountOnce", {"-l", "--list", "a.ras"}, true, false, 0, 0, {"a.ras"}}),
    [](const auto& info) { return std::string(info.param.name); });

struct ErrorCase {
  const char* name;
  Args args;
  std::string_view detail;
  // The user's own text to quote after the detail, empty where there is nothing to quote.
  std::string value;
};

void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.name;
}

class OptionsErrorTest : public testing::TestWithParam<ErrorCase> {};

TEST_P(OptionsErrorTest, IsAUsageErrorNamingWhatIsWrong) {
  const auto read = ReadOptions(GetParam().args);
  // Also guards the two std::get calls below against a list that was accepted.
  ASSERT_TRUE(std::holds_alternative<UsageError>(read));
  EXPECT_EQ(std::get<UsageError>(read).detail, GetParam().detail);
  EXPECT_EQ(std::get<UsageError>(read).value, GetParam().value);
}

// --only takes the next word as its set whatever it looks like, so --only a.ras complains about a
// malformed set and not about a missing archive. A malformed or backwards set is quoted whole: 3,x
// and not just x.
INSTANTIATE_TEST_SUITE_P(
    Cases, OptionsErrorTest,
    testing::Values(
        ErrorCase{"OnlyWithoutSet", {"--only"}, texts::kOnlyMissingDetail, ""},
        ErrorCase{"OnlyBlankSet", {"--only", " ", "a.ras"}, texts::kOnlyEmptyDetail, ""},
        ErrorCase{"OnlyMalformed", {"--only", "3,x", "a.ras"}, texts::kOnlyMalformedDetail, "3,x"},
        ErrorCase{"OnlyTakesTheArchiveAsItsSet",
                  {"--only", "a.ras"},
                  texts::kOnlyMalformedDetail,
                  "a.ras"},
        ErrorCase{
            "OnlyBackwards", {"--only", "12-7", "a.ras"}, texts::kOnlyBackwardsDetail, "12-7"},
        ErrorCase{
            "OnlyTwice", {"--only", "1", "--only", "2", "a.ras"}, texts::kOnlyTwiceDetail, ""},
        ErrorCase{"JsonWithoutList", {"--json", "a.ras"}, texts::kJsonWithoutListDetail, ""},
        ErrorCase{"ListWithoutArchive", {"--list"}, texts::kNoArchiveDetail, ""},
        ErrorCase{"DoubleDashAlone", {"--"}, texts::kNoArchiveDetail, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere
