// Waves written ahead of their turn leave what writing one wave at a time
// leaves, under the faults of a real system that no fake makes: a memory
// limit, signals at any moment, a folder that refuses removals, changes or
// disappears while the tool runs, a small disk shared by the log and the
// waves, a full disk met where the folder grows; and a watcher of the folder
// sees each wave closed under its name once it is whole. The tool is held to
// its own one-at-a-time build (tallowmere_one_at_a_time) or to what the
// archive holds. POSIX only; the file systems are mounted for the test, which
// needs root and Linux's tools. The portable build, which writes one wave at
// a time, is held to the same.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "e2e_support.h"
#include "support/page_cache_posix.h"
#include "waves_in_order.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

const fs::path kOneAtATime = TALLOWMERE_ONE_AT_A_TIME_TOOL_PATH;

bool Shell(const std::string& command) {
  return std::system((command + " > /dev/null 2>&1").c_str()) == 0;
}

std::string Quoted(const fs::path& path) {
  return "'" + path.string() + "'";
}

// A file system of its own, mounted for one test and unmounted after it: a
// tmpfs of a given size, or an ext4 image on a loop device (as a disk is).
class Mount {
 public:
  static std::unique_ptr<Mount> Tmpfs(const fs::path& at, std::uint64_t bytes) {
    fs::create_directories(at);
    if (!Shell("mount -t tmpfs -o size=" + std::to_string(bytes) + " tmpfs " + Quoted(at)))
      return nullptr;
    return std::unique_ptr<Mount>(new Mount(at));
  }
  static std::unique_ptr<Mount> Ext4(const fs::path& image, const fs::path& at) {
    fs::create_directories(at);
    if (!Shell("truncate -s 256M " + Quoted(image) + " && mkfs.ext4 -q -F " + Quoted(image) +
               " && mount -o loop " + Quoted(image) + " " + Quoted(at)))
      return nullptr;
    return std::unique_ptr<Mount>(new Mount(at));
  }
  // 1 KiB blocks and no journal: a folder's names take a new block every
  // fifty or so, and every block of the disk can be counted.
  static std::unique_ptr<Mount> SmallExt4(const fs::path& image, const fs::path& at) {
    fs::create_directories(at);
    if (!Shell("truncate -s 8M " + Quoted(image) + " && mkfs.ext4 -q -F -b 1024 -m 0 " +
               "-O ^has_journal " + Quoted(image) + " && mount -o loop " + Quoted(image) + " " +
               Quoted(at)))
      return nullptr;
    return std::unique_ptr<Mount>(new Mount(at));
  }
  ~Mount() { Shell("umount " + Quoted(at_)); }
  Mount(const Mount&) = delete;
  Mount& operator=(const Mount&) = delete;

 private:
  explicit Mount(fs::path at) : at_(std::move(at)) {}
  fs::path at_;
};

constexpr const char* kCannotMount = "cannot mount a file system here (needs root)";

// Everything a run shows and leaves that one at a time must match.
struct Ending {
  int exit_code = 0;
  std::string output;
  Tree files;
  bool operator==(const Ending&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Ending& ending) {
  out << "exit " << ending.exit_code << ", " << ending.files.size() << " files, output ending\n"
      << ending.output.substr(ending.output.size() -
                              std::min<std::size_t>(ending.output.size(), 300));
  return out;
}

bool Skipped(std::string* why) {
  if (IsWindows())
    *why = "the faults of a POSIX system";
  else if (ToolIsEmulated())
    *why = "QEMU answers /proc and the limits a program sets for its children itself";
  return !why->empty();
}

#define SKIP_WHERE_NOT_SHOWN()            \
  do {                                    \
    if (std::string why; Skipped(&why)) { \
      GTEST_SKIP() << why;                \
    }                                     \
  } while (false)

// A limit on the address space that the waves written ahead meet before one
// at a time would: the run ends in EOutOfMemory or writes every wave, never
// in a crash.
TEST(WavesAhead, UnderAMemoryLimitEndInOutOfMemoryOrWriteEveryWave) {
  SKIP_WHERE_NOT_SHOWN();
  if (TALLOWMERE_SANITIZED)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit under an address-space limit";
  TempFolder dir;
  const Archive archive = ArchiveOf(std::vector<std::uint64_t>(300, 70012));
  WriteFile(dir / "t.ras", archive.bytes);
  std::vector<std::uint64_t> lengths(300, 70012);
  for (std::uint64_t limit = 8; limit <= 48; limit += 2) {
    fs::remove_all(dir / "out");
    RunOptions options;
    options.tool = ToolPath();
    options.cwd = dir.path();
    options.args = {"t.ras", "out"};
    options.memory_limit = limit * kMiB;
    const ToolRun run = RunTool(options);
    SCOPED_TRACE("address space of " + std::to_string(limit) + " MiB");
    if (run.exit_code == 0) {
      EXPECT_EQ(run.out, std::string(kBanner) + ExtractionOutput("t.ras", archive.bytes.size(),
                                                                 WithSeparator("out"), lengths));
      std::string why;
      EXPECT_EQ(WavesInOrder(dir / "out", archive, &why), 300) << why;
    } else {
      ASSERT_EQ(run.exit_code, 1) << run.out << run.err;
      EXPECT_NE(run.out.find("Exception EOutOfMemory in module"), std::string::npos) << run.out;
    }
  }
}

// A signal that ends the tool, at any moment: the names in the folder are the
// waves up to some K whole and at most the next begun, as one at a time
// leaves them; never a younger wave beside an unfinished one.
TEST(WavesAhead, ASignalLeavesTheNamedWavesInOrder) {
  SKIP_WHERE_NOT_SHOWN();
  TempFolder dir;
  // A long first wave, written while the short ones after it are found.
  const Archive archive = ArchiveOf({160 * kMiB, kMiB + 12, kMiB + 12, kMiB + 12});
  WriteFile(dir / "s.ras", archive.bytes);
  bool cut_inside_the_first = false;
  for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
    for (const int delay_ms : {0, 10, 30, 60, 100, 160, 250, 400}) {
      fs::remove_all(dir / "out");
      // Half the runs find the archive on disk, where it is read as one
      // stream, the other half in the page cache.
      const bool on_disk = signal_number == SIGTERM || signal_number == SIGQUIT;
      if (on_disk)
        test_support::DropFromPageCache(dir / "s.ras");
      RunOptions options;
      options.tool = ToolPath();
      options.cwd = dir.path();
      options.args = {"s.ras", "out"};
      options.on_start = [=](long pid) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        ::kill(static_cast<pid_t>(pid), signal_number);
      };
      const ToolRun run = RunTool(options);
      SCOPED_TRACE("signal " + std::to_string(signal_number) + " after " +
                   std::to_string(delay_ms) + " ms" + (on_disk ? ", archive on disk" : ""));
      EXPECT_TRUE(run.exit_code == 0 || run.exit_code == 128 + signal_number) << run.exit_code;
      std::string why;
      const int whole = WavesInOrder(dir / "out", archive, &why);
      EXPECT_GE(whole, 0) << why;
      if (run.exit_code == 0) {
        EXPECT_EQ(whole, 4);
      }
      cut_inside_the_first = cut_inside_the_first || (whole == 0 && fs::exists(dir / "out"));
    }
  }
  fs::remove(dir / "core");
  EXPECT_TRUE(cut_inside_the_first) << "no signal came while the first wave was written";
}

// One fault set up on an ext4 file system of its own, the waves written into
// its folder `mnt/out/`; what the run showed and left there.
Ending RunOnExt4(const fs::path& tool, const fs::path& dir, const RunOptions& base,
                 const std::string& set_up) {
  fs::create_directories(dir / "mnt" / "out");
  Shell(set_up);
  RunOptions options = base;
  options.tool = tool;
  options.cwd = dir;
  const ToolRun run = RunTool(options);
  Shell("chattr -R -a -i " + Quoted(dir / "mnt"));
  Ending ending{run.exit_code, WithoutOffset(run.out), TreeOf(dir / "mnt" / "out")};
  fs::remove_all(dir / "mnt" / "out");
  return ending;
}

// A folder where files can be made and never removed, and a file size limit
// that the long first wave meets: the waves written ahead must not stay
// beside its partial file.
TEST(WavesAhead, AnAppendOnlyFolderKeepsOnlyWhatOneAtATimeLeaves) {
  SKIP_WHERE_NOT_SHOWN();
  TempFolder dir;
  const std::unique_ptr<Mount> mount = Mount::Ext4(dir / "image", dir / "mnt");
  if (!mount)
    GTEST_SKIP() << kCannotMount;
  const Archive archive = ArchiveOf({60 * kMiB, kMiB + 12, kMiB + 12, kMiB + 12});
  WriteFile(dir / "a.ras", archive.bytes);
  RunOptions options;
  options.args = {"a.ras", "mnt/out/"};
  options.file_size_limit = 40 * kMiB;
  const std::string append_only = "chattr +a " + Quoted(dir / "mnt" / "out");
  const Ending one_at_a_time = RunOnExt4(kOneAtATime, dir.path(), options, append_only);
  EXPECT_EQ(one_at_a_time.exit_code, 1);
  EXPECT_EQ(RunOnExt4(ToolPath(), dir.path(), options, append_only), one_at_a_time);
}

// The folder renamed away, or made unchangeable, while the tool writes into
// it: the waves it holds are 1..K whole, and the run ends with the failure to
// create wave K+1, as one at a time ends, whenever the change comes.
TEST(WavesAhead, AFolderThatChangesMidRunHoldsTheWavesInOrder) {
  SKIP_WHERE_NOT_SHOWN();
  TempFolder dir;
  const std::unique_ptr<Mount> mount = Mount::Ext4(dir / "image", dir / "mnt");
  if (!mount)
    GTEST_SKIP() << kCannotMount;
  const Archive archive = ArchiveOf(std::vector<std::uint64_t>(400, 256 * 1024 + 12));
  WriteFile(dir / "c.ras", archive.bytes);
  struct Change {
    const char* name;
    std::string command;
    std::string folder_after;
  };
  const fs::path out = dir / "mnt" / "out";
  const Change changes[] = {
      {"renamed away", "mv " + Quoted(out) + " " + Quoted(dir / "mnt" / "gone"), "gone"},
      {"made unchangeable", "chattr +i " + Quoted(out), "out"},
  };
  for (const Change& change : changes) {
    bool met = false;
    for (const int delay_ms : {5, 20, 40, 80}) {
      SCOPED_TRACE(std::string(change.name) + " after " + std::to_string(delay_ms) + " ms");
      fs::create_directories(out);
      RunOptions options;
      options.tool = ToolPath();
      options.cwd = dir.path();
      options.args = {"c.ras", "mnt/out/"};
      options.on_start = [&](long) {
        std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
        Shell(change.command);
      };
      const ToolRun run = RunTool(options);
      Shell("chattr -R -i " + Quoted(dir / "mnt"));
      std::string why;
      const int whole = WavesInOrder(dir / "mnt" / change.folder_after, archive, &why);
      ASSERT_GE(whole, 0) << why;
      if (run.exit_code == 0) {
        // The change came after the end, or before the tool made the folder
        // again: every wave is in one of the two.
        const bool remade = change.folder_after != "out" && fs::exists(out) &&
                            WavesInOrder(out, archive, &why) == 400;
        EXPECT_TRUE(whole == 400 || remade) << whole;
      } else {
        met = true;
        const std::string failed = "Writing wave file to mnt/out/wave" + std::to_string(whole + 1) +
                                   ".wav... Exception EFCreateError in module";
        EXPECT_NE(run.out.find(failed), std::string::npos) << run.out.substr(run.out.size() - 300);
      }
      fs::remove_all(dir / "mnt" / "out");
      fs::remove_all(dir / "mnt" / "gone");
    }
    EXPECT_TRUE(met) << "the folder never changed while the tool ran";
  }
}

// Standard output redirected to a file on the small disk the waves fill: the
// log, the exit status and the waves are one at a time's at every size. The
// folder's long name makes the log take a new page of the disk every few
// waves, so that the disk runs full for the log as often as for a wave.
TEST(WavesAhead, ASmallDiskSharedWithTheLogEndsAsOneAtATime) {
  SKIP_WHERE_NOT_SHOWN();
  TempFolder dir;
  const Archive archive = ArchiveOf(std::vector<std::uint64_t>(70, 139928));
  WriteFile(dir / "d.ras", archive.bytes);
  const std::string out = "tm/" + std::string(120, 'd') + "/";
  bool log_cut = false;
  for (std::uint64_t size = 1000000; size <= 9800000; size += 131072) {
    SCOPED_TRACE("a disk of " + std::to_string(size) + " bytes");
    const auto run_on_disk = [&](const fs::path& tool) {
      const std::unique_ptr<Mount> mount = Mount::Tmpfs(dir / "tm", size);
      if (!mount)
        return std::optional<Ending>();
      fs::create_directories(dir / out);
      // Every other size finds the archive on disk, where it is read as one
      // stream.
      if (size / 131072 % 2 == 0)
        test_support::DropFromPageCache(dir / "d.ras");
      RunOptions options;
      options.tool = tool;
      options.cwd = dir.path();
      options.args = {"d.ras", out};
      options.stdout_file = dir / "tm" / "log";
      const ToolRun run = RunTool(options);
      return std::optional<Ending>({run.exit_code, WithoutOffset(run.out), TreeOf(dir / out)});
    };
    const std::optional<Ending> one_at_a_time = run_on_disk(kOneAtATime);
    if (!one_at_a_time)
      GTEST_SKIP() << kCannotMount;
    log_cut = log_cut || (one_at_a_time->exit_code == 1 &&
                          !one_at_a_time->output.ends_with("Stream write error.\r\n"));
    ASSERT_EQ(run_on_disk(ToolPath()), one_at_a_time);
  }
  EXPECT_TRUE(log_cut) << "the disk never ran full for the log";
}

// The free room of a disk swept a block at a time, on a disk of 1 KiB blocks
// whose folder needs a second block of names (two new blocks, on ext4) at the
// fiftieth wave: the run ends as one at a time ends, whether the disk runs
// full for a wave's name or for its bytes. A wave written ahead takes its
// room before its name, one at a time the other way round. Each run has a
// file system of its own, made anew: on one reused, the free room lies in
// the pieces the last run left, and a wave that fills five of them takes a
// block more for its map (ext4 keeps four pieces in the file's inode).
TEST(WavesAhead, AFullDiskWhereTheFolderGrowsEndsAsOneAtATime) {
  SKIP_WHERE_NOT_SHOWN();
  // Near its end ext4 gives out its last blocks as the pace of the writes and
  // of its write-back lets it: under a sanitizer the tool's own work for each
  // wave slows it apart from the one-at-a-time build, and the two part at a
  // block even where the tool writes no wave ahead.
  if (TALLOWMERE_SANITIZED)
    GTEST_SKIP() << "a sanitizer sets the two builds' paces apart";
  TempFolder dir;
  // 129 blocks a wave: 49 waves take 6321 blocks, the fiftieth name 2 more.
  // Waves this long leave room enough at the start for some to be written
  // ahead even where many CPUs widen the end of the disk that is written one
  // at a time.
  const Archive archive = ArchiveOf(std::vector<std::uint64_t>(60, 2 * 65536 + 100));
  WriteFile(dir / "f.ras", archive.bytes);
  const fs::path out = dir / "mnt" / "out";
  const auto run_with_room = [&](const fs::path& tool, std::uint64_t free_kib) {
    const std::unique_ptr<Mount> mount = Mount::SmallExt4(dir / "image", dir / "mnt");
    if (!mount)
      return std::optional<Ending>();
    fs::create_directories(out);
    struct statvfs disk = {};
    ::statvfs(out.c_str(), &disk);
    const std::uint64_t room_kib = disk.f_bavail * disk.f_frsize / 1024;
    if (room_kib > free_kib) {
      const int filler = ::open((dir / "mnt" / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
      ::fallocate(filler, 0, 0, static_cast<off_t>((room_kib - free_kib) * 1024));
      ::close(filler);
    }
    ::statvfs(out.c_str(), &disk);
    EXPECT_EQ(disk.f_bavail * disk.f_frsize / 1024, free_kib) << "the disk's room is not set";
    RunOptions options;
    options.tool = tool;
    options.cwd = dir.path();
    options.args = {"f.ras", "mnt/out/"};
    const ToolRun run = RunTool(options);
    return std::optional<Ending>({run.exit_code, WithoutOffset(run.out), TreeOf(out)});
  };
  // Block by block where wave 50's name finds room or not, then where its
  // bytes and wave 51's name do.
  std::vector<std::uint64_t> sizes;
  for (std::uint64_t free_kib = 6316; free_kib <= 6328; ++free_kib)
    sizes.push_back(free_kib);
  for (std::uint64_t free_kib = 6446; free_kib <= 6456; ++free_kib)
    sizes.push_back(free_kib);
  // On a busy machine even two runs one at a time may part at a block of the
  // sweep, as the pace of the writes and of ext4's write-back falls: a block
  // passes once the tool ends there as a run one at a time beside it ends,
  // in one of five tries. A difference that writing ahead makes shows in
  // every try.
  bool name_found_no_room = false;
  for (const std::uint64_t free_kib : sizes) {
    SCOPED_TRACE(std::to_string(free_kib) + " KiB free");
    std::optional<Ending> one_at_a_time, tool;
    for (int tries = 0; tries < 5 && (tries == 0 || tool != one_at_a_time); ++tries) {
      one_at_a_time = run_with_room(kOneAtATime, free_kib);
      if (!one_at_a_time)
        GTEST_SKIP() << kCannotMount;
      tool = run_with_room(ToolPath(), free_kib);
    }
    name_found_no_room = name_found_no_room || one_at_a_time->output.ends_with(
                                                   "Cannot create file mnt/out/wave50.wav.\r\n");
    ASSERT_EQ(tool, one_at_a_time);
  }
  EXPECT_TRUE(name_found_no_room) << "the sweep never met the folder's growth";
}

// A program that acts on each finished file (`inotifywait -e close_write`)
// sees every wave closed after writing under its own name, and whole by then,
// whether it was written ahead without a name or at its name.
TEST(WavesAhead, AWatchedFolderSeesEachWaveClosedUnderItsNameOnceWhole) {
  SKIP_WHERE_NOT_SHOWN();
  TempFolder dir;
  const Archive archive = ArchiveOf(std::vector<std::uint64_t>(30, 256 * 1024 + 12));
  WriteFile(dir / "w.ras", archive.bytes);
  const fs::path out = dir / "out";
  fs::create_directories(out);
  const int watch = ::inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, out.c_str(), IN_CLOSE_WRITE), 0);
  // Each close under a wave's name, with whether the file was whole when the
  // watcher read it.
  std::vector<std::pair<std::string, bool>> closes;
  std::atomic<bool> ended = false;
  std::thread watcher([&] {
    alignas(inotify_event) char events[64 * 1024];
    for (bool last_look = false; !last_look;) {
      last_look = ended;
      pollfd ready{watch, POLLIN, 0};
      ::poll(&ready, 1, 20);
      for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;) {
        for (char* at = events; at < events + n;) {
          const auto* event = reinterpret_cast<const inotify_event*>(at);
          const std::string name = event->len > 0 ? event->name : "";
          if (name.starts_with("wave")) {
            const std::size_t number = std::stoul(name.substr(4));
            closes.emplace_back(name, ReadFile(out / name) == archive.waves[number - 1]);
          }
          at += sizeof(inotify_event) + event->len;
        }
      }
    }
  });
  RunOptions options;
  options.tool = ToolPath();
  options.cwd = dir.path();
  options.args = {"w.ras", "out"};
  const ToolRun run = RunTool(options);
  ended = true;
  watcher.join();
  ::close(watch);
  EXPECT_EQ(run.exit_code, 0);
  std::vector<std::pair<std::string, bool>> expected;
  for (std::size_t i = 1; i <= archive.waves.size(); ++i)
    expected.emplace_back("wave" + std::to_string(i) + ".wav", true);
  EXPECT_EQ(closes, expected);
}

}  // namespace
}  // namespace e2e
