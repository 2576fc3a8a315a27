#ifndef TALLOWMERE_SYSTEM_PATH_STYLE_H_
#define TALLOWMERE_SYSTEM_PATH_STYLE_H_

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
inline PathStyle PosixPathStyle() {
  return PathStyle{"/", '/', "/", {}, false};
}

/// Backslash and colon delimit; a forward slash ends a prefix but splits nothing.
inline PathStyle WindowsPathStyle(const std::bitset<256>& lead_bytes = {}) {
  return PathStyle{"\\:", '\\', "\\/:", lead_bytes, true};
}

}  // namespace tallowmere

#endif  // TALLOWMERE_SYSTEM_PATH_STYLE_H_
