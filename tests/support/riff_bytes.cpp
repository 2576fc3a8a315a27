/*
 * Builds test archives as text: Wave puts filler behind the header that RiffHeader converts from
 * the fixture's bytes, and AsBytes views such text without copying it.
 */
#include "support/riff_bytes.h"

#include "riff_header.h"

namespace test_support {

std::string RiffHeader(std::uint32_t size_field, std::string_view form_type) {
  const fixture::Bytes header = fixture::RiffHeader(size_field, form_type);
  return std::string(header.begin(), header.end());
}

std::string Wave(std::uint32_t length, char filler) {
  // A RIFF size leaves out its first 8 bytes: Wave(20) stores 12, then adds 8 filler bytes.
  std::string wave = RiffHeader(length - 8);
  wave.append(length - wave.size(), filler);
  return wave;
}

std::string Repeated(std::string_view unit, std::size_t count) {
  std::string text;
  text.reserve(unit.size() * count);
  for (std::size_t i = 0; i < count; ++i)
    text += unit;
  return text;
}

std::string Numbered(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(i * 7 % 251);
  return bytes;
}

// The span borrows the characters, so their owner must outlive it.
std::span<const std::byte> AsBytes(std::string_view text) {
  return std::as_bytes(std::span<const char>(text.data(), text.size()));
}

}  // namespace test_support
