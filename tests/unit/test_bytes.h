#ifndef TALLOWMERE_TESTS_UNIT_TEST_BYTES_H_
#define TALLOWMERE_TESTS_UNIT_TEST_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tallowmere::testing_bytes {

/// "RIFF" + little-endian `size` + `form`.
inline std::string Header(std::uint32_t size, std::string_view form = "WAVE") {
  std::string h = "RIFF";
  for (int i = 0; i < 4; ++i)
    h += static_cast<char>((size >> (8 * i)) & 0xFF);
  h += form;
  return h;
}

/// A header announcing exactly `length` bytes, followed by filler to that length.
inline std::string Wave(std::uint32_t length, char filler = '.') {
  std::string w = Header(length - 8);
  w.append(length - w.size(), filler);
  return w;
}

inline std::span<const std::byte> AsBytes(const std::string& s) {
  return std::as_bytes(std::span<const char>(s.data(), s.size()));
}

}  // namespace tallowmere::testing_bytes

#endif  // TALLOWMERE_TESTS_UNIT_TEST_BYTES_H_
