#ifndef TALLOWMERE_TESTS_UNIT_FAKES_H_
#define TALLOWMERE_TESTS_UNIT_FAKES_H_

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <functional>
#include <limits>
#include <list>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "_console/console_host.h"
#include "_console/console_ops.h"
#include "_console/output_device.h"
#include "_console/std_out.h"
#include "tallowmere/archive/archive_file.h"
#include "tallowmere/archive/archive_reader.h"
#include "tallowmere/cli/run_state.h"
#include "tallowmere/failure/failure.h"
#include "tallowmere/system/clock.h"
#include "tallowmere/system/console_window.h"
#include "tallowmere/system/file_system.h"
#include "tallowmere/system/platform.h"
#include "tallowmere/system/process_info.h"

namespace tallowmere::fakes {

/// Standard output that records every write call; a write can be made to fail.
class RecordingOutput : public StandardOutput {
 public:
  console::OutputKind kind = console::OutputKind::kOther;
  std::vector<std::string> writes;
  /// Error code for the write call with this index (0-based), if any.
  std::map<std::size_t, std::uint32_t> failures;
  int opens = 0;
  /// When set, the console attribute in effect: each write records it.
  const console::ColorAttr* colour = nullptr;
  std::vector<console::ColorAttr> colours;  // of each write

  console::OutputKind Open() override {
    ++opens;
    return kind;
  }
  std::uint32_t Write(std::string_view bytes) override {
    const std::size_t index = calls_++;
    if (auto f = failures.find(index); f != failures.end())
      return f->second;
    writes.emplace_back(bytes);
    colours.push_back(colour != nullptr ? *colour : console::kConsoleDefault);
    return 0;
  }
  std::string All() const {
    std::string all;
    for (const auto& w : writes)
      all += w;
    return all;
  }
  /// What was written while `attr` was in effect.
  std::string In(console::ColorAttr attr) const {
    std::string text;
    for (std::size_t i = 0; i < writes.size(); ++i) {
      if (colours[i] == attr)
        text += writes[i];
    }
    return text;
  }

 private:
  std::size_t calls_ = 0;
};

/// A failed write as the console's own tests see it: their text streams get
/// `ThrowWriteFailure` as failure handler, which throws this as the tool throws
/// its failed write (ThrownFailure).
struct WriteFailure {
  std::int32_t number;
};

inline void ThrowWriteFailure(std::int32_t number) {
  throw WriteFailure{number};
}

/// A console (or not) that logs every request it is given, in order. On a
/// console it keeps the colour in effect, as a console does.
class RecordingConsole : public console::ConsoleHost {
 public:
  bool is_console = true;
  console::ColorAttr attributes = console::kConsoleDefault;
  std::vector<std::string> log;
  std::vector<std::string> titles;

  bool IsConsole() override { return is_console; }
  void SetTitle(std::string_view title) override { titles.emplace_back(title); }
  void ShowCursor(bool shown) override {
    if (is_console)
      log.push_back(shown ? "cursor shown" : "cursor hidden");
  }
  void BeginText(console::ColorAttr colour, std::optional<std::size_t> centred_length) override {
    if (!is_console)
      return;
    if (centred_length)
      log.push_back("centre " + std::to_string(*centred_length));
    log.push_back("attr " + std::to_string(colour));
    restore_ = attributes;
    attributes = colour;
  }
  void EndText() override {
    if (!is_console)
      return;
    log.push_back("attr " + std::to_string(restore_));
    attributes = restore_;
  }

 private:
  console::ColorAttr restore_ = console::kConsoleDefault;
};

/// An archive file as a string. Another program can cut it short after some
/// reads, or reads can fail; the failures that do not count reads hit the same
/// bytes whatever the order of the reads, which may come from several threads.
class StringFile : public ArchiveFile {
 public:
  explicit StringFile(std::string bytes) : bytes_(std::move(bytes)) {}

  /// After this many reads the file holds only `cut_to` bytes (0: from the
  /// start, whatever reads first).
  std::size_t reads_before_cut = std::numeric_limits<std::size_t>::max();
  std::size_t cut_to = 0;
  /// Reads from this one on fail.
  std::size_t failing_read = std::numeric_limits<std::size_t>::max();
  /// A read of this byte fails, bringing the bytes before it.
  std::size_t failing_byte = std::numeric_limits<std::size_t>::max();
  std::atomic<std::size_t> reads = 0;

  const std::string& bytes() const { return bytes_; }

  ArchiveRead ReadAt(std::uint64_t offset, std::span<std::byte> into) override {
    const std::size_t read = reads++;
    if (read >= failing_read)
      return {0, FailureMet(FailureKind::kReadFailed, {}, EIO)};
    // A read that meets the end brings the bytes before it.
    const std::size_t held = read >= reads_before_cut ? cut_to : bytes_.size();
    const std::size_t available = offset < held ? held - offset : 0;
    const std::size_t brought = std::min(available, into.size());
    if (failing_byte >= offset && failing_byte - offset < brought) {
      const std::size_t before = failing_byte - offset;
      std::memcpy(into.data(), bytes_.data() + offset, before);
      return {before, FailureMet(FailureKind::kReadFailed, {}, EIO)};
    }
    std::memcpy(into.data(), bytes_.data() + offset, brought);
    return ArchiveReadOf(into.size(), brought, 0);
  }

