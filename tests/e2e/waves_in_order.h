#ifndef TALLOWMERE_TESTS_E2E_WAVES_IN_ORDER_H_
#define TALLOWMERE_TESTS_E2E_WAVES_IN_ORDER_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

/// A wave of `length` bytes: its header, then `fill`.
std::string WaveOf(std::uint64_t length, char fill);

/// An archive of waves, each after a little junk; the waves' bytes in order.
struct Archive {
  std::string bytes;
  std::vector<std::string> waves;
};

/// An archive of waves of `lengths`, each filled with its own letter.
Archive ArchiveOf(const std::vector<std::uint64_t>& lengths);

/// Holds the names in `folder` to what writing one wave at a time can leave at
/// any moment: waves 1..K of `archive` whole, at most wave K+1 begun, nothing
/// else. K, or -1 (and `why`) when the folder holds anything else.
int WavesInOrder(const std::filesystem::path& folder, const Archive& archive, std::string* why);

/// The tool's output with the offset of its report left out: it is the
/// binary's, not the run's (the one-at-a-time build has the tool's name, so
/// that a report cut short by a full disk is cut at the same byte).
std::string WithoutOffset(const std::string& output);

}  // namespace e2e

#endif  // TALLOWMERE_TESTS_E2E_WAVES_IN_ORDER_H_
