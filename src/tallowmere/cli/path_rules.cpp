#include "tallowmere/cli/path_rules.h"

#include <cstddef>

namespace tallowmere {
namespace {

constexpr std::size_t kNone = std::string_view::npos;

// Walks forward so that the second byte of a double-byte character is never
// mistaken for a delimiter; returns the index of the last byte in `wanted`.
std::size_t LastOf(std::string_view text, std::string_view wanted,
                   const std::bitset<256>& lead_bytes) {
  std::size_t last = kNone;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (lead_bytes[byte]) {
      ++i;
      continue;
    }
    if (wanted.find(text[i]) != kNone)
      last = i;
  }
  return last;
}

std::string Concat(std::string_view a, char b) {
  std::string s(a);
  s += b;
  return s;
}

}  // namespace

std::string_view ExtensionOf(std::string_view path, const PathStyle& style) {
  const std::string stops = Concat(style.delimiters, '.');
  const std::size_t last = LastOf(path, stops, style.lead_bytes);
  if (last == kNone || path[last] != '.')
    return {};
  return path.substr(last);
}

std::string_view DirectoryPartOf(std::string_view path, const PathStyle& style) {
  const std::size_t last = LastOf(path, style.delimiters, style.lead_bytes);
  return last == kNone ? std::string_view{} : path.substr(0, last + 1);
}

bool EndsAsDirectoryPrefix(std::string_view prefix, const PathStyle& style) {
  return prefix.empty() || style.prefix_endings.find(prefix.back()) != kNone;
}

}  // namespace tallowmere
