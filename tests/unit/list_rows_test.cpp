/*
 * Checks the three forms of the wave list (tabbed, aligned and JSON) on the same two waves, one
 * complete and one cut short without a format, so that the forms can be compared value by value.
 * Text rows write a dash where JSON writes null. Durations go in as milliseconds and come out as
 * seconds.
 */
#include "tallowmere/list/list_rows.h"

#include <gtest/gtest.h>

#include <string>

namespace tallowmere {
namespace {

// One second of sound: 44100 samples of 2 channels at 2 bytes make 176400 bytes per second, and
// the data holds just as many. The wave itself is 44 bytes longer than its data.
ListedWave PcmWave() {
  ListedWave wave;
  wave.number = 7;
  wave.offset = 0x1F4;
  wave.bytes = 176444;
  wave.info.format = WaveFormat{1, 2, 44100, 176400, 16, std::nullopt};
  wave.info.data_bytes = 176400;
  wave.name = "out/wave7.wav";
  return wave;
}

// The format stays unset, so format, channels, rate, bits and duration have nothing to show.
ListedWave CutWaveWithoutFormat() {
  ListedWave wave;
  wave.number = 12;
  wave.offset = 0;
  wave.bytes = 20;
  wave.cut = true;
  wave.name = "wave12.wav";
  return wave;
}

// Leaves archive_waves and lacking at their defaults, for which JsonListSummary writes neither
// key.
ListTotals Totals(std::uint64_t waves, std::uint64_t bytes, std::uint64_t duration_ms) {
  ListTotals totals;
  totals.waves = waves;
  totals.bytes = bytes;
  totals.duration_ms = duration_ms;
  return totals;
}

TEST(ListRows, TabbedLinesHoldEveryColumn) {
  EXPECT_EQ(TabbedListHeader(),
            "#\toffset\tbytes\tend\tformat\tchannels\trate\tbits\tduration\tname");
  EXPECT_EQ(TabbedListRow(PcmWave()),
            "7\t0x1F4\t176444\twhole\tPCM\t2\t44100\t16\t1.000\tout/wave7.wav");
  EXPECT_EQ(TabbedListRow(CutWaveWithoutFormat()), "12\t0x0\t20\tcut\t-\t-\t-\t-\t-\twave12.wav");
}

TEST(ListRows, AlignedColumnsHoldTheLargestValuesOfTheArchive) {
  // 200,000 bytes: numbers of up to 6 digits, offsets up to 0x30D40.
  const ListColumnWidths widths = ListColumnsFor(200000);
  // The offset column is 7 wide, for 0x30D40, and bytes 6, with two spaces between columns.
  // Numbers align right, end and format left; the name comes last, unpadded.
  EXPECT_EQ(AlignedListHeader(widths),
            "     #   offset   bytes  end    format      channels        rate   bits"
            "    duration  name");
  EXPECT_EQ(AlignedListRow(widths, PcmWave()),
            "     7    0x1F4  176444  whole  PCM                2       44100     16"
            "       1.000  out/wave7.wav");
  EXPECT_EQ(AlignedListRow(widths, CutWaveWithoutFormat()),
            "    12      0x0      20  cut    -                  -           -      -"
            "           -  wave12.wav");
}

TEST(ListRows, SummaryLineSumsUp) {
  EXPECT_EQ(ListSummaryLine(Totals(3, 12345, 61005)),
            "Total 3 waves, 12345 bytes, 61.005 seconds.");
  EXPECT_EQ(ListSummaryLine({}), "Total 0 waves, 0 bytes, 0.000 seconds.");
  EXPECT_EQ(ListSummaryLine(Totals(1, 60, 500)), "Total 1 wave, 60 bytes, 0.500 seconds.");
}

// The backslash is doubled as well, so that a real tab and a name holding a backslash and a t stay
// distinct.
TEST(ListRows, TabbedNamesKeepEachWaveOnOneRow) {
  ListedWave wave = CutWaveWithoutFormat();
  wave.name = "a\tb\rc\nd\\e/wave12.wav";
  EXPECT_EQ(TabbedListRow(wave), "12\t0x0\t20\tcut\t-\t-\t-\t-\t-\ta\\tb\\rc\\nd\\\\e/wave12.wav");
}

TEST(ListRows, JsonRowsGiveNullForWhatTheWaveDoesNotTell) {
  // JSON gives the offset in decimal: 500 is the 0x1F4 of the text rows.
  EXPECT_EQ(JsonListRow(PcmWave()),
            "{\"number\":7,\"offset\":500,\"bytes\":176444,\"end\":\"whole\",\"format\":\"PCM\","
            "\"format_tag\":1,\"channels\":2,\"sample_rate\":44100,\"bits_per_sample\":16,"
            "\"duration\":1.000,\"name\":\"out/wave7.wav\"}");
  EXPECT_EQ(JsonListRow(CutWaveWithoutFormat()),
            "{\"number\":12,\"offset\":0,\"bytes\":20,\"end\":\"cut\",\"format\":null,"
            "\"format_tag\":null,\"channels\":null,\"sample_rate\":null,\"bits_per_sample\":null,"
            "\"duration\":null,\"name\":\"wave12.wav\"}");
  EXPECT_EQ(JsonListSummary(Totals(2, 176464, 1000)),
            "{\"waves\":2,\"bytes\":176464,\"duration\":1.000}");
}

TEST(ListRows, JsonTotalsNameTheWavesTheArchiveLacks) {
  ListTotals totals = Totals(1, 60, 500);
  totals.archive_waves = 15;
  totals.lacking = "16-20,99";
  EXPECT_EQ(JsonListSummary(totals),
            "{\"waves\":1,\"bytes\":60,\"duration\":0.500,\"archive_waves\":15,"
            "\"lacking\":\"16-20,99\"}");
}

// The last value is the largest 32-bit number of seconds, whose milliseconds need 64 bits.
TEST(ListRows, SecondsHaveThreeDecimals) {
  EXPECT_EQ(Seconds(0), "0.000");
  EXPECT_EQ(Seconds(7), "0.007");
  EXPECT_EQ(Seconds(4294967295000), "4294967295.000");
}

}  // namespace
}  // namespace tallowmere
