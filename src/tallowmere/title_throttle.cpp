/*
 * Builds the progress title and sets it through the host: Show does so at once, Offer only when
 * kIntervalMs has passed since the last one.
 */
#include "tallowmere/title_throttle.h"

#include "tallowmere/texts.h"

namespace tallowmere {

std::string ProgressTitle(std::uint64_t position, std::uint64_t archive_length) {
  std::string title(texts::kProgressTitlePrefix);
  title += std::to_string(position);
  title += texts::kProgressTitleMiddle;
  title += std::to_string(archive_length);
  title += texts::kProgressTitleSuffix;
  return title;
}

void TitleThrottle::Show(std::uint64_t position) {
  host_.SetTitle(ProgressTitle(position, archive_length_));
  // Read after SetTitle returns, so the interval starts once that call is done.
  shown_at_ms_ = now_ms_();
}

void TitleThrottle::Offer(std::uint64_t position) {
  if (now_ms_() - shown_at_ms_ >= kIntervalMs)
    Show(position);
}

}  // namespace tallowmere
