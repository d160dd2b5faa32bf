// How a tick's changed pixels are cut into PutImage requests: few, within the server's
// limit, every changed pixel sent.
#include "x11/x11_requests.h"

#include <gtest/gtest.h>

#include <QPolygon>
#include <QRegion>
#include <cstdint>
#include <vector>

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

std::int64_t Area(const QRect& r) {
  return static_cast<std::int64_t>(r.width()) * r.height();
}

std::vector<QRect> RectsOf(const QRegion& region) {
  return {region.begin(), region.end()};
}

struct CoalesceCase {
  const char* name;
  std::vector<QRect> rects;
  std::int64_t cost;
  std::size_t requests;  // for the slanted bars, at most
};

TEST(CoalesceRects, FewerRequestsEveryPixelCoveredWasteBounded) {
  // Where a second hand was and is: two thin slanted bars, as the scaler reports them in
  // bands of one or two rows.
  const QRegion hands = QRegion(QPolygon({{400, 100}, {404, 100}, {604, 300}, {600, 300}})) +
                        QRegion(QPolygon({{400, 100}, {404, 100}, {204, 300}, {200, 300}}));
  const CoalesceCase cases[] = {
      {"nothing", {}, kRequestCostPixels, 0},
      {"one rectangle", {{10, 10, 50, 50}}, kRequestCostPixels, 1},
      {"far apart: two requests", {{0, 0, 10, 10}, {500, 500, 10, 10}}, kRequestCostPixels, 2},
      {"side by side: one", {{0, 0, 10, 10}, {10, 0, 10, 10}}, 0, 1},
      {"mostly overlapping: one", {{0, 0, 20, 20}, {2, 2, 20, 20}}, 0, 1},
      {"an L not worth filling: three", RectsOf(QRegion(0, 0, 20, 20) + QRegion(10, 10, 20, 20)),
       99, 3},
      {"the same L where filling pays: one",
       RectsOf(QRegion(0, 0, 20, 20) + QRegion(10, 10, 20, 20)), 100, 1},
      {"two slanted bars", RectsOf(hands), kRequestCostPixels, 40},
  };
  for (const CoalesceCase& c : cases) {
    const std::vector<QRect>& rects = c.rects;
    const std::vector<QRect> out = CoalesceRects(rects, c.cost);
    QRegion region;
    for (const QRect& r : rects) region += r;
    if (rects.size() > 100) {
      EXPECT_LE(out.size(), c.requests) << c.name << ": from " << rects.size();
    } else {
      EXPECT_EQ(out.size(), c.requests) << c.name;
    }
    QRegion covered;
    std::int64_t sent = 0;
    for (const QRect& r : out) {
      covered += r;
      sent += Area(r);
    }
    EXPECT_TRUE((region - covered).isEmpty()) << c.name;
    std::int64_t needed = 0;
    for (const QRect& r : rects) needed += Area(r);
    const auto saved = static_cast<std::int64_t>(rects.size() - out.size());
    EXPECT_LE(sent, needed + saved * c.cost) << c.name;
  }
}

TEST(CoalesceRects, TwoSlantedBarsGoInAFewRequests) {
  const QRegion hands = QRegion(QPolygon({{400, 100}, {404, 100}, {604, 300}, {600, 300}})) +
                        QRegion(QPolygon({{400, 100}, {404, 100}, {204, 300}, {200, 300}}));
  const std::vector<QRect> rects(hands.begin(), hands.end());
  ASSERT_GT(rects.size(), 150u);  // the fixture is what it claims to be
  EXPECT_LT(CoalesceRects(rects).size(), rects.size() / 8);
}

}  // namespace
