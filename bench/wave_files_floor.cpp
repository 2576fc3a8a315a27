// wave_files_floor MANIFEST ARCHIVE PREFIX
//
// The floor the benchmark holds the tool's wave writing against: creates
// PREFIX + "waveN.wav" for the Nth "offset length" line of MANIFEST and fills
// it from ARCHIVE the way the tool does on POSIX, file to file in the kernel
// (a plain write where the kernel refuses). No scan, no console: what is left
// is the cost of creating and writing the files themselves.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd_ >= 0)
      ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

struct WaveRange {
  std::uint64_t offset = 0;
  std::uint64_t length = 0;
};

std::vector<WaveRange> ReadManifest(const std::string& path) {
  std::ifstream in(path);
  std::vector<WaveRange> waves;
  WaveRange wave;
  while (in >> wave.offset >> wave.length)
    waves.push_back(wave);
  return waves;
}

// The kernel copies as far as it will; the rest goes through a buffer.
bool CopyRange(int from, int to, WaveRange range) {
  auto offset = static_cast<off_t>(range.offset);
  std::uint64_t left = range.length;
  while (left > 0) {
    const ssize_t n = ::copy_file_range(from, &offset, to, nullptr, left, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    left -= static_cast<std::uint64_t>(n);
  }
  std::vector<char> buffer(1 << 16);
  while (left > 0) {
    const ssize_t n = ::pread(from, buffer.data(), std::min<std::uint64_t>(left, buffer.size()),
                              offset);
    if (n <= 0 || ::write(to, buffer.data(), static_cast<std::size_t>(n)) != n)
      return false;
    offset += n;
    left -= static_cast<std::uint64_t>(n);
  }
  return true;
}

bool WriteWave(int archive, const std::string& path, WaveRange range) {
  const Descriptor out(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  return out.get() >= 0 && CopyRange(archive, out.get(), range);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: wave_files_floor MANIFEST ARCHIVE PREFIX\n");
    return 2;
  }
  const std::vector<WaveRange> waves = ReadManifest(argv[1]);
  const Descriptor archive(::open(argv[2], O_RDONLY | O_CLOEXEC));
  if (archive.get() < 0) {
    std::perror(argv[2]);
    return 1;
  }
  const std::string prefix = argv[3];
  for (std::size_t i = 0; i < waves.size(); ++i) {
    const std::string path = prefix + "wave" + std::to_string(i + 1) + ".wav";
    if (!WriteWave(archive.get(), path, waves[i])) {
      std::perror(path.c_str());
      return 1;
    }
  }
  return 0;
}
