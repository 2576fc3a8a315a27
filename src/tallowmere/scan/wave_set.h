#ifndef TALLOWMERE_SCAN_WAVE_SET_H_
#define TALLOWMERE_SCAN_WAVE_SET_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tallowmere {

/// The wave numbers a run writes (or a list shows): all of them, or those of a
/// set such as 3,7-12.
class WaveSet {
 public:
  /// Every wave.
  WaveSet() = default;

  /// A stretch of wave numbers, both ends included.
  struct Range {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
  };
  explicit WaveSet(std::vector<Range> ranges);

  bool Contains(std::uint64_t number) const;
  bool IsAll() const { return all_; }
  bool IsEmpty() const { return !all_ && ranges_.empty(); }
  /// The numbers of the set above `count`: those an archive of `count` waves
  /// lacks. None for every wave, which is whatever the archive holds.
  WaveSet Above(std::uint64_t count) const;
  /// The set as it is written, its ranges merged and in order: 3,7-12.
  std::string Text() const;

 private:
  bool all_ = true;
  // Sorted, none overlapping another.
  std::vector<Range> ranges_;
};

/// Why a text is not a set of wave numbers.
enum class WaveSetError {
  kEmpty,      // nothing, or only commas
  kMalformed,  // not numbers from 1 and ranges N-M, separated by commas
  kBackwards,  // a range whose end comes before its start
};

/// Reads a set written as numbers (from 1) and ranges N-M separated by commas,
/// such as 3,7-12. No blanks; the items may overlap and come in any order.
std::variant<WaveSet, WaveSetError> ParseWaveSet(std::string_view text);

}  // namespace tallowmere

#endif  // TALLOWMERE_SCAN_WAVE_SET_H_
