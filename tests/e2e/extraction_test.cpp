#include <gtest/gtest.h>

#include <fstream>

#include "archive_builder.h"
#include "e2e_support.h"
#include "wave_maker.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using fixture::ArchiveBuilder;
using fixture::MakePcmWave;

std::string Slice(const fixture::Bytes& bytes, std::uint64_t offset, std::uint64_t length) {
  return std::string(reinterpret_cast<const char*>(bytes.data()) + offset, length);
}

// Junk, tones, an AVI file holding a wave, lower-case decoys, two waves back to
// back and a wave of 1024 bytes exactly.
ArchiveBuilder MixedArchive() {
  ArchiveBuilder nested(7);
  nested.Junk(64).Wave(MakePcmWave(300, 8000, 1, 660.0)).Junk(32);
  ArchiveBuilder builder(3);
  builder.Junk(1000)
      .Wave(MakePcmWave(2000))
      .Junk(500)
      .RiffForm("AVI ", nested)
      .LowerCaseDecoys()
      .Wave(MakePcmWave(490, 8000, 1, 880.0))  // 1024 bytes
      .Wave(MakePcmWave(100, 8000, 2, 220.0))
      .Junk(77);
  return builder;
}

void ExpectWavesIn(const fs::path& dir, const ArchiveBuilder& builder) {
  const auto& waves = builder.waves();
  for (std::size_t i = 0; i < waves.size(); ++i) {
    const fs::path file = dir / ("wave" + std::to_string(i + 1) + ".wav");
    EXPECT_EQ(ReadFile(file), Slice(builder.bytes(), waves[i].offset, waves[i].length))
        << file.string();
  }
}

TEST(Extraction, WritesEveryWaveByteForByteAndPrintsEachStep) {
  TempFolder dir;
  const ArchiveBuilder builder = MixedArchive();
  ASSERT_EQ(builder.waves().size(), 4u);
  builder.WriteTo((dir / "x_music.ras").string());
  fs::create_directory(dir / "music");

  const ToolRun run = RunIn(dir.path(), {"x_music.ras", WithSeparator("music")});
  EXPECT_EQ(run.out,
            std::string(kBanner) + ExtractionOutput("x_music.ras", builder.size(),
                                                    WithSeparator("music"), WaveLengths(builder)));
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Entries(dir / "music"),
            (std::vector<std::string>{"wave1.wav", "wave2.wav", "wave3.wav", "wave4.wav"}));
  ExpectWavesIn(dir / "music", builder);
}

// The named directory is created and the waves go inside it, named with the
// separator the tool appended.
TEST(Extraction, DirectoryNamedWithoutSeparatorIsCreatedAndFilledInside) {
  TempFolder dir;
  const ArchiveBuilder builder = MixedArchive();
  builder.WriteTo((dir / "a.ras").string());

  const ToolRun run = RunIn(dir.path(), {"a.ras", " music "});
  EXPECT_EQ(run.out,
            std::string(kBanner) + ExtractionOutput("a.ras", builder.size(), WithSeparator("music"),
                                                    WaveLengths(builder)));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.ras", "music"}));
  ExpectWavesIn(dir / "music", builder);
}

TEST(Extraction, OneArgumentWritesToTheCurrentDirectory) {
  TempFolder dir;
  ArchiveBuilder builder;
  builder.Wave(MakePcmWave(50)).Junk(3);
  builder.WriteTo((dir / "a.ras").string());
  const ToolRun run = RunIn(dir.path(), {"a.ras"});
  EXPECT_EQ(run.out, std::string(kBanner) +
                         ExtractionOutput("a.ras", builder.size(), "", WaveLengths(builder)));
  EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"a.ras", "wave1.wav"}));
  ExpectWavesIn(dir.path(), builder);
}

// With a blank second argument the third one's directory part is the prefix,
// taken as it is.
TEST(Extraction, ThirdArgumentsDirectoryPartWhenTheSecondIsBlank) {
  TempFolder dir;
  ArchiveBuilder builder;
  builder.Junk(10).Wave(MakePcmWave(50));
  builder.WriteTo((dir / "a.ras").string());
  fs::create_directory(dir / "data");
  const std::string third = WithSeparator("data") + "list.txt";
  const ToolRun run = RunIn(dir.path(), {"a.ras", "   ", third, "ignored"});
  EXPECT_EQ(run.out,
            std::string(kBanner) + ExtractionOutput("a.ras", builder.size(), WithSeparator("data"),
                                                    WaveLengths(builder)));
  EXPECT_EQ(Entries(dir / "data"), std::vector<std::string>{"wave1.wav"});
}

TEST(Extraction, EmptyArchive) {
  TempFolder dir;
  WriteFile(dir / "empty.ras", "");
  const ToolRun run = RunIn(dir.path(), {"empty.ras"});
  EXPECT_EQ(run.out, std::string(kBanner) + ExtractionOutput("empty.ras", 0, "", {}));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(Entries(dir.path()), std::vector<std::string>{"empty.ras"});
}

