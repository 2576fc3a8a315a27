// Holds the run that writes several waves at once against the run that
// writes one at a time, on arbitrary archives in the unit tests' memory file
// system, with one failure from the input: the console's bytes, the titles,
// every file and its bytes, and the failure met must be the same.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "../tests/unit/extraction_outcome.h"
#include "../tests/unit/fakes.h"
#include "require.h"
#include "tallowmere/failure/failure.h"
#include "tallowmere/write/extract_waves.h"

namespace {

using fuzz::Require;
using tallowmere::fakes::MemoryFileSystem;
using tallowmere::fakes::RecordingOutput;

// The input: a byte whose low bit picks 2 or 3 waves in flight and whose seven
// high bits the window (12 bytes and up); a byte for the kind of failure; two
// for where it strikes; a byte whose bits say which of the first eight wave
// names are taken; then the archive.
struct Input {
  unsigned in_flight = 2;
  std::size_t window = 12;
  std::uint8_t failure = 0;
  std::size_t point = 0;
  std::uint8_t taken = 0;
  std::string archive;
};

std::optional<Input> Parse(const std::uint8_t* data, std::size_t size) {
  if (size < 5)
    return std::nullopt;
  Input input;
  input.in_flight = 2 + (data[0] & 1);
  input.window = 12 + (data[0] >> 1);
  input.failure = data[1] % 8;
  input.point = data[2] | (std::size_t{data[3]} << 8);
  input.taken = data[4];
  input.archive.assign(reinterpret_cast<const char*>(data + 5), size - 5);
  return input;
}

std::string WaveName(std::size_t number) {
  return "out/wave" + std::to_string(number) + ".wav";
}

void Arrange(const Input& input, MemoryFileSystem& files, RecordingOutput& output) {
  for (std::size_t i = 0; i < 8; ++i) {
    if ((input.taken >> i) & 1)
      files.files[WaveName(i + 1)] = "taken";
  }
  const std::size_t point = input.point;
  switch (input.failure) {
    case 1:
      files.fail_create_at = WaveName(1 + point % 16);
      break;
    case 2:
      files.failing_write[WaveName(1 + point % 16)] = point / 16;
      break;
    case 3:
      files.arrange_archive = [point](tallowmere::fakes::StringFile& a) { a.failing_byte = point; };
      break;
    case 4:
      files.arrange_archive = [point](tallowmere::fakes::StringFile& a) {
        a.reads_before_cut = 0;
        a.cut_to = point;
      };
      break;
    case 5:
      files.disk_bytes = input.archive.size() + point;
      break;
    case 6:
      files.write_limit = point;
      break;
    case 7:
      output.failures[point % 64] = 5;
      break;
    default:
      break;
  }
}

tallowmere::fakes::ExtractionOutcome Run(const Input& input, unsigned in_flight) {
  // Title offers every few positions, wherever the reads end.
  return tallowmere::fakes::RecordExtraction(
      input.archive, input.window, {in_flight, 0, 2 * in_flight}, 5 + input.window % 11,
      [&](MemoryFileSystem& files, RecordingOutput& output) { Arrange(input, files, output); });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::optional<Input> input = Parse(data, size);
  if (!input)
    return 0;
  Require(Run(*input, input->in_flight) == Run(*input, 1),
          "waves written at once show and leave what one at a time does");
  return 0;
}
