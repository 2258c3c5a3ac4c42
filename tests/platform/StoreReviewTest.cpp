/*
 * Checks that store review callbacks arrive from Pump, one step per call, and that haptic taps
 * count only while switched on. The review tests share a helper that logs frame markers and
 * callbacks into one list, so the order of entries shows which pump ran which callback.
 */
#include "platform/services/StoreReview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/services/Haptics.h"
#include "support/ServicesTestSupport.h"

namespace facet {
namespace {

// The game's review sequence: request, and launch only when the request succeeded.
std::vector<std::string> RunReviewFlow(BuiltInStoreReview& review, int frames) {
  // The callbacks hold references to this list, so `frames` must be large enough for them to run
  // before the function returns.
  std::vector<std::string> steps;
  review.RequestReview([&](bool ok) {
    steps.push_back(ok ? "requested" : "request failed");
    if (ok) review.LaunchReview([&] { steps.push_back("launched"); });
  });
  for (int frame = 0; frame < frames; ++frame) {
    // The marker goes in before the pump, so a callback's entry follows the frame that delivered
    // it. A launch asked for inside the first pump must wait for the second.
    steps.push_back("frame " + std::to_string(frame));
    review.Pump();
  }
  return steps;
}

TEST(StoreReviewTest, EachStepCompletesOnALaterPump) {
  test::LogCapture logs;
  BuiltInStoreReview review;
  EXPECT_EQ(RunReviewFlow(review, 3),
            (std::vector<std::string>{"frame 0", "requested", "frame 1", "launched", "frame 2"}));
  EXPECT_EQ(review.requests(), 1);
  EXPECT_EQ(review.launches(), 1);
  EXPECT_FALSE(review.pending());
}

TEST(StoreReviewTest, FailedRequestEndsWithoutALaunch) {
  BuiltInStoreReview review;
  review.SetRequestsFail(true);
  EXPECT_EQ(RunReviewFlow(review, 2), (std::vector<std::string>{"frame 0", "request failed", "frame 1"}));
  EXPECT_EQ(review.launches(), 0);
}

TEST(HapticsTest, SwitchedOffTapsAreNotFelt) {
  CountingHaptics haptics;
  haptics.LightTap();
  haptics.SetEnabled(false);
  haptics.LightTap();
  // Switching back on does not replay the tap made while off: three calls, two felt.
  haptics.SetEnabled(true);
  haptics.LightTap();
  EXPECT_EQ(haptics.taps(), 2);
}

}  // namespace
}  // namespace facet
