#include "_console/centering.h"

#include <algorithm>
#include <climits>

namespace console {

std::int16_t CenterColumn(std::int16_t width, std::size_t length) {
  const std::int64_t difference = std::int64_t{width} - static_cast<std::int64_t>(length);
  // C++ division truncates toward zero, as the console arithmetic does: -3 / 2 == -1.
  const std::int64_t column = difference / 2;
  // Only the tool's own fixed texts are centred, so this never binds; it keeps an
  // absurdly long text on the refused (negative) side instead of wrapping.
  return static_cast<std::int16_t>(std::max<std::int64_t>(column, INT16_MIN));
}

}  // namespace console
