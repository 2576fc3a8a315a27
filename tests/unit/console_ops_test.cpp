/*
 * Checks which colour, centring and text calls WriteCentered and WriteColored make, and in which
 * order. Fixture joins a recording console and a recording output through StdOut, so the host's
 * log shows the attribute changes while the device shows the bytes written.
 */
#include "_console/console_ops.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace console {
namespace {

using tallowmere::fakes::RecordingConsole;
using tallowmere::fakes::RecordingOutput;
using tallowmere::fakes::ThrowWriteFailure;
using tallowmere::fakes::WriteFailure;
using Log = std::vector<std::string>;

// Members are built in the order declared: out needs device, and console needs both host and out.
struct Fixture {
  RecordingConsole host;
  RecordingOutput device;
  StdOut out{device, ThrowWriteFailure};
  Console console{host, out};
  Fixture() { device.kind = OutputKind::kCharacter; }
};

// The 21 is the text's length, 2 is kGreen, and 30 is 0x1E, the whole attribute value found at the
// start.
TEST(WriteCentered, CentresColoursWritesAndRestores) {
  Fixture f;
  f.host.attributes = 0x001E;  // yellow on blue, background bits included
  WriteCentered(f.console, "Quillfen Utility v1.0", kGreen);
  EXPECT_EQ(f.host.log, (Log{"centre 21", "attr 2", "attr 30"}));
  EXPECT_EQ(f.device.All(), "Quillfen Utility v1.0\r\n");  // no padding
}

TEST(WriteCentered, EmptyTextIsCentredAndEndsTheLine) {
  Fixture f;
  WriteCentered(f.console, "", kGreen);
  EXPECT_EQ(f.host.log[0], "centre 0");
  EXPECT_EQ(f.device.All(), "\r\n");
}

TEST(WriteColored, LabelWithoutLineEndThenPlainDescriptionShareARow) {
  Fixture f;
  WriteColored(f.console, "01: ", kBrightYellow, LineEnd::kStaysOnLine);
  f.out.WriteLine("description");
  EXPECT_EQ(f.host.log, (Log{"attr 14", "attr 7"}));
  EXPECT_EQ(f.device.writes, (std::vector<std::string>{"01: ", "description\r\n"}));
}

TEST(ConsoleOps, WithoutAConsoleOnlyTheTextGoesOut) {
  Fixture f;
  f.host.is_console = false;
  f.device.kind = OutputKind::kOther;
  WriteCentered(f.console, "centred", kGreen);
  WriteColored(f.console, "Error (01):", kBrightRed, LineEnd::kEndsLine);
  f.out.Close();
  EXPECT_TRUE(f.host.log.empty());
  EXPECT_EQ(f.device.All(), "centred\r\nError (01):\r\n");
}

// Write 0 fails and the handler throws, so the log ends at attr 12 with no restoring call after
// it.
TEST(ConsoleOps, FailedWriteLeavesTheOperationsColourInEffect) {
  Fixture f;
  f.device.failures[0] = 232;
  EXPECT_THROW(WriteColored(f.console, "x", kBrightRed, LineEnd::kEndsLine), WriteFailure);
  EXPECT_EQ(f.host.log, (Log{"attr 12"}));
}

}  // namespace
}  // namespace console
