#include "tallowmere/platform/wave_file_win32.h"

#include <windows.h>

#include <algorithm>

#include "tallowmere/platform/scoped_handle_win32.h"
#include "tallowmere/platform/wave_open_win32.h"

namespace tallowmere::win32 {
namespace {

// One WriteFile moves at most a DWORD's worth; page-sized steps below 4 GiB
// keep each call on whole pages.
constexpr DWORD kLargestMove = 0xFFFFF000;

class Win32WaveFile : public WaveFile {
 public:
  explicit Win32WaveFile(KernelHandle file) : file_(std::move(file)) {}

  // A call that moves nothing is a failure, as on a full disk.
  bool WriteAll(std::span<const std::byte> bytes) override {
    std::size_t done = 0;
    while (done < bytes.size()) {
      const DWORD step =
          static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, kLargestMove));
      DWORD moved = 0;
      if (!::WriteFile(file_.get(), bytes.data() + done, step, &moved, nullptr) || moved == 0)
        return false;
      done += moved;
    }
    return true;
  }

 private:
  KernelHandle file_;
};

}  // namespace

std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                     const std::optional<FileIdentity>& archive) {
  KernelHandle file = OpenWaveForWriting(path, archive);
  if (!file.valid())
    return nullptr;
  return std::make_unique<Win32WaveFile>(std::move(file));
}

}  // namespace tallowmere::win32
