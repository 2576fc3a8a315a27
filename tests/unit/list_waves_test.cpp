/*
 * Runs ListWaves over a small archive built in memory and compares its whole output, byte for
 * byte, in the tabbed, JSON and console forms. Each test makes a Listing, which holds the fakes
 * and the archive, may change those fakes, and then calls List once. List returns the text and
 * leaves either the totals or the failure behind for the later checks, so the fakes must be
 * arranged before it.
 */
#include "tallowmere/list/list_waves.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes.h"
#include "tallowmere/failure/failure.h"
#include "wave_chunks.h"

namespace tallowmere {
namespace {

using fixture::Bytes;
using fixture::FormatBody;
using fixture::RiffChunk;
using fixture::WaveOfChunks;

std::string Text(const Bytes& bytes) {
  return {bytes.begin(), bytes.end()};
}

// At 4: a PCM wave of 0.5 s (60 bytes); at 68: a wave without a format (24
// bytes); at 96: a float wave that the archive's end cuts to 50 bytes, 6 of
// its data's 64 (93 ms of 1 s).
std::string ThreeWaves() {
  const std::string pcm = Text(WaveOfChunks(
      {RiffChunk("fmt ", FormatBody({1, 1, 16, 32, 2, 16})), RiffChunk("data", Bytes(16, 0))}));
  const std::string bare = Text(WaveOfChunks({RiffChunk("data", Bytes(4, 0))}));
  const std::string cut = Text(WaveOfChunks(
      {RiffChunk("fmt ", FormatBody({3, 2, 8, 64, 8, 32})), RiffChunk("data", Bytes(64, 0))}));
  return "junk" + pcm + "...." + bare + "...." + cut.substr(0, 50);
}

struct Listing : fakes::FakeRun {
  // Filled only when ListWaves succeeds; after a failure it keeps its initial value and failure is
  // set instead.
  ListTotals totals;
  std::optional<Failure> failure;
  PlainThreads threads;

  explicit Listing(bool on_console) : FakeRun(ThreeWaves(), "out/") {
    host.is_console = on_console;
    // Ties the output to the host's current colour, which In(console::kGreen) needs to pick out
    // the green text.
    output.colour = &host.attributes;
    if (on_console)
      output.kind = console::OutputKind::kCharacter;
  }
  // The default WaveSet selects every wave, as the first test shows by getting all three.
  std::string List(ListStyle style, const WaveSet& only = {}) {
    Result<ListTotals> result =
        ListWaves(run.archive_path, run.wave_prefix, only, style, files, clock, console, threads);
    if (result)
      totals = *result;
    else
      failure = result.failure();
    return Output();
  }
};

TEST(ListWaves, RedirectedIsOneTabbedLinePerWaveUnderAHeaderThenTheSummary) {
  Listing listing(false);
  // The data rate is 32 bytes a second for wave 1, so its 16 bytes last 0.500; the cut wave's 6 of
  // 64 give 0.09375, shown as 0.093.
  EXPECT_EQ(listing.List(ListStyle::kTable),
            "#\toffset\tbytes\tend\tformat\tchannels\trate\tbits\tduration\tname\r\n"
            "1\t0x4\t60\twhole\tPCM\t1\t16\t16\t0.500\tout/wave1.wav\r\n"
            "2\t0x44\t24\twhole\t-\t-\t-\t-\t-\tout/wave2.wav\r\n"
            "3\t0x60\t50\tcut\tIEEE float\t2\t8\t32\t0.093\tout/wave3.wav\r\n"
            "Total 3 waves, 134 bytes, 0.593 seconds.\r\n");
  EXPECT_EQ(listing.totals.waves, 3u);
  // Nothing written, nothing made.
  EXPECT_EQ(listing.files.files.size(), 1u);
  EXPECT_TRUE(listing.files.made_directories.empty());
}

TEST(ListWaves, JsonIsAnObjectPerWaveThenTheTotals) {
  Listing listing(true);
  // Numbers stay those of the archive, so the first object is 2, while the totals cover only the
  // selection: 24 + 50 = 74 bytes.
  EXPECT_EQ(listing.List(ListStyle::kJson, WaveSet({{2, 3}})),
            "{\"number\":2,\"offset\":68,\"bytes\":24,\"end\":\"whole\",\"format\":null,"
            "\"format_tag\":null,\"channels\":null,\"sample_rate\":null,\"bits_per_sample\":null,"
            "\"duration\":null,\"name\":\"out/wave2.wav\"}\r\n"
            "{\"number\":3,\"offset\":96,\"bytes\":50,\"end\":\"cut\",\"format\":\"IEEE float\","
            "\"format_tag\":3,\"channels\":2,\"sample_rate\":8,\"bits_per_sample\":32,"
            "\"duration\":0.093,\"name\":\"out/wave3.wav\"}\r\n"
            "{\"waves\":2,\"bytes\":74,\"duration\":0.093}\r\n");
}

TEST(ListWaves, OnAConsoleTheHeaderIsGreenAndNamesAreEscaped) {
  Listing listing(true);
  listing.run.wave_prefix = "o\x1bu/";
  const std::string shown = listing.List(ListStyle::kTable, WaveSet({{1, 1}}));
  const ListColumnWidths widths = ListColumnsFor(ThreeWaves().size());
  // Header and summary follow each other here because the wave's row between them is not green.
  EXPECT_EQ(listing.output.In(console::kGreen),
            AlignedListHeader(widths) + "\r\nTotal 1 wave, 60 bytes, 0.500 seconds.\r\n");
  EXPECT_NE(shown.find("0.500  o?u/wave1.wav\r\n"), std::string::npos) << shown;
}

TEST(ListWaves, AReadFailureEndsItAsInARun) {
  Listing listing(false);
  listing.files.arrange_archive = [](fakes::StringFile& archive) { archive.failing_read = 0; };
  listing.List(ListStyle::kTable);
  // Stops the test before the next line reads an optional that holds nothing.
  ASSERT_TRUE(listing.failure);
  EXPECT_EQ(KindName(listing.failure->kind), "EReadError");
}

}  // namespace
}  // namespace tallowmere