// A stray header announcing more than the archive holds still gives a file of
// the rest of the archive, and the waves after it are found as well.
TEST(Extraction, HeaderRunningPastTheEndDoesNotHideLaterWaves) {
  TempFolder dir;
  const fixture::Bytes wave = MakePcmWave(200);
  ArchiveBuilder builder;
  builder.Junk(40).Header(0xFFFFFFF0).Junk(100).Wave(wave).Junk(30);
  builder.WriteTo((dir / "a.ras").string());
  const std::uint64_t stray_length = builder.size() - 40;

  const ToolRun run = RunIn(dir.path(), {"a.ras"});
  EXPECT_EQ(run.out, std::string(kBanner) + ExtractionOutput("a.ras", builder.size(), "",
                                                             {stray_length, wave.size()}));
  EXPECT_EQ(ReadFile(dir / "wave1.wav"), Slice(builder.bytes(), 40, stray_length));
  EXPECT_EQ(ReadFile(dir / "wave2.wav"),
            Slice(builder.bytes(), builder.waves()[0].offset, wave.size()));
}

// A second run replaces the files it reaches again and leaves the others.
TEST(Extraction, SecondRunReplacesOnlyTheNumbersItReaches) {
  TempFolder dir;
  ArchiveBuilder builder;
  builder.Wave(MakePcmWave(40)).Junk(5);
  builder.WriteTo((dir / "a.ras").string());
  WriteFile(dir / "wave1.wav", std::string(100000, 'o'));
  WriteFile(dir / "wave2.wav", "older");
  ASSERT_EQ(RunIn(dir.path(), {"a.ras"}).exit_code, 0);
  ExpectWavesIn(dir.path(), builder);
  EXPECT_EQ(ReadFile(dir / "wave2.wav"), "older");
}

TEST(Extraction, NumbersRunPastNineWithoutLeadingZeros) {
  TempFolder dir;
  ArchiveBuilder builder;
  for (int i = 0; i < 11; ++i)
    builder.Wave(MakePcmWave(10 + i)).Junk(1);
  builder.WriteTo((dir / "a.ras").string());
  fs::create_directory(dir / "o");
  const ToolRun run = RunIn(dir.path(), {"a.ras", "o"});
  EXPECT_EQ(run.out,
            std::string(kBanner) + ExtractionOutput("a.ras", builder.size(), WithSeparator("o"),
                                                    WaveLengths(builder)));
  EXPECT_EQ(Entries(dir / "o").size(), 11u);
  ExpectWavesIn(dir / "o", builder);
}

// Sizes and positions are 64-bit: an archive past 2 GiB loads and its waves are
// found beyond the 2 GiB mark. The bulk of it is a hole in a sparse file.
TEST(Extraction, ArchiveLargerThanTwoGibibytes) {
  TempFolder dir;
  const fixture::Bytes wave = MakePcmWave(100);
  const std::uint64_t hole = (std::uint64_t{1} << 31) + 4096;
  {
    std::ofstream out(dir / "big.ras", std::ios::binary);
    out.seekp(static_cast<std::streamoff>(hole));
    out.write(reinterpret_cast<const char*>(wave.data()),
              static_cast<std::streamsize>(wave.size()));
    out.write("tail", 4);
  }
  const std::uint64_t size = hole + wave.size() + 4;
  ASSERT_EQ(fs::file_size(dir / "big.ras"), size);
  const ToolRun run = RunIn(dir.path(), {"big.ras"});
  EXPECT_EQ(run.out, std::string(kBanner) + ExtractionOutput("big.ras", size, "", {wave.size()}));
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(ReadFile(dir / "wave1.wav"), Slice(wave, 0, wave.size()));
}

// An archive past 4 GiB, nearly all a hole, with a wave beyond the 32-bit
// range: read a window at a time, its wave comes out whole and exact.
TEST(Extraction, WaveBeyondFourGibInASparseArchive) {
  TempFolder dir;
  constexpr std::uint64_t kSize = (std::uint64_t{5} << 30) + 4096;
  if (!MakeSparseFile(dir / "huge.ras", kSize))
    GTEST_SKIP() << "no sparse file of 5 GiB on this file system";
  ArchiveBuilder wave(5);
  wave.Wave(MakePcmWave(1000));
  const std::uint64_t at = kSize - 4096;
  {
    std::fstream file(dir / "huge.ras", std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(static_cast<std::streamoff>(at));
    file.write(reinterpret_cast<const char*>(wave.bytes().data()),
               static_cast<std::streamsize>(wave.bytes().size()));
  }
  const ToolRun run = RunIn(dir.path(), {"huge.ras", WithSeparator("out")});
  EXPECT_EQ(run.exit_code, 0) << run.out;
  EXPECT_EQ(run.out,
            std::string(kBanner) + ExtractionOutput("huge.ras", kSize, WithSeparator("out"),
                                                    {wave.waves()[0].length}));
  EXPECT_EQ(ReadFile(dir / "out" / "wave1.wav"),
            Slice(wave.bytes(), wave.waves()[0].offset, wave.waves()[0].length));
}

}  // namespace
}  // namespace e2e
