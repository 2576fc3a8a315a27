/*
 * Turns a written set of wave numbers into sorted, disjoint ranges and answers membership from
 * them. Parsing splits the text at commas, checks each item and stops at the first error; the
 * constructor then sorts and merges. Lookup and printing rely on that normal form, and the set of
 * numbers above a count is built through the same constructor.
 */
#include "tallowmere/scan/wave_set.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

namespace tallowmere {
namespace {

// A wave number: decimal digits only, from 1, within 64 bits.
std::optional<std::uint64_t> ParseNumber(std::string_view text) {
  if (text.empty())
    return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9')
      return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so the value cannot wrap: after 1844674407370955161, digit 5
    // still fits and 6 is refused.
    if (value > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
      return std::nullopt;
    value = value * 10 + digit;
  }
  if (value == 0)
    return std::nullopt;
  return value;
}

std::variant<WaveSet::Range, WaveSetError> ParseItem(std::string_view item) {
  const std::size_t dash = item.find('-');
  // Without a dash the whole item is taken; "-5" fails here on its empty first part.
  const std::optional<std::uint64_t> first = ParseNumber(item.substr(0, dash));
  if (!first)
    return WaveSetError::kMalformed;
  if (dash == std::string_view::npos)
    return WaveSet::Range{*first, *first};
  const std::optional<std::uint64_t> last = ParseNumber(item.substr(dash + 1));
  if (!last)
    return WaveSetError::kMalformed;
  if (*last < *first)
    return WaveSetError::kBackwards;
  return WaveSet::Range{*first, *last};
}

}  // namespace

WaveSet::WaveSet(std::vector<Range> ranges) : all_(false), ranges_(std::move(ranges)) {
  std::sort(ranges_.begin(), ranges_.end(),
            [](const Range& a, const Range& b) { return a.first < b.first; });
  // Merged where they overlap or meet, so that one look finds the only range
  // that may hold a number, however many items the set was written with.
  std::vector<Range> merged;
  for (const Range& range : ranges_) {
    // Subtracting from the start, at least 1 when parsed, avoids overflow at the largest end; 3-5
    // and 6-9 become 3-9.
    if (!merged.empty() && range.first - 1 <= merged.back().last)
      merged.back().last = std::max(merged.back().last, range.last);
    else
      merged.push_back(range);
  }
  ranges_ = std::move(merged);
}

bool WaveSet::Contains(std::uint64_t number) const {
  if (all_)
    return true;
  // Finds the first range starting after the number; just the one before it can hold it. In
  // 3,7-12, number 5 is checked against 3 and refused.
  const auto after = std::upper_bound(ranges_.begin(), ranges_.end(), number,
                                      [](std::uint64_t n, const Range& r) { return n < r.first; });
  return after != ranges_.begin() && number <= std::prev(after)->last;
}

WaveSet WaveSet::Above(std::uint64_t count) const {
  std::vector<Range> above;
  if (all_)
    return WaveSet(above);
  for (const Range& range : ranges_) {
    // A larger end exists, so count + 1 cannot wrap; 7-12 above 9 leaves 10-12.
    if (range.last > count)
      above.push_back({std::max(range.first, count + 1), range.last});
  }
  return WaveSet(std::move(above));
}

// Empty for the full set as well as for an empty one.
std::string WaveSet::Text() const {
  std::string text;
  for (const Range& range : ranges_) {
    if (!text.empty())
      text += ',';
    text += std::to_string(range.first);
    if (range.last != range.first)
      text += '-' + std::to_string(range.last);
  }
  return text;
}

std::variant<WaveSet, WaveSetError> ParseWaveSet(std::string_view text) {
  if (text.find_first_not_of(',') == std::string_view::npos)
    return WaveSetError::kEmpty;
  std::vector<WaveSet::Range> ranges;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // At the last item the huge count is cut to what remains; a trailing comma leaves an empty
    // item, which is malformed.
    const auto item = ParseItem(text.substr(start, comma - start));
    if (const auto* error = std::get_if<WaveSetError>(&item))
      return *error;
    ranges.push_back(std::get<WaveSet::Range>(item));
    if (comma == std::string_view::npos)
      break;
    start = comma + 1;
  }
  return WaveSet(std::move(ranges));
}

}  // namespace tallowmere
