/*
 * Checks the text a failure is reported with and the exception types behind it.
 * FormatFailureReport is tried on offsets, closing full stops and overlong messages, and
 * InOutErrorMessage on a table of numbers. The later tests call the Raise functions and catch what
 * they throw, checking kind, message, number and raise address. The last one reaches the same
 * exceptions through StdOut, whose failure handler is RaiseInOutError.
 */
#include "tallowmere/failure_report.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "_console/std_out.h"
#include "fakes.h"
#include "tallowmere/failure.h"

namespace tallowmere {
namespace {

// The offset is written as eight upper-case hex digits, filled with zeros on the left: 0x1A2B
// becomes 00001A2B. The line break is a bare \n, and the report has none at its end.
TEST(FormatFailureReport, TwoLinesWithOffsetAndClosingFullStop) {
  EXPECT_EQ(FormatFailureReport("EFOpenError", "tallowmere.exe", 0x1A2B, "Cannot open file a.ras"),
            "Exception EFOpenError in module tallowmere.exe at 00001A2B.\nCannot open file a.ras.");
  EXPECT_EQ(FormatFailureReport("EReadError", "t", 0xDEADBEEF, "Stream read error"),
            "Exception EReadError in module t at DEADBEEF.\nStream read error.");
}

// The full stop depends on the message's last character: "Done." keeps its own, and an empty
// message leaves the report ending at the line break.
TEST(FormatFailureReport, NoSecondFullStopAndNoneForAnEmptyMessage) {
  EXPECT_EQ(FormatFailureReport("Exception", "m", 0, "Done."),
            "Exception Exception in module m at 00000000.\nDone.");
  EXPECT_EQ(FormatFailureReport("Exception", "m", 0, ""),
            "Exception Exception in module m at 00000000.\n");
}

// The cut applies to the finished report, first line included, and not to the message alone.
TEST(FormatFailureReport, CutAfter1023Characters) {
  const std::string path(2000, 'p');
  const std::string report =
      FormatFailureReport("EFCreateError", "tallowmere", 0x10, "Cannot create file " + path);
  ASSERT_EQ(report.size(), kMaxReportLength);
  // The first line takes 58 characters with its line break, so 60 characters reach just into
  // "Cannot".
  EXPECT_EQ(report.substr(0, 60), "Exception EFCreateError in module tallowmere at 00000010.\nCa");
  EXPECT_EQ(report.back(), 'p');  // the full stop fell past the cut

  const std::string head = "Exception E in module m at 00000000.\n";
  // The longest message that loses nothing: head is 37 characters and the full stop needs one, so
  // the report is exactly kMaxReportLength long. One more q would push the full stop out.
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

// Numbers without a text of their own fall back to "I/O error" and the number, sign included. That
// holds for 103 too, although its neighbours 100, 101 and 106 have texts.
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
                    InOutCase{"Zero", 0, "I/O error 0"},
                    InOutCase{"Negative", -1, "I/O error -1"}),
    [](const auto& info) { return std::string(info.param.name); });

// The tree matters to callers, because a handler for a base type also catches the types below it.
// EInOutError stays outside EStreamError, so a handler for stream errors lets a failed console
// statement pass. These checks run at compile time.
TEST(FailureKinds, FormTheirTreeAndNameThemselves) {
  static_assert(std::is_base_of_v<std::exception, Exception>);
  static_assert(std::is_base_of_v<EStreamError, EFOpenError>);
  static_assert(std::is_base_of_v<EStreamError, EFCreateError>);
  static_assert(std::is_base_of_v<EStreamError, EFilerError>);
  static_assert(std::is_base_of_v<EFilerError, EReadError>);
  static_assert(std::is_base_of_v<EFilerError, EWriteError>);
  static_assert(std::is_base_of_v<EHeapException, EOutOfMemory>);
  static_assert(std::is_base_of_v<Exception, EHeapException>);
  static_assert(std::is_base_of_v<Exception, EInOutError>);
  static_assert(!std::is_base_of_v<EStreamError, EInOutError>);

  // Lambdas without captures convert to plain function pointers, which lets raisers with different
  // parameters share one table.
  const std::pair<void (*)(), const char*> raisers[] = {
      {[] { RaiseFOpenError("a.ras"); }, "EFOpenError"},
      {[] { RaiseFCreateError("w.wav"); }, "EFCreateError"},
      {[] { RaiseReadError(); }, "EReadError"},
      {[] { RaiseWriteError(); }, "EWriteError"},
      {[] { RaiseOutOfMemory(); }, "EOutOfMemory"},
      {[] { RaiseInOutError(101); }, "EInOutError"},
  };
  for (const auto& [raise, kind] : raisers) {
    try {
      raise();
      // Records the missing exception without leaving the test, so the remaining kinds are still
      // tried.
      ADD_FAILURE() << kind << " not raised";
    } catch (const Exception& e) {
      // Caught as the base Exception, so the name has to come from the object thrown and not from
      // the type in the handler.
      EXPECT_EQ(e.KindName(), kind);
      EXPECT_NE(e.RaiseAddress(), nullptr);
    }
  }
}

// The path goes into the message unchanged, with its folders and leading dots, and EInOutError
// keeps its number beside the text made from it.
TEST(FailureKinds, MessagesNameTheFileAsGiven) {
  try {
    RaiseFCreateError("out/wave1.wav");
  } catch (const EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Cannot create file out/wave1.wav");
  }
  try {
    RaiseFOpenError("../x.ras");
  } catch (const EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Cannot open file ../x.ras");
  }
  try {
    RaiseInOutError(101);
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Disk full");
    EXPECT_EQ(e.Number(), 101);
  }
}

// The tool gives its text stream RaiseInOutError as failure handler: a failed
// statement is an EInOutError of the stream's failure number.
TEST(FailureKinds, FailedStatementOnStandardOutputIsAnInOutError) {
  fakes::RecordingOutput device;
  // An unusable device makes the very first statement fail, and the stream reports that as 103.
  device.kind = console::OutputKind::kUnusable;
  console::StdOut out(device, RaiseInOutError);
  try {
    out.WriteLine("lost");
    FAIL() << "no failure raised";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Number(), 103);
    EXPECT_EQ(e.Message(), "I/O error 103");
  }
}

}  // namespace
}  // namespace tallowmere
