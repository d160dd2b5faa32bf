#include "wayland/wayland_damage.h"

#include <gtest/gtest.h>

namespace {

constexpr Size kSurface{1920, 1080};
const Rect kWhole{0, 0, 1920, 1080};
const Rect kHand{900, 400, 20, 120};
const Rect kNextHand{920, 400, 30, 110};

using Busy = std::array<bool, BufferDamage::kBuffers>;

// A surface shown whole once, from buffer 0, which the compositor then holds.
BufferDamage ShownOnce() {
  BufferDamage damage;
  damage.Reset(kSurface);
  Region shown;
  EXPECT_EQ(damage.Take(0, &shown), Region(kWhole));
  EXPECT_EQ(shown, Region(kWhole));
  return damage;
}

TEST(BufferDamage, ANewSurfaceIsDrawnAndDamagedWhole) {
  BufferDamage damage;
  damage.Reset(kSurface);
  EXPECT_TRUE(damage.Pending());
  Region shown;
  EXPECT_EQ(damage.Take(1, &shown), Region(kWhole));
  EXPECT_EQ(shown, Region(kWhole));
  EXPECT_FALSE(damage.Pending());
}

// The second buffer, busy while the first took a change, gets that change too when it is
// drawn next; the compositor is told only of what changed since the last commit.
TEST(BufferDamage, TheBufferHeldMeanwhileCatchesUpWithWhatItMissed) {
  BufferDamage damage = ShownOnce();
  damage.Changed(kHand);
  ASSERT_EQ(damage.Choose(Busy{true, false}), 1u);
  Region shown;
  // Buffer 1 was never drawn: it lacks everything, but only the hand changed on the screen.
  EXPECT_EQ(damage.Take(1, &shown), Region(kWhole));
  EXPECT_EQ(shown, Region(kHand));

  damage.Changed(kNextHand);
  ASSERT_EQ(damage.Choose(Busy{false, true}), 0u);
  EXPECT_EQ(damage.Take(0, &shown), Region(kHand) + kNextHand);
  EXPECT_EQ(shown, Region(kNextHand));
  EXPECT_FALSE(damage.Pending());
}

// Of what a buffer lacks, the other one holds what changed before the last commit: that
// is copied, and only the newest change is scaled again.
TEST(BufferDamage, TheOtherBufferHoldsAllButTheNewestChange) {
  BufferDamage damage = ShownOnce();
  damage.Changed(kHand);
  Region shown;
  const Region first = damage.Take(1, &shown);
  EXPECT_EQ(damage.HeldBy(0, first), Region(kWhole) - kHand);

  damage.Changed(kNextHand);
  const Region second = damage.Take(0, &shown);
  EXPECT_EQ(damage.HeldBy(1, second), Region(kHand) - kNextHand);
  // Buffer 1 has never been drawn since a new size: it holds nothing.
  damage.Reset(kSurface);
  damage.Take(0, &shown);
  damage.Changed(kHand);
  EXPECT_TRUE(damage.HeldBy(1, damage.Take(0, &shown)).IsEmpty());
}

// Changes while the compositor has not shown the last picture add up to one commit.
TEST(BufferDamage, ChangesWaitingForTheCompositorAreShownTogether) {
  BufferDamage damage = ShownOnce();
  damage.Changed(kHand);
  damage.Changed(kNextHand);
  Region shown;
  const Region drawn = damage.Take(0, &shown);
  EXPECT_EQ(drawn, Region(kHand) + kNextHand);
  EXPECT_EQ(shown, Region(kHand) + kNextHand);
}

TEST(BufferDamage, NothingChangedNothingPending) {
  BufferDamage damage = ShownOnce();
  damage.Changed(Region());
  EXPECT_FALSE(damage.Pending());
}

// A change reported beyond the surface (a picture placed partly off it) stays within it.
TEST(BufferDamage, ChangesAreClippedToTheSurface) {
  BufferDamage damage = ShownOnce();
  damage.Changed(Rect{1900, 1060, 100, 100});
  Region shown;
  EXPECT_EQ(damage.Take(0, &shown), Region(Rect{1900, 1060, 20, 20}));
  EXPECT_EQ(shown, Region(Rect{1900, 1060, 20, 20}));
}

TEST(BufferDamage, ChoosesAFreeBufferAndTheOneThatLacksLess) {
  BufferDamage damage = ShownOnce();  // buffer 1 lacks everything, buffer 0 nothing
  damage.Changed(kHand);
  EXPECT_EQ(damage.Choose(Busy{false, false}), 0u);
  EXPECT_EQ(damage.Choose(Busy{true, false}), 1u);
  EXPECT_EQ(damage.Choose(Busy{false, true}), 0u);
  EXPECT_EQ(damage.Choose(Busy{true, true}), std::nullopt);
}

// A new size: both buffers are made anew and lack everything, whatever they held.
TEST(BufferDamage, ResetForgetsWhatTheBuffersHeld) {
  BufferDamage damage = ShownOnce();
  damage.Changed(kHand);
  Region shown;
  damage.Take(1, &shown);
  damage.Reset({800, 600});
  EXPECT_EQ(damage.Take(0, &shown), Region(Rect{0, 0, 800, 600}));
  EXPECT_EQ(shown, Region(Rect{0, 0, 800, 600}));
  EXPECT_EQ(damage.Take(1, &shown), Region(Rect{0, 0, 800, 600}));
  EXPECT_TRUE(shown.IsEmpty());
}

}  // namespace
