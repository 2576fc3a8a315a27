#ifndef TALLOWMERE_TESTS_E2E_FILE_KINDS_H_
#define TALLOWMERE_TESTS_E2E_FILE_KINDS_H_

#include <filesystem>
#include <memory>
#include <string>

// Files other than regular ones and folders, and entries owned by another
// account: what a user or a neighbour may leave where the tool writes. Each
// maker returns false (or null) where this system or this test's rights
// cannot make one.
namespace e2e {

/// A file the test holds open while the tool runs; closed when it goes.
class HeldOpen {
 public:
  virtual ~HeldOpen() = default;
};

/// Makes a FIFO at `path`.
bool MakeFifo(const std::filesystem::path& path);

/// Once a reader opens the FIFO at `path` (within 30 seconds), writes `bytes`
/// into it from another thread and closes it: the writer a user starts with
/// `producer > a.ras &`. Null where there are no FIFOs.
std::unique_ptr<HeldOpen> StartFifoWriter(const std::filesystem::path& path, std::string bytes);

/// Opens the FIFO at `path` for reading, without waiting for a writer.
std::unique_ptr<HeldOpen> OpenFifoForReading(const std::filesystem::path& path);

/// Makes a character device at `path` that is the null device.
bool MakeNullDevice(const std::filesystem::path& path);

/// Hands the symbolic link at `path` itself (not its target) to an account
/// other than the one running the tests.
bool GiveLinkToAnotherAccount(const std::filesystem::path& path);

/// True when the system refuses anyone, the super-user included, to create a
/// file over the symbolic link at `path` (as recent Linux kernels do with
/// another account's link in a sticky folder anyone may write to), rather
/// than leave the link to the program.
bool SystemRefusesCreateOverLink(const std::filesystem::path& path);

}  // namespace e2e

#endif  // TALLOWMERE_TESTS_E2E_FILE_KINDS_H_
