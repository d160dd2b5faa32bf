// How a tick's changed pixels are cut into PutImage requests within the server's limit.
#include "x11/x11_requests.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(RowsPerRequest, FillsARequestForTheRectanglesOwnWidth) {
  constexpr std::uint32_t kPlain = 65535u * 4;  // without BIG-REQUESTS
  constexpr std::uint32_t kBig = 4194303u * 4;  // with it
  const struct {
    int width;
    std::uint32_t maxRequestBytes;
    int rows;
  } cases[] = {
      {100, kPlain, 163},  // narrow: not held to what the screen's width would allow
      {3840, kPlain, 4},  {3840, kBig, 4},     // the strip buffer stays bounded all the same
      {100, 16028, 40},                        // a server that takes less than the buffer holds
      {1, kBig, 16384},   {70000, kPlain, 1},  // wider than a request: one row, as before
      {100, 16, 1},                            // a limit smaller than the header
      {0, kPlain, 16384},
  };
  for (const auto& c : cases) {
    const int rows = RowsPerRequest(c.width, c.maxRequestBytes);
    EXPECT_EQ(rows, c.rows) << c.width << " wide, " << c.maxRequestBytes;
    if (c.width > 0 && c.rows > 1) {
      EXPECT_LE(static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(c.width) * 4 +
                    kPutImageHeaderBytes,
                c.maxRequestBytes);
    }
  }
}

}  // namespace

// The server may read a part of the segment until it has answered a fence sent after the
// last put from it: the ring must never hand that part out again before.
class SegmentRingTest : public ::testing::Test {
 protected:
  static constexpr std::uint32_t kBytes = 64 * 1024;
  SegmentRing ring_{kBytes};
  std::uint32_t sequence_ = 100;

  std::int64_t Put(std::uint32_t bytes) {
    const std::int64_t offset = ring_.Reserve(bytes);
    if (offset >= 0) ring_.Sent(++sequence_);
    return offset;
  }
  void Fence() { ring_.FenceSent(++sequence_); }
};

TEST_F(SegmentRingTest, HandsOutNothingTheServerMayStillRead) {
  EXPECT_EQ(Put(16 * 1024), 0);
  EXPECT_FALSE(ring_.WantsFence());
  EXPECT_EQ(Put(16 * 1024), 16 * 1024);
  ASSERT_TRUE(ring_.WantsFence());  // half of it waits for one
  Fence();
  EXPECT_FALSE(ring_.WantsFence());
  EXPECT_EQ(Put(16 * 1024), 32 * 1024);
  EXPECT_EQ(Put(16 * 1024), 48 * 1024);
  // Full, and the fence not answered: a stopped server is never overtaken.
  EXPECT_EQ(Put(64), -1);
  EXPECT_EQ(Put(64), -1);
  ring_.FenceAnswered();
  // What came before the fence is free; the puts after it are not.
  EXPECT_EQ(Put(32 * 1024), 0);
  EXPECT_EQ(Put(64), -1);
}

TEST_F(SegmentRingTest, WrapsOnlyIntoFreedSpace) {
  ASSERT_EQ(Put(40 * 1024), 0);
  Fence();
  ASSERT_EQ(Put(8 * 1024), 40 * 1024);
  ring_.FenceAnswered();
  // Not at the end (16 KB are left there) but at the start, up to the put in flight.
  EXPECT_EQ(Put(20 * 1024), 0);
  EXPECT_EQ(Put(20 * 1024), 20 * 1024);
  EXPECT_EQ(Put(64), -1);  // would overlap the put at 40 KB
}

TEST_F(SegmentRingTest, AStarvedRingAsksForAFenceOnlyWhenNoneIsOnTheWay) {
  ASSERT_EQ(Put(60 * 1024), 0);
  ASSERT_EQ(Put(8 * 1024), -1);
  EXPECT_TRUE(ring_.WantsFence(true));
  Fence();
  EXPECT_FALSE(ring_.WantsFence(true));
  EXPECT_EQ(Put(8 * 1024), -1);
  ring_.FenceAnswered();
  EXPECT_EQ(Put(8 * 1024), 0);
  SegmentRing empty(kBytes);
  EXPECT_FALSE(empty.WantsFence(true));  // nothing to fence
  EXPECT_EQ(empty.Reserve(kBytes + 64), -1);
  EXPECT_EQ(empty.Reserve(0), -1);
}

TEST_F(SegmentRingTest, SequenceNumbersWrapAround) {
  sequence_ = 0xFFFFFFF0u;
  ASSERT_EQ(Put(40 * 1024), 0);
  sequence_ = 0xFFFFFFFFu;
  Fence();  // the fence's number wraps to 0: still after the put
  ring_.FenceAnswered();
  EXPECT_EQ(Put(60 * 1024), 0);
}
