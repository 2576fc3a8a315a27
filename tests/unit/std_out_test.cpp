#include "_console/std_out.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "tallowmere/failure.h"

namespace console {
namespace {

using tallowmere::fakes::RecordingOutput;

TEST(StdOut, FileOrPipeGetsBlocksOf128AndTheRestAtClose) {
  RecordingOutput device;
  device.kind = OutputKind::kOther;
  StdOut out(device);
  out.WriteLine(std::string(100, 'a'));
  EXPECT_TRUE(device.writes.empty());  // a statement end writes nothing
  out.WriteText(std::string(200, 'b'));
  ASSERT_EQ(device.writes.size(), 2u);
  EXPECT_EQ(device.writes[0], std::string(100, 'a') + "\r\n" + std::string(26, 'b'));
  EXPECT_EQ(device.writes[1], std::string(128, 'b'));
  out.Close();
  ASSERT_EQ(device.writes.size(), 3u);
  EXPECT_EQ(device.writes[2], std::string(46, 'b'));
  EXPECT_EQ(device.opens, 1);
}

TEST(StdOut, CharacterDeviceGetsEveryStatementAtItsEnd) {
  RecordingOutput device;
  device.kind = OutputKind::kCharacter;
  StdOut out(device);
  out.WriteText("Reading archive a.ras... ");
  out.WriteLine("Done");
  out.WriteLine({});
  EXPECT_EQ(device.writes,
            (std::vector<std::string>{"Reading archive a.ras... ", "Done\r\n", "\r\n"}));
}

TEST(StdOut, ExactlyFullBufferGoesOutAtOnceAndTheLineEndAfter) {
  RecordingOutput device;
  device.kind = OutputKind::kCharacter;
  StdOut out(device);
  out.WriteLine(std::string(128, 'x'));
  EXPECT_EQ(device.writes, (std::vector<std::string>{std::string(128, 'x'), "\r\n"}));
}

TEST(StdOut, UnusableOutputFailsEveryStatementWith103AndIsTriedAgain) {
  RecordingOutput device;
  device.kind = OutputKind::kUnusable;
  StdOut out(device);
  try {
    out.WriteLine("lost");
    FAIL() << "no failure raised";
  } catch (const tallowmere::EInOutError& e) {
    EXPECT_EQ(e.Number(), 103);
    EXPECT_EQ(e.Message(), "I/O error 103");
  }
  EXPECT_THROW(out.WriteText("lost"), tallowmere::EInOutError);
  EXPECT_EQ(device.opens, 2);
  device.kind = OutputKind::kCharacter;
  out.WriteText("now");
  EXPECT_EQ(device.All(), "now");
}

TEST(StdOut, FailedWriteDropsTheRestOfTheStatementAndRaisesItsCode) {
  RecordingOutput device;
  device.kind = OutputKind::kOther;
  device.failures[0] = 32;  // the first block
  StdOut out(device);
  try {
    out.WriteText(std::string(300, 'z'));
    FAIL() << "no failure raised";
  } catch (const tallowmere::EInOutError& e) {
    EXPECT_EQ(e.Number(), 32);
  }
  EXPECT_TRUE(device.writes.empty());  // the rest of the statement was dropped
  out.WriteText("next");               // the pending number was reset
  out.Close();
  EXPECT_EQ(device.All(), "next");
}

TEST(StdOut, UncheckedStatementAndCloseIgnoreFailures) {
  RecordingOutput device;
  device.kind = OutputKind::kOther;
  device.failures[0] = 5;
  StdOut out(device);
  out.WriteLineUnchecked("report");
  EXPECT_NO_THROW(out.Close());
}

}  // namespace
}  // namespace console
