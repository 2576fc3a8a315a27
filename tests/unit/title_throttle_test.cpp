#include "tallowmere/title_throttle.h"

#include <gtest/gtest.h>

#include "fakes.h"

namespace tallowmere {
namespace {

TEST(ProgressTitle, ShowsPositionAndLength) {
  EXPECT_EQ(ProgressTitle(1, 0), "Quillfen - Searching [position 1 from 0]");
  EXPECT_EQ(ProgressTitle(3000000000ull, 5000000000ull),
            "Quillfen - Searching [position 3000000000 from 5000000000]");
}

TEST(TitleThrottle, OffersWithinTheIntervalAreDroppedAndShowAlwaysGoesThrough) {
  fakes::RecordingConsole host;
  std::uint64_t now = 1000;
  TitleThrottle title(host, [&now] { return now; }, 500);
  title.Show(1);
  now += 50;
  title.Offer(100);  // too soon
  now += 50;
  title.Offer(200);  // 100 ms since the last update
  now += 10;
  title.Show(210);   // a header: always
  title.Offer(300);
  now += 99;
  title.Offer(400);
  now += 1;
  title.Offer(499);
  EXPECT_EQ(host.titles, (std::vector<std::string>{
                             ProgressTitle(1, 500), ProgressTitle(200, 500),
                             ProgressTitle(210, 500), ProgressTitle(499, 500)}));
}

}  // namespace
}  // namespace tallowmere
