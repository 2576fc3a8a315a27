// Holds WaveScanner against the reference scan, the plain position-by-position
// walk of the test-support library, on arbitrary archives, read through
// windows of a size from the input, with budgets from the input, including
// ones near the 64-bit limit.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "require.h"
#include "support/reference_scan.h"
#include "tallowmere/scan/wave_scanner.h"

namespace {

using fuzz::Require;
using tallowmere::FoundWave;
using tallowmere::WaveScanner;
using test_support::ReferenceScan;
using test_support::ReferenceWave;

// The input: a byte whose low two bits give the number of budgets (1 to 4) and
// whose six high bits the window (0: the whole archive at once, else 11 more
// bytes than their value, so from a header's length up), one byte per budget,
// then the archive.
struct ScanInput {
  std::size_t window = 0;
  std::vector<std::uint64_t> budgets;
  std::vector<std::uint8_t> archive;  // a copy of its own, so a read past its end is an overflow
};

// Below 0xE0 the byte is the budget; 0xE0 to 0xEF are powers of two from 256
// up; 0xF0 to 0xFF are the sixteen largest 64-bit values, where a sum wraps.
std::uint64_t BudgetFrom(std::uint8_t code) {
  if (code < 0xE0)
    return code;
  if (code < 0xF0)
    return std::uint64_t{1} << (code - 0xE0 + 8);
  return std::numeric_limits<std::uint64_t>::max() - (0xFF - code);
}

std::optional<ScanInput> Parse(const std::uint8_t* data, std::size_t size) {
  if (size == 0)
    return std::nullopt;
  const std::size_t count = 1 + (data[0] & 3);
  if (size < 1 + count)
    return std::nullopt;
  ScanInput input;
  const std::size_t window_code = data[0] >> 2;
  input.window = window_code == 0 ? std::numeric_limits<std::size_t>::max() : 11 + window_code;
  for (std::size_t i = 0; i < count; ++i)
    input.budgets.push_back(BudgetFrom(data[1 + i]));
  input.archive.assign(data + 1 + count, data + size);
  return input;
}

// What Next must give, having examined the positions up to `last_examined`
// (1-based): the walk stepped as far, a wave turning up at the last of them at
// the earliest.
std::optional<ReferenceWave> ExpectedNext(ReferenceScan& walk, std::uint64_t last_examined) {
  while (!walk.Done() && walk.LastExamined() < last_examined) {
    if (std::optional<ReferenceWave> wave = walk.Step())
      return wave;
  }
  return std::nullopt;
}

// The window the tool would read at the scan's next offset: the archive's
// bytes from there on, `window` of them at the most.
std::span<const std::byte> WindowAt(std::span<const std::uint8_t> archive, std::uint64_t offset,
                                    std::size_t window) {
  const std::span<const std::uint8_t> rest = archive.subspan(offset);
  return std::as_bytes(rest.first(std::min(rest.size(), window)));
}

void CheckAgainstWalk(const std::optional<FoundWave>& found,
                      const std::optional<ReferenceWave>& expected) {
  Require(found.has_value() == expected.has_value(),
          "a wave is found exactly where the walk finds one");
  if (!found)
    return;
  Require(found->offset == expected->offset, "the wave starts where the walk's does");
  Require(found->length == expected->length, "the wave is as long as the walk's");
  Require(found->size_field == expected->size_field, "the size field is the header's");
  Require(found->runs_past_end == expected->runs_past_end, "a cut wave is marked as cut");
}

void CheckWaveInArchive(const FoundWave& wave, std::span<const std::uint8_t> archive) {
  Require(wave.offset < archive.size() && archive.size() - wave.offset >= 12,
          "the whole header lies inside the archive");
  Require(test_support::IsWaveHeaderAt(archive, wave.offset),
          "a wave starts with a RIFF WAVE header");
  Require(wave.length >= 8 && wave.length <= archive.size() - wave.offset,
          "a wave lies inside the archive");
  const std::uint64_t announced = std::uint64_t{wave.size_field} + 8;
  Require(wave.length == std::min<std::uint64_t>(announced, archive.size() - wave.offset),
          "a wave is its announced length, cut at the end");
}

// After a wave that fits, the scan goes on at its last byte, so the next wave
// may share that one byte; after a cut wave it goes on right after the header's
// first byte, and later waves may lie inside the cut one.
void CheckAfterPrevious(const FoundWave& wave, const std::optional<FoundWave>& previous) {
  if (!previous)
    return;
  const std::uint64_t resume =
      previous->runs_past_end ? previous->offset + 1 : previous->offset + previous->length - 1;
  Require(wave.offset >= resume, "waves overlap by no more than the resume rule allows");
}

struct Totals {
  std::uint64_t count = 0;
  std::uint64_t bytes = 0;
};

Totals WalkWithoutBudget(std::span<const std::uint8_t> archive) {
  ReferenceScan walk(archive);
  Totals totals;
  while (!walk.Done()) {
    if (const std::optional<ReferenceWave> wave = walk.Step()) {
      ++totals.count;
      totals.bytes += wave->length;
    }
  }
  return totals;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<ScanInput> input = Parse(data, size);
  if (!input)
    return 0;
  const std::span<const std::uint8_t> archive(input->archive);
  WaveScanner scanner(archive.size());
  ReferenceScan walk(archive);

  Totals totals;
  std::optional<FoundWave> previous;
  std::uint64_t calls = 0;
  Require(!scanner.Done() && scanner.LastExamined() == 0, "a new scan has examined nothing");
  while (!scanner.Done()) {
    // Every call examines a position at least, and there are no more positions than bytes.
    Require(++calls <= archive.size() + 1, "the scan ends");
    const std::uint64_t budget = input->budgets[calls % input->budgets.size()];
    const std::uint64_t last_before = scanner.LastExamined();
    const std::uint64_t first = scanner.NextOffset() + 1;  // 1-based, examined first
    const std::optional<FoundWave> found =
        scanner.Next(WindowAt(archive, scanner.NextOffset(), input->window), budget);
    Require(scanner.LastExamined() - first < std::max<std::uint64_t>(budget, 1),
            "no more positions than the budget are examined");
    CheckAgainstWalk(found, ExpectedNext(walk, scanner.LastExamined()));
    Require(scanner.LastExamined() == walk.LastExamined(),
            "LastExamined names the walk's last position");
    Require(scanner.LastExamined() > last_before, "the scan moves forward");
    Require(scanner.Done() == walk.Done(), "the scan ends where the walk ends");
    if (found) {
      CheckWaveInArchive(*found, archive);
      CheckAfterPrevious(*found, previous);
      previous = found;
      ++totals.count;
      totals.bytes += found->length;
    }
  }
  const std::uint64_t last = scanner.LastExamined();
  Require(!scanner.Next({}, 1) && scanner.LastExamined() == last, "a finished scan stays finished");

  const Totals expected = WalkWithoutBudget(archive);
  Require(totals.count == expected.count && totals.bytes == expected.bytes,
          "budgets and windows change neither the number of waves nor their bytes");
  return 0;
}
