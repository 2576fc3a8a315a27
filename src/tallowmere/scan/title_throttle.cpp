/*
 * Sets the console title and notes the time, so that positions offered too soon cost just a clock
 * reading.
 */
#include "tallowmere/scan/title_throttle.h"

#include "tallowmere/text/lines.h"

namespace tallowmere {

void TitleThrottle::Show(std::uint64_t position) {
  host_.SetTitle(ProgressTitle(position, archive_length_));
  shown_at_ms_ = now_ms_();
}

void TitleThrottle::ShowWhenDue(std::uint64_t position) {
  if (now_ms_() - shown_at_ms_ >= kIntervalMs)
    Show(position);
}

}  // namespace tallowmere
