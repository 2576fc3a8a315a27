#ifndef TALLOWMERE_PATH_RULES_H_
#define TALLOWMERE_PATH_RULES_H_

#include <bitset>
#include <string_view>

namespace tallowmere {

/// How a platform's paths are cut into parts.
struct PathStyle {
  /// Characters that end the directory part and stop the search for an extension.
  std::string_view delimiters;
  /// What a directory prefix gets when it lacks an ending.
  char separator;
  /// Endings after which a prefix names a directory's contents already.
  std::string_view prefix_endings;
  /// Lead bytes of the code page's double-byte characters: the byte after one is
  /// never taken for a delimiter.
  std::bitset<256> lead_bytes;
  /// Whether "/?" asks for help, as it does of the system's own commands.
  bool slash_help;
};

/// '/' paths: backslash and colon are ordinary characters.
PathStyle PosixPathStyle();
/// Backslash and colon delimit; a forward slash ends a prefix but splits nothing.
PathStyle WindowsPathStyle(const std::bitset<256>& lead_bytes = {});

/// From the last full stop to the end, when no delimiter follows that full stop;
/// otherwise empty.
std::string_view ExtensionOf(std::string_view path, const PathStyle& style);

/// Up to and including the last delimiter; empty when there is none.
std::string_view DirectoryPartOf(std::string_view path, const PathStyle& style);

/// True when file names can be appended to `prefix` as it is: it is empty or
/// ends in one of the style's prefix endings.
bool EndsAsDirectoryPrefix(std::string_view prefix, const PathStyle& style);

}  // namespace tallowmere

#endif  // TALLOWMERE_PATH_RULES_H_