 private:
  std::string bytes_;
};

/// The kind of the failure met, or nothing where none was: what the tests
/// compare.
inline std::optional<FailureKind> KindOf(const std::optional<Failure>& failure) {
  return failure ? std::optional<FailureKind>(failure->kind) : std::nullopt;
}

/// A file system in memory: the archive and the wave files are strings, and each
/// way of failing can be switched on. Waves can be created, written and
/// named from several threads at once; each way of failing is tied to a
/// wave's name, a write's place in its wave or a byte count, never to the
/// order in which the threads come. Files without a name take room on the
/// disk until they are named or closed.
class MemoryFileSystem : public FileSystem {
 public:
  std::map<std::string, std::string> files;
  std::set<std::string> directories;
  bool directories_can_be_made = true;
  /// Archives are read by the tool's own reader, at most this many bytes at a
  /// time.
  std::size_t longest_read = 4096;
  /// How OpenArchive fails, when it does.
  std::optional<FailureKind> open_failure;
  /// Set up by a test to make the file of the archive that OpenArchive gives
  /// fail.
  std::function<void(StringFile&)> arrange_archive;
  std::string fail_create_at;          // path whose creation (or naming) fails
  bool unnamed_files = true;           // whether files without a name can be had
  std::string out_of_memory_at;        // path whose creation, named or not, throws bad_alloc
  std::size_t write_limit = SIZE_MAX;  // bytes a wave write gets out before failing
  /// The disk's room for all its files together (the archive's too): a write
  /// gets out what fits.
  std::size_t disk_bytes = SIZE_MAX;
  /// Each wave's write (0-based, per wave) that fails, writing nothing.
  std::map<std::string, std::size_t> failing_write;
  /// How long each write of a wave takes.
  std::chrono::microseconds write_pause{0};
  std::vector<std::optional<FileIdentity>> identities_at_create;
  std::vector<std::string> created_at_name;  // every wave created at its name, in order
  std::vector<std::string> made_directories;

  bool FileExists(const std::string& path) override { return files.count(path) > 0; }
  bool DirectoryExists(const std::string& path) override { return directories.count(path) > 0; }
  bool MakeDirectory(const std::string& path) override {
    if (!directories_can_be_made)
      return false;
    made_directories.push_back(path);
    directories.insert(path);
    return true;
  }

  Result<std::unique_ptr<Archive>> OpenArchive(const std::string& path) override {
    if (open_failure)
      return FailureMet(*open_failure, path);
    if (files.count(path) == 0)
      return FailureMet(FailureKind::kCannotOpen, path);
    auto file = std::make_unique<StringFile>(files[path]);
    if (arrange_archive)
      arrange_archive(*file);
    const std::uint64_t size = file->bytes().size();
    return std::unique_ptr<Archive>(std::make_unique<ArchiveReader>(
        std::move(file), size, FileIdentity{1, 7}, longest_read,
        [this](const std::string& wave, const std::optional<FileIdentity>& identity,
               WaveOpen open) { return CreateWave(wave, identity, open); }));
  }

  /// What the archives it opens create their waves with.
  std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                       const std::optional<FileIdentity>& archive, WaveOpen open) {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (path == out_of_memory_at)
      throw std::bad_alloc();
    if (open == WaveOpen::kUnnamed) {
      if (!unnamed_files)
        return nullptr;
      unnamed_.emplace_front();
      return std::make_unique<Writer>(*this, path, unnamed_.begin());
    }
    identities_at_create.push_back(archive);
    created_at_name.push_back(path);
    if (path == fail_create_at)
      return nullptr;
    std::string& data = files[path];
    data.clear();
    return std::make_unique<Writer>(*this, path, data);
  }

