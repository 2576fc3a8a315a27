/*
 * Pins down, character by character, the texts the tool shows: progress lines, the title, error
 * details and the fatal report. Sizes go in as bytes and come out as whole kb, rounded down, so a
 * small wave may show 0 kb. Lines ending in "... " leave room for the outcome on the same line.
 * Failure messages carry no full stop of their own; FormatFailureReport adds it and limits the
 * length of the whole.
 */
#include "tallowmere/text/lines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace tallowmere {
namespace {

// 64 bits wide, so that 5 * kGiB (5,368,709,120) does not overflow.
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// 1050 is 1 kb and 26 bytes, and the 26 are dropped. Were the last size cut to 32 bits, it would
// give 1048580.
TEST(Kb, IsWholeKibibytesRoundedDown) {
  EXPECT_EQ(Kb(0), "0");
  EXPECT_EQ(Kb(1023), "0");
  EXPECT_EQ(Kb(1024), "1");
  EXPECT_EQ(Kb(1050), "1");
  EXPECT_EQ(Kb(5 * kGiB + 4096), "5242884");  // past 32 bits
}

TEST(ReadingArchiveLine, NamesTheArchiveAsGivenAndStaysOpen) {
  EXPECT_EQ(ReadingArchiveLine("x_music.ras"), "Reading archive x_music.ras... ");
  EXPECT_EQ(ReadingArchiveLine("*.ras"), "Reading archive *.ras... ");
}

TEST(LoadedLine, ShowsTheArchiveInKb) {
  EXPECT_EQ(LoadedLine(40 * 1024 + 1023), "Done, loaded 40 kb.");
  EXPECT_EQ(LoadedLine(0), "Done, loaded 0 kb.");
}

TEST(WaveFileName, CountsFromOneWithoutLeadingZeros) {
  EXPECT_EQ(WaveFileName(1), "wave1.wav");
  EXPECT_EQ(WaveFileName(10), "wave10.wav");
}

// No separator is added: the prefix brings its own slash or backslash, and an empty one leaves the
// bare name.
TEST(WritingWaveLine, PutsThePrefixBeforeTheWavesNameAndStaysOpen) {
  EXPECT_EQ(WritingWaveLine("music/", 1), "Writing wave file to music/wave1.wav... ");
  EXPECT_EQ(WritingWaveLine("c:\\music\\", 12), "Writing wave file to c:\\music\\wave12.wav... ");
  EXPECT_EQ(WritingWaveLine("", 3), "Writing wave file to wave3.wav... ");
}

TEST(WaveDoneLine, ShowsTheWaveInKb) {
  EXPECT_EQ(WaveDoneLine(4 * 1024 + 100), "Done, 4 kb.");
  EXPECT_EQ(WaveDoneLine(8), "Done, 0 kb.");
}

// The size goes in as a sum of bytes and is rounded once: two waves of 525 bytes show 0 kb each
// but 1 kb together.
TEST(SummaryLine, CountsTheWavesAndTheirKb) {
  EXPECT_EQ(SummaryLine(2, 1050), "Total 2 files extracted. About 1 kb total size.");
  EXPECT_EQ(SummaryLine(0, 0), "Total 0 files extracted. About 0 kb total size.");
  EXPECT_EQ(SummaryLine(100000, 5 * kGiB),
            "Total 100000 files extracted. About 5242880 kb total size.");
}

// The position may exceed the length, as in 1 from 0, and is printed unchanged. 5000000000 needs
// more than 32 bits.
TEST(ProgressTitle, ShowsPositionAndLength) {
  EXPECT_EQ(ProgressTitle(1, 0), "Quillfen - Searching [position 1 from 0]");
  EXPECT_EQ(ProgressTitle(3000000000ull, 5000000000ull),
            "Quillfen - Searching [position 3000000000 from 5000000000]");
}

// The tab at the front and the " - " stay even when the argument is empty.
TEST(CodedErrorDetails, EndInTheArgumentTheyConcern) {
  EXPECT_EQ(NotRasFileDetail("music.txt"), "\tFile is not valid RAS file! - music.txt");
  EXPECT_EQ(NotRasFileDetail(""), "\tFile is not valid RAS file! - ");
  EXPECT_EQ(FileNotFoundDetail("gone.ras"), "\tFile is not found. - gone.ras");
  EXPECT_EQ(CannotCreateDirectoryDetail("no/such"), "\tCannot create output directory. - no/such");
}

// A count of 1 takes the singular, 0 the plural. The numbers arrive as text and are printed as
// they come, ranges included.
TEST(LackingWavesDetail, NamesTheNumbersAndTheWavesTheArchiveHolds) {
  EXPECT_EQ(LackingWavesDetail("16-20,99", 15), "\tNo wave 16-20,99: the archive holds 15 waves.");
  EXPECT_EQ(LackingWavesDetail("2", 1), "\tNo wave 2: the archive holds 1 wave.");
  EXPECT_EQ(LackingWavesDetail("1", 0), "\tNo wave 1: the archive holds 0 waves.");
}

TEST(FailureMessages, NameTheFileAsGiven) {
  EXPECT_EQ(CannotOpenFileMessage("../x.ras"), "Cannot open file ../x.ras");
  EXPECT_EQ(CannotCreateFileMessage("out/wave1.wav"), "Cannot create file out/wave1.wav");
}

// The offset is padded to eight upper-case hex digits, so 0x1A2B shows as 00001A2B.
TEST(FormatFailureReport, TwoLinesWithOffsetAndClosingFullStop) {
  EXPECT_EQ(FormatFailureReport("EFOpenError", "tallowmere.exe", 0x1A2B, "Cannot open file a.ras"),
            "Exception EFOpenError in module tallowmere.exe at 00001A2B.\nCannot open file a.ras.");
  EXPECT_EQ(FormatFailureReport("EReadError", "t", 0xDEADBEEF, "Stream read error"),
            "Exception EReadError in module t at DEADBEEF.\nStream read error.");
}

// An empty message still leaves the line break after the first line, with nothing behind it.
TEST(FormatFailureReport, NoSecondFullStopAndNoneForAnEmptyMessage) {
  EXPECT_EQ(FormatFailureReport("Exception", "m", 0, "Done."),
            "Exception Exception in module m at 00000000.\nDone.");
  EXPECT_EQ(FormatFailureReport("Exception", "m", 0, ""),
            "Exception Exception in module m at 00000000.\n");
}

TEST(FormatFailureReport, CutAfter1023Characters) {
  const std::string path(2000, 'p');
  const std::string report =
      FormatFailureReport("EFCreateError", "tallowmere", 0x10, "Cannot create file " + path);
  ASSERT_EQ(report.size(), kMaxReportLength);
  EXPECT_EQ(report.substr(0, 60), "Exception EFCreateError in module tallowmere at 00000010.\nCa");
  EXPECT_EQ(report.back(), 'p');  // the full stop fell past the cut

  // The longest message that keeps its full stop: the head takes 37 characters, so under a limit
  // of 1023 the 985 of q and the full stop fill the report exactly.
  const std::string head = "Exception E in module m at 00000000.\n";
  const std::string fits(kMaxReportLength - head.size() - 1, 'q');
  EXPECT_EQ(FormatFailureReport("E", "m", 0, fits), head + fits + ".");
}

struct InOutCase {
  const char* name;
  std::int32_t number;
  const char* message;
};

class InOutErrorMessageTest : public testing::TestWithParam<InOutCase> {};

TEST_P(InOutErrorMessageTest, NamesTheNumber) {
  EXPECT_EQ(InOutErrorMessage(GetParam().number), GetParam().message);
}

// Numbers without a text of their own fall back to "I/O error" and the number, 0 and negative ones
// too.
INSTANTIATE_TEST_SUITE_P(
    Cases, InOutErrorMessageTest,
    testing::Values(InOutCase{"FileNotFound", 2, "File not found"},
                    InOutCase{"InvalidFilename", 3, "Invalid filename"},
                    InOutCase{"TooManyOpenFiles", 4, "Too many open files"},
                    InOutCase{"FileAccessDenied", 5, "File access denied"},
                    InOutCase{"ReadBeyondEndOfFile", 100, "Read beyond end of file"},
                    InOutCase{"DiskFull", 101, "Disk full"},
                    InOutCase{"InvalidNumericInput", 106, "Invalid numeric input"},
                    InOutCase{"NotOpen", 103, "I/O error 103"},
                    InOutCase{"BrokenPipe", 32, "I/O error 32"},
                    InOutCase{"Zero", 0, "I/O error 0"}, InOutCase{"Negative", -1, "I/O error -1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere
