#include "tallowmere/extract_waves.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <optional>
#include <string>

#include "fakes.h"
#include "tallowmere/failure.h"
#include "tallowmere/title_throttle.h"
#include "test_bytes.h"

namespace tallowmere {
namespace {

using testing_bytes::Header;
using testing_bytes::Wave;

// Files in memory; each way of failing can be switched on.
class MemoryPlatform : public Platform {
 public:
  std::map<std::string, std::string> files;
  fakes::RecordingConsole host;
  fakes::RecordingOutput output;
  PathStyle paths = PosixPathStyle();
  bool fail_open = false, fail_alloc = false, fail_read = false;
  std::string fail_create_at;  // path whose creation fails
  std::size_t write_limit = SIZE_MAX;  // bytes a wave write gets out before failing
  std::optional<FileIdentity> archive_identity = FileIdentity{7, 42};
  std::map<std::string, std::optional<FileIdentity>> created_apart_from;  // by CreateWave

  console::ConsoleHost& Console() override { return host; }
  console::OutputDevice& StdOutput() override { return output; }
  const PathStyle& Paths() override { return paths; }
  std::vector<std::string> Arguments() override { return {}; }
  bool FileExists(const std::string& p) override { return files.count(p) > 0; }
  bool DirectoryExists(const std::string&) override { return true; }
  bool MakeDirectory(const std::string&) override { return true; }

  std::unique_ptr<ArchiveFile> OpenArchive(const std::string& path) override {
    if (fail_open || files.count(path) == 0)
      return nullptr;
    return std::make_unique<Reader>(files[path], fail_read, archive_identity);
  }
  std::optional<ArchiveBuffer> AllocateArchive(std::uint64_t size) override {
    if (fail_alloc)
      return std::nullopt;
    auto* data = new std::byte[size + 1];
    return ArchiveBuffer(data, size, [](std::byte* d, std::size_t) { delete[] d; });
  }
  std::unique_ptr<WaveFile> CreateWave(const std::string& path,
                                       const std::optional<FileIdentity>& archive) override {
    created_apart_from[path] = archive;
    if (path == fail_create_at)
      return nullptr;
    files[path].clear();
    return std::make_unique<Writer>(files[path], write_limit);
  }
  std::uint64_t MonotonicMs() override { return 0; }
  std::string ModuleName() override { return "tallowmere"; }
  std::uint64_t ModuleOffset(const void*) override { return 0; }
  bool ShouldReportFailure() override { return true; }

 private:
  struct Reader : ArchiveFile {
    Reader(const std::string& d, bool f, std::optional<FileIdentity> i)
        : data(d), fail(f), identity(i) {}
    std::optional<std::uint64_t> Size() override { return data.size(); }
    bool ReadAll(std::span<std::byte> into) override {
      if (fail)
        return false;
      std::memcpy(into.data(), data.data(), into.size());
      return true;
    }
    std::optional<FileIdentity> Identity() override { return identity; }
    const std::string& data;
    bool fail;
    std::optional<FileIdentity> identity;
  };
  struct Writer : WaveFile {
    Writer(std::string& d, std::size_t l) : data(d), limit(l) {}
    bool WriteAll(std::span<const std::byte> bytes) override {
      const std::size_t n = std::min(limit, bytes.size());
      data.append(reinterpret_cast<const char*>(bytes.data()), n);
      return n == bytes.size();
    }
    std::string& data;
    std::size_t limit;
  };
};

struct Extraction {
  MemoryPlatform platform;
  console::StdOut out{platform.output};
  console::Console console{platform.host, out};
  RunState state;

  Extraction(std::string archive, std::string output_dir) {
    platform.files["a.ras"] = std::move(archive);
    state.ArchivePath = "a.ras";
    state.OutputDir = std::move(output_dir);
  }
  std::string Output() {
    out.Close();
    return platform.output.All();
  }
};

TEST(ExtractWaves, WritesEachWaveAndReportsItThenTheSummary) {
  const std::string first = Wave(1030, 'a');
  const std::string second = Wave(20, 'b');
  Extraction run("junk" + first + "...." + second + "xx", "out/");
  ExtractWaves(run.state, run.platform, run.console);

  EXPECT_EQ(run.Output(),
            "Reading archive a.ras... Done, loaded 1 kb.\r\n"
            "Scanning (this may take up to 5 minutes depending to file size)...\r\n"
            "\r\n"
            "Writing wave file to out/wave1.wav... Done, 1 kb.\r\n"
            "Writing wave file to out/wave2.wav... Done, 0 kb.\r\n"
            "\r\n"
            "Total 2 files extracted. About 1 kb total size.\r\n"
            "\r\n");
  EXPECT_EQ(run.platform.files["out/wave1.wav"], first);
  EXPECT_EQ(run.platform.files["out/wave2.wav"], second);
  EXPECT_EQ(run.state.WaveCount, 2u);
  EXPECT_EQ(run.state.TotalBytes, 1050u);
  EXPECT_EQ(run.state.SizeHex, "0000000C");
  EXPECT_TRUE(run.state.ArchiveData.Bytes().empty());
  EXPECT_TRUE(run.state.WaveData.empty());
  // The title shows position 1, each header, and finally the last position examined.
  const std::size_t n = 4 + 1030 + 4 + 20 + 2;
  EXPECT_EQ(run.platform.host.titles,
            (std::vector<std::string>{ProgressTitle(1, n), ProgressTitle(5, n),
                                      ProgressTitle(1039, n), ProgressTitle(n - 1, n)}));
}

TEST(ExtractWaves, EmptyArchive) {
  Extraction run("", "");
  ExtractWaves(run.state, run.platform, run.console);
  EXPECT_EQ(run.Output(),
            "Reading archive a.ras... Done, loaded 0 kb.\r\n"
            "Scanning (this may take up to 5 minutes depending to file size)...\r\n\r\n\r\n"
            "Total 0 files extracted. About 0 kb total size.\r\n\r\n");
  EXPECT_EQ(run.platform.host.titles.back(), "Quillfen - Searching [position 1 from 0]");
  EXPECT_EQ(run.platform.files.size(), 1u);
}

// The platform refuses to open the archive itself as a wave; it can only do so
// when every wave is created knowing which file the archive was.
TEST(ExtractWaves, EveryWaveIsCreatedKnowingWhichFileTheArchiveIs) {
  for (const std::optional<FileIdentity> identity :
       {std::optional<FileIdentity>(FileIdentity{7, 42}), std::optional<FileIdentity>()}) {
    Extraction run(Wave(16) + Wave(16) + "..", "out/");
    run.platform.archive_identity = identity;
    ExtractWaves(run.state, run.platform, run.console);
    EXPECT_EQ(run.platform.created_apart_from,
              (std::map<std::string, std::optional<FileIdentity>>{{"out/wave1.wav", identity},
                                                                 {"out/wave2.wav", identity}}));
  }
}

struct FailureCase {
  const char* name;
  std::function<void(MemoryPlatform&)> arrange;
  const char* kind;
  const char* message;
  const char* output_tail;
  std::size_t files_after;  // the archive included
};

class ExtractFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(ExtractFailureTest, RaisesWithTheUnfinishedLineOnTheConsole) {
  Extraction run(Wave(16) + Wave(16) + "..", "out/");
  GetParam().arrange(run.platform);
  try {
    ExtractWaves(run.state, run.platform, run.console);
    FAIL() << "no failure raised";
  } catch (const Exception& e) {
    EXPECT_EQ(e.KindName(), GetParam().kind);
    EXPECT_EQ(e.Message(), GetParam().message);
  }
  const std::string output = run.Output();
  const std::string tail = GetParam().output_tail;
  EXPECT_EQ(output.substr(output.size() - std::min(output.size(), tail.size())), tail);
  EXPECT_EQ(run.platform.files.size(), GetParam().files_after);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ExtractFailureTest,
    testing::Values(
        FailureCase{"Open", [](MemoryPlatform& p) { p.fail_open = true; }, "EFOpenError",
                    "Cannot open file a.ras", "Reading archive a.ras... ", 1},
        FailureCase{"Memory", [](MemoryPlatform& p) { p.fail_alloc = true; }, "EOutOfMemory",
                    "Out of memory", "Reading archive a.ras... ", 1},
        FailureCase{"Read", [](MemoryPlatform& p) { p.fail_read = true; }, "EReadError",
                    "Stream read error", "Reading archive a.ras... ", 1},
        FailureCase{"Create", [](MemoryPlatform& p) { p.fail_create_at = "out/wave2.wav"; },
                    "EFCreateError", "Cannot create file out/wave2.wav",
                    "Done, 0 kb.\r\nWriting wave file to out/wave2.wav... ", 2},
        FailureCase{"Write", [](MemoryPlatform& p) { p.write_limit = 10; }, "EWriteError",
                    "Stream write error", "Writing wave file to out/wave1.wav... ", 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tallowmere
