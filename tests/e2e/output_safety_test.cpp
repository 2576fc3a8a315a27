// A wave's name may already stand for something when the tool gets there: the
// archive itself, a symbolic link, a FIFO, a device, a folder, left by the
// user or planted by a neighbour. The tool puts a regular file of its own
// there or refuses with EFCreateError; it never writes through a link, never
// waits on a FIFO, and never harms the archive.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "archive_builder.h"
#include "e2e_support.h"
#include "file_kinds.h"
#include "wave_maker.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using fixture::ArchiveBuilder;
using fixture::MakePcmWave;

// Wine 8 opens the target of a Unix symbolic link even when asked for the
// link itself (FILE_FLAG_OPEN_REPARSE_POINT), and shows no reparse point on
// it: a Windows program under Wine cannot tell such a link from its target.
constexpr const char* kWineFollowsLinks =
    "Wine opens a Unix symbolic link's target even with FILE_FLAG_OPEN_REPARSE_POINT";
constexpr const char* kNoLinkUnderWine =
    "a Windows program cannot make a symbolic link under Wine (create_symlink is not "
    "implemented)";
constexpr const char* kNoFifoUnderWine = "a Windows program cannot make a FIFO";
constexpr const char* kNoDeviceUnderWine = "a Windows program cannot make a device node";

// The test folder while a row plants its entries, and whatever the row must
// keep open while the tool runs.
struct Planting {
  fs::path dir;
  std::vector<std::unique_ptr<HeldOpen>> held;
};

struct SafetyCase {
  const char* name;
  // Plants the row's entries next to the archive a.ras and the empty folder
  // `out`; returns why they cannot be planted here, or nothing.
  std::function<std::string(Planting&)> plant;
  // The wave whose creation is refused; 0 when the extraction completes.
  std::size_t refused_wave = 0;
  // Why Wine cannot show this row; null where it can.
  const char* not_under_wine = nullptr;
  // Where the archive's bytes can be read afterwards, and the tool's arguments.
  std::string archive = "a.ras";
  std::string out = "out";
};

void PrintTo(const SafetyCase& c, std::ostream* os) {
  *os << c.name;
}

std::string WaveName(const std::string& out, std::size_t number) {
  return out + "/wave" + std::to_string(number) + ".wav";
}

// `before` with the waves up to `count` written into `out` as regular files:
// whatever stood at their names (a link, a FIFO) replaced.
Tree WithWaves(Tree before, const ArchiveBuilder& builder, const std::string& out,
               std::size_t count) {
  for (std::size_t number = 1; number <= count; ++number) {
    const std::string name = WaveName(out, number);
    for (const char* mark : {"@", "|", "?"})
      before.erase(name + mark);
    before[name] = WaveBytes(builder, number);
  }
  return before;
}

// The output up to the open line of the refused wave.
std::string OutputBeforeReport(const ArchiveBuilder& builder, const std::string& archive,
                               const std::string& out, std::size_t refused_wave) {
  std::string text = std::string(kBanner) + "Reading archive " + archive +
                     "... Done, loaded 6 kb.\r\n"
                     "Scanning (this may take up to 5 minutes depending to file size)...\r\n\r\n";
  for (std::size_t number = 1; number < refused_wave; ++number)
    text += "Writing wave file to " + WithSeparator(out) + "wave" + std::to_string(number) +
            ".wav... Done, " + std::to_string(builder.waves()[number - 1].length / 1024) +
            " kb.\r\n";
  return text + "Writing wave file to " + WithSeparator(out) + "wave" +
         std::to_string(refused_wave) + ".wav... ";
}

class OutputSafetyTest : public testing::TestWithParam<SafetyCase> {};

TEST_P(OutputSafetyTest, WritesARegularFileOrRefusesAndLeavesTheArchiveWhole) {
  const SafetyCase& c = GetParam();
  if (IsWindows() && c.not_under_wine != nullptr)
    GTEST_SKIP() << c.not_under_wine;
  TempFolder dir;
  const ArchiveBuilder builder = TwoWaves();
  builder.WriteTo((dir / "a.ras").string());
  fs::create_directory(dir / "out");
  WriteFile(dir / "victim.txt", "the victim's own bytes");
  Planting planting{dir.path(), {}};
  if (const std::string cannot = c.plant(planting); !cannot.empty())
    GTEST_SKIP() << cannot;
  const Tree before = TreeOf(dir.path());

  RunOptions options;
  options.tool = ToolPath();
  options.cwd = dir.path();
  options.args = {c.archive, c.out};
  options.time_limit = std::chrono::seconds(20);
  const ToolRun run = RunTool(options);

  EXPECT_FALSE(run.timed_out) << "the tool hung";
  EXPECT_EQ(FirstDifference(BytesOf(builder), ReadFile(dir / c.archive)), "")
      << "the archive changed";
  EXPECT_EQ(run.err, "");
  if (c.refused_wave == 0) {
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_EQ(FirstDifference(
                  std::string(kBanner) +
                      ExtractionOutput(c.archive, builder.size(), WithSeparator(c.out),
                                       {builder.waves()[0].length, builder.waves()[1].length}),
                  run.out),
              "");
    EXPECT_EQ(FirstDifference(WithWaves(before, builder, c.out, 2), TreeOf(dir.path())), "");
  } else {
    EXPECT_EQ(run.exit_code, 1);
    const std::string start = OutputBeforeReport(builder, c.archive, c.out, c.refused_wave);
    EXPECT_EQ(FirstDifference(start, run.out.substr(0, start.size())), "");
    EXPECT_EQ(run.out.find("Exception "), start.size());
    EXPECT_TRUE(EndsWithReport(run.out, "EFCreateError",
                               "Cannot create file " + WithSeparator(c.out) + "wave" +
                                   std::to_string(c.refused_wave) + ".wav",
                               ToolPath().filename().string()));
    EXPECT_EQ(
        FirstDifference(WithWaves(before, builder, c.out, c.refused_wave - 1), TreeOf(dir.path())),
        "");
  }
}

