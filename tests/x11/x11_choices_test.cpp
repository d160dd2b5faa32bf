// What the X11 presentation makes of the server's pixels, key states and errors.
#include "x11/x11_choices.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

namespace {

// Only depth 32 with red, green and blue masks 0xFF0000, 0xFF00 and 0xFF is drawn: with the
// byte-order flag equal to the native little-endian test it is Direct, with it flipped
// ByteSwapped; 16 and 24 bits, or red and blue masks swapped, are Unsupported.
TEST(ChoosePixelLayout, OnlyTrueColourIn32BitsIsDrawn) {
  const bool lsb = std::endian::native == std::endian::little;
  EXPECT_EQ(ChoosePixelLayout(32, 0xFF0000, 0xFF00, 0xFF, lsb), PixelLayout::Direct);
  EXPECT_EQ(ChoosePixelLayout(32, 0xFF0000, 0xFF00, 0xFF, !lsb), PixelLayout::ByteSwapped);
  EXPECT_EQ(ChoosePixelLayout(16, 0xF800, 0x7E0, 0x1F, lsb), PixelLayout::Unsupported);
  EXPECT_EQ(ChoosePixelLayout(24, 0xFF0000, 0xFF00, 0xFF, lsb), PixelLayout::Unsupported);
  EXPECT_EQ(ChoosePixelLayout(32, 0xFF, 0xFF00, 0xFF0000, lsb), PixelLayout::Unsupported);
}

// Bits 0x01, 0x04, 0x08 and 0x40 give shift, control, alt and meta; 0x02 and 0x100 are ignored.
TEST(ShiftFromState, ReadsShiftControlAltAndSuper) {
  const struct {
    std::uint16_t state;
    ShiftState shift;
  } cases[] = {
      {0, {}},
      {0x01, {.shift = true}},
      {0x02, {}},  // caps lock is no modifier
      {0x04 | 0x08, {.control = true, .alt = true}},
      {0x40 | 0x100, {.meta = true}},  // a button held too
      {0x01 | 0x04 | 0x08 | 0x40, {true, true, true, true}},
  };
  for (const auto& c : cases) EXPECT_EQ(ShiftFromState(c.state), c.shift) << c.state;
}

// Null, empty and "0" mean off; any other text means on.
TEST(DebugRequested, AnyValueButEmptyOrZero) {
  EXPECT_FALSE(DebugRequested(nullptr));
  EXPECT_FALSE(DebugRequested(""));
  EXPECT_FALSE(DebugRequested("0"));
  EXPECT_TRUE(DebugRequested("1"));
  EXPECT_TRUE(DebugRequested("yes"));
}

// The same error code and request are told once, whatever the minor code of request 12; for
// request 140 the minor code shows as 140.42, and codes 147 and 0 have no name.
TEST(XErrorLog, SaysEachKindOnce) {
  XErrorLog log;
  EXPECT_EQ(log.Note(3, 12, 0), "X error BadWindow (3) from request 12");
  EXPECT_EQ(log.Note(3, 12, 0), std::nullopt);
  EXPECT_EQ(log.Note(3, 12, 7), std::nullopt) << "the minor code of a core request is no kind";
  EXPECT_EQ(log.Note(9, 12, 0), "X error BadDrawable (9) from request 12");
  EXPECT_EQ(log.Note(3, 72, 0), "X error BadWindow (3) from request 72");
  EXPECT_EQ(log.Note(147, 140, 42), "X error 147 from request 140.42");
  EXPECT_EQ(log.Note(0, 1, 0), "X error 0 from request 1");
}

}  // namespace
