#ifndef TALLOWMERE_CLI_PATH_RULES_H_
#define TALLOWMERE_CLI_PATH_RULES_H_

#include <string_view>

#include "tallowmere/system/path_style.h"

namespace tallowmere {

/// From the last full stop to the end, when no delimiter follows that full stop;
/// otherwise empty.
std::string_view ExtensionOf(std::string_view path, const PathStyle& style);

/// Up to and including the last delimiter; empty when there is none.
std::string_view DirectoryPartOf(std::string_view path, const PathStyle& style);

/// True when file names can be appended to `prefix` as it is: it is empty or
/// ends in one of the style's prefix endings.
bool EndsAsDirectoryPrefix(std::string_view prefix, const PathStyle& style);

}  // namespace tallowmere

#endif  // TALLOWMERE_CLI_PATH_RULES_H_
