#include "file_kinds.h"

// A Windows program has no FIFO in the file system, no device nodes, and no
// account to hand a file to that the tests could rely on.
namespace e2e {

bool MakeFifo(const std::filesystem::path&) {
  return false;
}

std::unique_ptr<HeldOpen> StartFifoWriter(const std::filesystem::path&, std::string) {
  return nullptr;
}

std::unique_ptr<HeldOpen> OpenFifoForReading(const std::filesystem::path&) {
  return nullptr;
}

bool MakeNullDevice(const std::filesystem::path&) {
  return false;
}

bool GiveLinkToAnotherAccount(const std::filesystem::path&) {
  return false;
}

bool SystemRefusesCreateOverLink(const std::filesystem::path&) {
  return false;
}

}  // namespace e2e
