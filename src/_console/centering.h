#ifndef TALLOWMERE_CONSOLE_CENTERING_H_
#define TALLOWMERE_CONSOLE_CENTERING_H_

#include <cstddef>
#include <cstdint>

namespace console {

/// Column at which a text of `length` bytes starts when centred on a buffer
/// `width` cells wide: (width - length) / 2, truncated toward zero; negative when
/// the text is two or more bytes wider than the buffer, which a console refuses.
std::int16_t CenterColumn(std::int16_t width, std::size_t length);

}  // namespace console

#endif  // TALLOWMERE_CONSOLE_CENTERING_H_
