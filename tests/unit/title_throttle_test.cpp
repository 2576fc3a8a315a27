/*
 * Checks, with a clock the test moves by hand, that progress titles are held to one per 100 ms
 * unless forced.
 */
#include "tallowmere/scan/title_throttle.h"

#include <gtest/gtest.h>

#include "fakes.h"
#include "tallowmere/text/lines.h"

namespace tallowmere {
namespace {

TEST(TitleThrottle, OffersWithinTheIntervalAreDroppedAndShowAlwaysGoesThrough) {
  fakes::RecordingConsole host;
  std::uint64_t now = 1000;
  TitleThrottle title(
      host, [&now] { return now; }, 500);
  title.Show(1);
  now += 50;
  title.ShowWhenDue(100);  // too soon
  now += 50;
  title.ShowWhenDue(200);  // 100 ms since the last update
  now += 10;
  title.Show(210);  // a header: always
  title.ShowWhenDue(300);
  now += 99;
  title.ShowWhenDue(400);
  now += 1;
  // Exactly 100 ms after the forced title at 1110, so this one is due. A forced title restarts the
  // interval: measured from the title at 1100, the offer at 1209 would have passed.
  title.ShowWhenDue(499);
  EXPECT_EQ(host.titles,
            (std::vector<std::string>{ProgressTitle(1, 500), ProgressTitle(200, 500),
                                      ProgressTitle(210, 500), ProgressTitle(499, 500)}));
}

}  // namespace
}  // namespace tallowmere
