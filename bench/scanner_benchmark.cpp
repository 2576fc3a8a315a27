// Throughput of the wave scanner alone, on archives already in memory: random
// bytes, the inputs that stop a byte-by-byte search most often ('R' or "RIFF"
// over and over, headers of another form type), and a wave-dense archive,
// whose waves the scan skips.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <span>
#include <sstream>
#include <string>

#include "archive_kinds.h"
#include "archive_stream.h"
#include "tallowmere/scan/wave_scanner.h"

namespace {

// The tool's own slice between looks at the clock.
constexpr std::uint64_t kScanSlice = std::uint64_t{1} << 20;

using ArchiveWriter = std::function<void(std::uint64_t size, fixture::ArchiveStream& out)>;

std::string MakeArchive(const ArchiveWriter& write, std::uint64_t size) {
  std::ostringstream bytes;
  fixture::ArchiveStream stream(bytes);
  write(size, stream);
  return std::move(bytes).str();
}

void WriteSameByte(std::uint64_t size, fixture::ArchiveStream& out) {
  out.Append(fixture::ArchiveBuilder().Raw(fixture::Bytes(size, 'R')));
}

void ScanArchive(benchmark::State& state, const ArchiveWriter& write) {
  const std::string archive = MakeArchive(write, static_cast<std::uint64_t>(state.range(0)));
  const auto bytes = std::as_bytes(std::span<const char>(archive.data(), archive.size()));
  std::uint64_t waves = 0;
  for (auto _ : state) {
    tallowmere::WaveScanner scanner(bytes.size());
    while (!scanner.Done()) {
      if (scanner.Next(bytes.subspan(scanner.NextOffset()), kScanSlice))
        ++waves;
    }
    benchmark::DoNotOptimize(waves);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(archive.size()));
  state.counters["waves"] =
      benchmark::Counter(static_cast<double>(waves) / static_cast<double>(state.iterations()));
}

// 1 MiB stays in the cache and shows the scanner's own speed; 64 MiB comes
// from memory, as a real archive does.
void Sizes(benchmark::internal::Benchmark* benchmark) {
  benchmark->Arg(1 << 20)->Arg(64 << 20)->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK_CAPTURE(ScanArchive, Random, ArchiveWriter(fixture::WriteRandomArchive))->Apply(Sizes);
BENCHMARK_CAPTURE(ScanArchive, AllR, ArchiveWriter(WriteSameByte))->Apply(Sizes);
BENCHMARK_CAPTURE(ScanArchive, RiffRepeat, ArchiveWriter(fixture::WriteRiffRepeatArchive))
    ->Apply(Sizes);
BENCHMARK_CAPTURE(ScanArchive, RiffxRepeat, ArchiveWriter(fixture::WriteRiffxRepeatArchive))
    ->Apply(Sizes);
BENCHMARK_CAPTURE(ScanArchive, WaveDense, ArchiveWriter(fixture::WriteDenseArchive))->Apply(Sizes);

BENCHMARK_MAIN();
