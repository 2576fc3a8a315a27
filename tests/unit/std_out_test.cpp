/*
 * Checks the buffering and failure rules of StdOut against a recording device. Text gathers in a
 * 128-byte buffer; a full buffer is written at once, and what is left goes out at the end of the
 * statement on a character device, or at Close on other outputs. A failed write drops the rest of
 * its statement and reaches the handler, which may throw or return. The unchecked calls bypass the
 * handler and keep the number for CloseUnchecked.
 */
#include "_console/std_out.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace console {
namespace {

using tallowmere::fakes::RecordingOutput;
using tallowmere::fakes::ThrowWriteFailure;
using tallowmere::fakes::WriteFailure;

TEST(StdOut, FileOrPipeGetsBlocksOf128AndTheRestAtClose) {
  RecordingOutput device;
  device.kind = OutputKind::kOther;
  StdOut out(device, ThrowWriteFailure);
  out.WriteLine(std::string(100, 'a'));
  EXPECT_TRUE(device.writes.empty());  // a statement end writes nothing
  out.WriteText(std::string(200, 'b'));
  ASSERT_EQ(device.writes.size(), 2u);
  // The first line leaves 102 bytes waiting, 100 and the line end, so 26 of the 200 new ones fill
  // the block. The next 128 make a second block and 46 remain for Close.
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
  StdOut out(device, ThrowWriteFailure);
  out.WriteText("Reading archive a.ras... ");
  out.WriteLine("Done");
  out.WriteLine({});
  // Text and line end share one write when they fit the buffer together, and an empty line still
  // writes its line end.
  EXPECT_EQ(device.writes,
            (std::vector<std::string>{"Reading archive a.ras... ", "Done\r\n", "\r\n"}));
}

TEST(StdOut, ExactlyFullBufferGoesOutAtOnceAndTheLineEndAfter) {
  RecordingOutput device;
  device.kind = OutputKind::kCharacter;
  StdOut out(device, ThrowWriteFailure);
  out.WriteLine(std::string(128, 'x'));
  EXPECT_EQ(device.writes, (std::vector<std::string>{std::string(128, 'x'), "\r\n"}));
}

TEST(StdOut, UnusableOutputFailsEveryStatementWith103AndIsTriedAgain) {
  RecordingOutput device;
  device.kind = OutputKind::kUnusable;
  StdOut out(device, ThrowWriteFailure);
  try {
    out.WriteLine("lost");
    FAIL() << "no failure reported";
  } catch (const WriteFailure& e) {
    EXPECT_EQ(e.number, 103);
  }
  EXPECT_THROW(out.WriteText("lost"), WriteFailure);
  // The device is opened anew for each statement as long as opening fails, which is why the stream
  // recovers below once the device becomes usable.
  EXPECT_EQ(device.opens, 2);
  device.kind = OutputKind::kCharacter;
  out.WriteText("now");
  EXPECT_EQ(device.All(), "now");
}

TEST(StdOut, FailedWriteDropsTheRestOfTheStatementAndRaisesItsCode) {
  RecordingOutput device;
  device.kind = OutputKind::kOther;
  // The key is the write's position counted from 0, with failed attempts counted too, so a later
  // write is not hit again.
  device.failures[0] = 32;  // the first block
  StdOut out(device, ThrowWriteFailure);
  try {
    out.WriteText(std::string(300, 'z'));
    FAIL() << "no failure reported";
  } catch (const WriteFailure& e) {
    EXPECT_EQ(e.number, 32);
  }
  EXPECT_TRUE(device.writes.empty());  // the rest of the statement was dropped
  out.WriteText("next");               // the pending number was reset
  // Four bytes do not fill a block, so on this kind of output they reach the device at Close.
  out.Close();
  EXPECT_EQ(device.All(), "next");
}

// The handler is told at the end of the statement, once, whatever number of
// writes the statement lost; when it returns, the stream goes on.
TEST(StdOut, HandlerHearsOfEachFailedStatementAtItsEnd) {
  RecordingOutput device;
  device.kind = OutputKind::kCharacter;
  device.failures[1] = 28;  // the second statement
  std::vector<std::int32_t> told;
  StdOut out(device, [&](std::int32_t number) {
    told.push_back(number);
    EXPECT_EQ(device.writes.size(), 1u) << "told after the statement's write, not before";
  });
  out.WriteText("first");
  // 300 bytes would take several writes. Just the first is set to fail, so a write tried after it
  // would show up in the device's list below.
  out.WriteLine(std::string(300, 'x'));
  EXPECT_EQ(told, std::vector<std::int32_t>{28});
  out.WriteText("third");
  EXPECT_EQ(device.writes, (std::vector<std::string>{"first", "third"}));
  EXPECT_EQ(told, std::vector<std::int32_t>{28});
}

TEST(StdOut, UncheckedStatementAndCloseTellTheFailureInsteadOfRaisingIt) {
  RecordingOutput device;
  device.kind = OutputKind::kOther;
  device.failures[0] = 5;
  // This handler throws, so the test also proves that neither unchecked call uses it.
  StdOut out(device, ThrowWriteFailure);
  out.WriteLineUnchecked("report");
  EXPECT_EQ(out.CloseUnchecked(), 5u);
  EXPECT_EQ(out.CloseUnchecked(), 0u);  // told once
}

TEST(StdOut, UncheckedStatementOnUnusableOutputIsToldAtClose) {
  RecordingOutput device;
  device.kind = OutputKind::kUnusable;
  StdOut out(device, ThrowWriteFailure);
  // Nothing is thrown here although the output cannot be opened; the failure is held until the
  // close.
  out.WriteLineUnchecked("report");
  EXPECT_EQ(out.CloseUnchecked(), StdOut::kNotOpen);
}

// The last block is written out at Close, and its failure counts like that of
// any statement.
TEST(StdOut, FailedLastBlockGoesToTheHandlerAtClose) {
  RecordingOutput device;
  device.kind = OutputKind::kOther;
  device.failures[0] = 27;
  StdOut out(device, ThrowWriteFailure);
  // With its line end this is 9 bytes, too few to fill a block, so write 0 is the one made by
  // Close.
  out.WriteLine("summary");
  try {
    out.Close();
    FAIL() << "no failure reported";
  } catch (const WriteFailure& e) {
    EXPECT_EQ(e.number, 27);
  }
  EXPECT_TRUE(device.writes.empty());
}

}  // namespace
}  // namespace console
