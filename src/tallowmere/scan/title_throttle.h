#ifndef TALLOWMERE_SCAN_TITLE_THROTTLE_H_
#define TALLOWMERE_SCAN_TITLE_THROTTLE_H_

#include <cstdint>
#include <functional>

#include "_console/console_host.h"

namespace tallowmere {

/// Puts the scan position in the console title (ProgressTitle of lines.h)
/// without a request per byte:
/// `Show` always updates it, `ShowWhenDue` only when `kIntervalMs` has passed
/// since the last update. The clock is read at each of these calls, never per
/// byte.
class TitleThrottle {
 public:
  static constexpr std::uint64_t kIntervalMs = 100;

  TitleThrottle(console::ConsoleHost& host, std::function<std::uint64_t()> now_ms,
                std::uint64_t archive_length)
      : host_(host), now_ms_(std::move(now_ms)), archive_length_(archive_length) {}

  void Show(std::uint64_t position);
  void ShowWhenDue(std::uint64_t position);

 private:
  console::ConsoleHost& host_;
  std::function<std::uint64_t()> now_ms_;
  std::uint64_t archive_length_;
  std::uint64_t shown_at_ms_ = 0;
};

}  // namespace tallowmere

#endif  // TALLOWMERE_SCAN_TITLE_THROTTLE_H_
