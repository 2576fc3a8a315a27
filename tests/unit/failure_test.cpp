#include "tallowmere/failure/failure.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "_console/std_out.h"
#include "fakes.h"

namespace tallowmere {
namespace {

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
      ADD_FAILURE() << kind << " not raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.KindName(), kind);
      EXPECT_NE(e.RaiseAddress(), nullptr);
    }
  }
}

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