 private:
  struct Writer : WaveFile {
    Writer(MemoryFileSystem& f, std::string p, std::string& d)
        : fs(f), path(std::move(p)), data(&d) {}
    Writer(MemoryFileSystem& f, std::string p, std::list<std::string>::iterator u)
        : fs(f), path(std::move(p)), data(&*u), unnamed(u) {}
    ~Writer() override {
      const std::lock_guard<std::mutex> lock(fs.mutex_);
      if (unnamed)
        fs.unnamed_.erase(*unnamed);
    }
    bool WriteAll(std::span<const std::byte> bytes) override {
      if (fs.write_pause.count() > 0)
        std::this_thread::sleep_for(fs.write_pause);
      const std::lock_guard<std::mutex> lock(fs.mutex_);
      const auto failing = fs.failing_write.find(path);
      if (failing != fs.failing_write.end() && failing->second == writes++)
        return false;
      const std::size_t room = std::min(fs.write_limit - std::min(fs.write_limit, data->size()),
                                        fs.disk_bytes - std::min(fs.disk_bytes, fs.UsedLocked()));
      const std::size_t n = std::min(room, bytes.size());
      data->append(reinterpret_cast<const char*>(bytes.data()), n);
      return n == bytes.size();
    }
    // A link fails where anything stands, and where creating the name fails.
    bool Name(const std::string& name) override {
      const std::lock_guard<std::mutex> lock(fs.mutex_);
      if (!unnamed || fs.files.count(name) > 0 || name == fs.fail_create_at)
        return false;
      std::string& named = fs.files[name];
      named = std::move(**unnamed);
      fs.unnamed_.erase(*unnamed);
      unnamed.reset();
      data = &named;
      return true;
    }
    MemoryFileSystem& fs;
    std::string path;
    std::string* data;
    std::optional<std::list<std::string>::iterator> unnamed;
    std::size_t writes = 0;
  };

  std::size_t UsedLocked() const {
    std::size_t used = 0;
    for (const auto& [name, file] : files)
      used += file.size();
    for (const std::string& file : unnamed_)
      used += file.size();
    return used;
  }

  std::mutex mutex_;
  // The files without a name, as long as they are open.
  std::list<std::string> unnamed_;
};

/// A clock that stands still unless a test moves it.
class FixedClock : public Clock {
 public:
  std::uint64_t now_ms = 0;
  std::uint64_t MonotonicMs() override { return now_ms; }
};

/// A clock that moves on at every look, so that the title's throttle decides
/// differently at each call: only a run that looks at it in the same order
/// shows the same titles.
class TickingClock : public Clock {
 public:
  std::uint64_t MonotonicMs() override { return now_ms_ += 37; }

 private:
  std::uint64_t now_ms_ = 0;
};

/// The running program as the fatal report sees it: a fixed name and offset.
class FixedProcess : public ProcessInfo {
 public:
  std::string module_name = "tallowmere";
  std::string ModuleName() override { return module_name; }
  std::uint64_t ModuleOffset(const void* /*code_address*/) override { return 0x1234; }
  bool ShouldReportFailure() override { return true; }
};

/// A console window of the origin a test gives it. A key is there at once:
/// it records what standard output had been given when the key was awaited.
class FakeWindow : public ConsoleWindow {
 public:
  ConsoleOrigin origin;
  const RecordingOutput* output = nullptr;
  std::vector<std::string> output_at_each_key;

  ConsoleOrigin Origin() override { return origin; }
  void WaitForKey() override { output_at_each_key.push_back(output->All()); }
};

/// The fakes above behind the platform interface, for tests of a whole run.
/// Standard output is the console (a character device, written per statement),
/// and each write records the colour it was made in.
class FakePlatform : public Platform {
 public:
  std::vector<std::string> arguments;
  PathStyle paths = PosixPathStyle();
  RecordingConsole host;
  RecordingOutput output;
  /// Standard error: a file, written only when standard output fails.
  RecordingOutput error_output;
  MemoryFileSystem files;
  FixedClock clock;
  FixedProcess process;
  PlainThreads threads;
  FakeWindow window;

  FakePlatform() {
    output.kind = console::OutputKind::kCharacter;
    output.colour = &host.attributes;
    window.output = &output;
  }
  FakePlatform(const FakePlatform&) = delete;
  FakePlatform& operator=(const FakePlatform&) = delete;

  console::ConsoleHost& Console() override { return host; }
  ConsoleWindow& Window() override { return window; }
  StandardOutput& StdOutput() override { return output; }
  console::OutputDevice& StdError() override { return error_output; }
  const PathStyle& Paths() override { return paths; }
  RawCommandLine CommandLine() override { return {arguments, std::nullopt}; }
  FileSystem& Files() override { return files; }
  Clock& Time() override { return clock; }
  ProcessInfo& Process() override { return process; }
  ThreadStarter& Threads() override { return threads; }
};

/// A run of the core on the fakes, for the tests of one step of it (the
/// extraction, the list): the archive at "a.ras", the waves' names starting
/// with `wave_prefix`, standard output a file unless the test says otherwise.
struct FakeRun {
  MemoryFileSystem files;
  FixedClock clock;
  RecordingConsole host;
  RecordingOutput output;
  console::StdOut out{output, RaiseOutputFailure};
  console::Console console{host, out};
  RunState run;

  FakeRun(std::string archive, std::string wave_prefix) {
    files.files["a.ras"] = std::move(archive);
    run.archive_path = "a.ras";
    run.wave_prefix = std::move(wave_prefix);
  }
  FakeRun(const FakeRun&) = delete;
  FakeRun& operator=(const FakeRun&) = delete;

  /// Everything standard output was given, its last block written out.
  std::string Output() {
    out.Close();
    return output.All();
  }
};

}  // namespace tallowmere::fakes

#endif  // TALLOWMERE_TESTS_UNIT_FAKES_H_
