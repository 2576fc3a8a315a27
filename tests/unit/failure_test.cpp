#include "tallowmere/failure/failure.h"

#include <gtest/gtest.h>

#include "_console/std_out.h"
#include "fakes.h"

namespace tallowmere {
namespace {

// Each kind as the fatal report names it, and its message, which names the
// file as it was given.
TEST(FailureKinds, NameThemselvesAndSayWhatWentWrong) {
  const struct {
    Failure failure;
    const char* kind;
    const char* message;
  } cases[] = {
      {FailureMet(FailureKind::kCannotOpen, "../x.ras"), "EFOpenError",
       "Cannot open file ../x.ras"},
      {FailureMet(FailureKind::kCannotCreate, "out/wave1.wav"), "EFCreateError",
       "Cannot create file out/wave1.wav"},
      {FailureMet(FailureKind::kReadFailed), "EReadError", "Stream read error"},
      {FailureMet(FailureKind::kCutShort), "EReadError",
       "The archive was cut short by another program while in use"},
      {FailureMet(FailureKind::kWriteFailed), "EWriteError", "Stream write error"},
      {FailureMet(FailureKind::kOutOfMemory), "EOutOfMemory", "Out of memory"},
      {FailureMet(FailureKind::kOutputFailed, {}, 101), "EInOutError", "Disk full"},
      {FailureMet(FailureKind::kReaderGone, {}, 32), "EInOutError", "I/O error 32"},
  };
  for (const auto& [failure, kind, message] : cases) {
    EXPECT_EQ(KindName(failure.kind), kind) << message;
    EXPECT_EQ(MessageOf(failure), message);
    EXPECT_NE(failure.place, nullptr) << message;
  }
}

// The place is the code address of the caller that met the failure: inside
// that function, a little after its start (a page at most, however a build
// instruments the code), and apart from another caller's.
[[gnu::noinline]] std::optional<Failure> MetHere() {
  return FailureMet(FailureKind::kReadFailed);
}

TEST(FailureKinds, APlaceIsWhereTheFailureWasMet) {
  const Failure here = FailureMet(FailureKind::kWriteFailed);
  const Failure there = *MetHere();
  const auto at = [](const Failure& f) { return reinterpret_cast<std::uintptr_t>(f.place); };
  const auto from_test = reinterpret_cast<std::uintptr_t>(&MetHere);
  EXPECT_GT(at(there), from_test);
  EXPECT_LT(at(there) - from_test, 4096u);
  EXPECT_NE(at(here), at(there));
}

// The tool gives its text stream RaiseOutputFailure as failure handler: a
// failed statement is thrown as a kOutputFailed of the stream's failure
// number.
TEST(FailureKinds, FailedStatementOnStandardOutputIsThrownAsAnOutputFailure) {
  fakes::RecordingOutput device;
  device.kind = console::OutputKind::kUnusable;
  console::StdOut out(device, RaiseOutputFailure);
  try {
    out.WriteLine("lost");
    FAIL() << "no failure thrown";
  } catch (const ThrownFailure& thrown) {
    EXPECT_EQ(thrown.failure().kind, FailureKind::kOutputFailed);
    EXPECT_EQ(thrown.failure().error, 103);
    EXPECT_EQ(KindName(thrown.failure().kind), "EInOutError");
    EXPECT_EQ(MessageOf(thrown.failure()), "I/O error 103");
    EXPECT_NE(thrown.failure().place, nullptr);
  }
}

}  // namespace
}  // namespace tallowmere
