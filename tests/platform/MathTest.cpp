// Rotations are where a flipped sign or a swapped axis order hides: pin the frame down.
#include <gtest/gtest.h>

#include "platform/Math.h"

namespace facet {
namespace {

void ExpectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

TEST(MathTest, EulerTurnsAboutZThenXThenY) {
  struct Case {
    Vec3 euler;
    Vec3 in;
    Vec3 out;
  };
  const Case cases[] = {
      {{0, 90, 0}, Vec3::Forward(), Vec3::Right()},  // a quarter turn right about y
      {{90, 0, 0}, Vec3::Forward(), Vec3::Down()},   // nose down about x
      {{0, 0, 90}, Vec3::Right(), Vec3::Up()},       // roll left about z
      // z first, then x, then y: +x rolls to +y, tips forward to +z, then turns right to +x.
      {{90, 90, 90}, Vec3::Right(), Vec3::Right()},
      {{0, 90, 90}, Vec3::Right(), Vec3::Up()},
      {{90, 90, 0}, Vec3::Forward(), Vec3::Down()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.euler.x << "," << c.euler.y << "," << c.euler.z);
    ExpectNear(Quat::Euler(c.euler) * c.in, c.out);
  }
}

TEST(MathTest, EulerAnglesReadBackWhatWasSet) {
  const Vec3 angles[] = {{10, 20, 30}, {0, 350, 0}, {45, 0, 270}, {300, 120, 15}, {0, 0, 0}};
  for (Vec3 e : angles) {
    SCOPED_TRACE(testing::Message() << e.x << "," << e.y << "," << e.z);
    Vec3 back = Quat::Euler(e).EulerAngles();
    // Compare the rotations, not the numbers: several triples name one rotation.
    EXPECT_LT(Angle(Quat::Euler(back), Quat::Euler(e)), 0.01f);
    EXPECT_GE(back.y, 0);
    EXPECT_LT(back.y, 360);
  }
}

TEST(MathTest, LookRotationFacesForwardWithUpKept) {
  Quat q = Quat::LookRotation({1, 0, 1}, Vec3::Up());
  ExpectNear(q * Vec3::Forward(), Normalize(Vec3{1, 0, 1}));
  ExpectNear(q * Vec3::Up(), Vec3::Up());
  // Straight up with up as up: still a valid rotation.
  Quat up = Quat::LookRotation(Vec3::Up(), Vec3::Up());
  ExpectNear(up * Vec3::Forward(), Vec3::Up());
}

TEST(MathTest, NlerpClampsAndTakesTheShortWay) {
  Quat a = Quat::Euler(0, 350, 0);
  Quat b = Quat::Euler(0, 10, 0);
  EXPECT_LT(Angle(Nlerp(a, b, 0.5f), Quat::Identity()), 0.01f);
  EXPECT_LT(Angle(Nlerp(a, b, 2.0f), b), 0.01f);
  EXPECT_LT(Angle(Nlerp(a, b, -1.0f), a), 0.01f);
}

TEST(MathTest, DeltaAngleWrapsToTheShortSide) {
  EXPECT_FLOAT_EQ(DeltaAngle(350, 10), 20);
  EXPECT_FLOAT_EQ(DeltaAngle(10, 350), -20);
  EXPECT_FLOAT_EQ(DeltaAngle(0, 180), 180);
  EXPECT_FLOAT_EQ(DeltaAngle(0, 540), 180);
}

}  // namespace
}  // namespace facet
