#ifndef TALLOWMERE_TESTS_SUPPORT_RIFF_BYTES_H_
#define TALLOWMERE_TESTS_SUPPORT_RIFF_BYTES_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// Archive bytes written as text, for tests that spell their archives out.
namespace test_support {

/// "RIFF", `size_field` little-endian, `form_type`: the fixture's RiffHeader
/// as text.
std::string RiffHeader(std::uint32_t size_field, std::string_view form_type = "WAVE");

/// A wave header announcing exactly `length` bytes (12 at least), followed by
/// `filler` up to that length.
std::string Wave(std::uint32_t length, char filler = '.');

/// `unit`, `count` times over.
std::string Repeated(std::string_view unit, std::size_t count);

/// `size` bytes that tell their place: byte i is i * 7 % 251, so that a byte
/// read or written fewer than 251 places away from its own shows, and no RIFF
/// header can form among them.
std::string Numbered(std::size_t size);

/// The bytes of `text`, as the tool's code takes them.
std::span<const std::byte> AsBytes(std::string_view text);

}  // namespace test_support

#endif  // TALLOWMERE_TESTS_SUPPORT_RIFF_BYTES_H_