std::string LinkAtWave1(Planting& p, const std::string& target) {
  fs::create_symlink(target, p.dir / "out" / "wave1.wav");
  return "";
}

// A link to the victim in a sticky folder anyone may write to, owned by
// another account; skipped unless the system `refuses` to create over it.
std::string PlantNeighboursLink(Planting& p, bool refuses) {
  const fs::path link = p.dir / "shared" / "wave1.wav";
  fs::create_directory(p.dir / "shared");
  fs::permissions(p.dir / "shared", fs::perms::all | fs::perms::sticky_bit);
  fs::create_symlink("../victim.txt", link);
  if (!GiveLinkToAnotherAccount(link))
    return "handing a link to another account takes the super-user";
  if (SystemRefusesCreateOverLink(link) != refuses)
    return refuses ? "this system leaves another account's link to the tool"
                   : "this system refuses to create over another account's link here";
  return "";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutputSafetyTest,
    testing::Values(
        // Refused as the archive however the name reaches it; the first wave,
        // written before, stays.
        SafetyCase{"ArchiveHardLinkedAsWave2",
                   [](Planting& p) {
                     fs::create_hard_link(p.dir / "a.ras", p.dir / "out" / "wave2.wav");
                     return std::string();
                   },
                   2},
        SafetyCase{"ArchiveOpenedThroughALinkToWhatBecomesWave1",
                   [](Planting& p) {
                     fs::rename(p.dir / "a.ras", p.dir / "out" / "wave1.wav");
                     fs::create_symlink(fs::path("out") / "wave1.wav", p.dir / "x.ras");
                     return std::string();
                   },
                   1, kNoLinkUnderWine, "x.ras"},
        // A link is replaced, its target never opened.
        SafetyCase{"LinkToTheArchiveAtWave1",
                   [](Planting& p) { return LinkAtWave1(p, "../a.ras"); }, 0, kNoLinkUnderWine},
        SafetyCase{"LinkToAVictimFileAtWave1",
                   [](Planting& p) { return LinkAtWave1(p, "../victim.txt"); }, 0,
                   kWineFollowsLinks},
        SafetyCase{"DanglingLinkAtWave1",
                   [](Planting& p) { return LinkAtWave1(p, "../nowhere.txt"); }, 0,
                   kWineFollowsLinks},
        // Another account's link in a folder like /tmp, met by the super-user:
        // replaced where the system leaves it to the tool, refused where the
        // system itself forbids creating over it.
        SafetyCase{"NeighboursLinkInAStickySharedFolderIsReplaced",
                   [](Planting& p) { return PlantNeighboursLink(p, false); }, 0, kWineFollowsLinks,
                   "a.ras", "shared"},
        SafetyCase{"NeighboursLinkInAStickySharedFolderIsRefused",
                   [](Planting& p) { return PlantNeighboursLink(p, true); }, 1, kWineFollowsLinks,
                   "a.ras", "shared"},
        // Refused at once, nothing written to them, no waiting.
        SafetyCase{
            "FifoAtWave1",
            [](Planting& p) { return MakeFifo(p.dir / "out" / "wave1.wav") ? "" : "no FIFO here"; },
            1, kNoFifoUnderWine},
        SafetyCase{"FifoWithAReaderAtWave1",
                   [](Planting& p) {
                     const fs::path fifo = p.dir / "out" / "wave1.wav";
                     if (!MakeFifo(fifo))
                       return std::string("no FIFO here");
                     p.held.push_back(OpenFifoForReading(fifo));
                     return std::string(p.held.back() ? "" : "the FIFO cannot be opened");
                   },
                   1, kNoFifoUnderWine},
        SafetyCase{"NullDeviceAtWave1",
                   [](Planting& p) {
                     return MakeNullDevice(p.dir / "out" / "wave1.wav")
                                ? ""
                                : "making a device node takes the super-user, outside a container "
                                  "that forbids it";
                   },
                   1, kNoDeviceUnderWine},
        SafetyCase{"FolderAtWave1",
                   [](Planting& p) {
                     fs::create_directory(p.dir / "out" / "wave1.wav");
                     return std::string();
                   },
                   1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
