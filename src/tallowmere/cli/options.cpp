/*
 * Parses the leading options in one pass from left to right, which stops at the first word it does
 * not know. The result is either complete Options or the first mistake found.
 */
#include "tallowmere/cli/options.h"

#include <string_view>

#include "tallowmere/cli/command_line.h"
#include "tallowmere/text/texts.h"

namespace tallowmere {
namespace {

UsageError WaveSetUsageError(WaveSetError error, std::string_view set) {
  switch (error) {
    case WaveSetError::kEmpty:
      return {std::string(texts::kOnlyEmptyDetail), std::string(set)};
    case WaveSetError::kBackwards:
      return {std::string(texts::kOnlyBackwardsDetail), std::string(set)};
    case WaveSetError::kMalformed:
      break;
  }
  return {std::string(texts::kOnlyMalformedDetail), std::string(set)};
}

}  // namespace

std::variant<Options, UsageError> ReadOptions(const std::vector<std::string>& args) {
  Options options;
  bool only_given = false;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view name = Trim(args[i]);
    if (name == "--") {
      ++i;
      break;
    }
    if (name == "--list" || name == "-l") {
      options.list = true;
    } else if (name == "--json") {
      options.json = true;
    } else if (name == "--only") {
      if (only_given)
        return UsageError{std::string(texts::kOnlyTwiceDetail), {}};
      if (i + 1 == args.size())
        return UsageError{std::string(texts::kOnlyMissingDetail), {}};
      // The next word is taken whatever it looks like: in `--only --list` the set is `--list`,
      // left to ParseWaveSet to judge.
      const std::string_view set = Trim(args[++i]);
      auto parsed = ParseWaveSet(set);
      if (const auto* error = std::get_if<WaveSetError>(&parsed))
        return WaveSetUsageError(*error, set);
      options.only = std::get<WaveSet>(std::move(parsed));
      only_given = true;
    } else {
      break;
    }
  }
  // For `-l -- --json x.ras`, `i` is 2 here, so `--json` stays an argument.
  options.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  // Tested only after the loop, so that `--json --list` works as well as `--list --json`.
  if (options.json && !options.list)
    return UsageError{std::string(texts::kJsonWithoutListDetail), {}};
  if (options.arguments.empty())
    return UsageError{std::string(texts::kNoArchiveDetail), {}};
  return options;
}

}  // namespace tallowmere
