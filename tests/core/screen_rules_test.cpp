// The rules every presentation applies to the screen it is given: where the clock goes and
// what is covered black, what counts as the pointer moving, how changed pixels are sent.
#include "core/screen_rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace {

// Every pixel of some rectangles, counted one by one: the oracle the rules are held to.
class PixelCount {
 public:
  // Room for every pixel of `all`.
  explicit PixelCount(const std::vector<Rect>& all) {
    // Grows one bounding box over every rectangle that has pixels, skipping empty ones so they
    // neither start nor widen it. Example: {0,0,10,10} then {20,5,5,5} gives left 0, top 0, width
    // 25, height 10.
    for (const Rect& r : all) {
      if (r.width <= 0 || r.height <= 0) continue;
      // A width of zero means no rectangle has been taken yet, so the first non-empty one becomes
      // the box as it stands.
      if (width_ == 0) {
        left_ = r.left, top_ = r.top, width_ = r.width, height_ = r.height;
        continue;
      }
      // The far edges are worked out before left_ and top_ move, because they need the old values.
      const int right = std::max(left_ + width_, r.left + r.width);
      const int bottom = std::max(top_ + height_, r.top + r.height);
      left_ = std::min(left_, r.left);
      top_ = std::min(top_, r.top);
      width_ = right - left_;
      height_ = bottom - top_;
    }
    // One zero counter per pixel of the box. With no non-empty rectangle the box is 0 by 0 and the
    // vector is empty.
    counts_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0);
  }

  // Counts each pixel once per rectangle that covers it. The rectangle must lie inside the box
  // built by the constructor, or Index points past counts_. An empty rectangle runs no iterations.
  void Add(const Rect& r) {
    for (int y = r.top; y < r.top + r.height; ++y) {
      for (int x = r.left; x < r.left + r.width; ++x) ++counts_[Index(x, y)];
    }
  }
  void Add(const std::vector<Rect>& rects) {
    for (const Rect& r : rects) Add(r);
  }
  // A count above one means two added rectangles share that pixel.
  bool AnyTwice() const {
    return std::any_of(counts_.begin(), counts_.end(), [](std::uint8_t n) { return n > 1; });
  }
  // Pixels covered here and not in `other`, where both were made for the same rectangles.
  std::int64_t MissingFrom(const PixelCount& other) const {
    // Index i must be the same pixel in both counts, so both have to be built from the same
    // rectangle list. The tests build them from one `all` vector.
    std::int64_t missing = 0;
    for (std::size_t i = 0; i < counts_.size(); ++i)
      missing += counts_[i] > 0 && other.counts_[i] == 0;
    return missing;
  }
  // Compares which pixels are covered at all, not how often, so a pixel covered twice on one side
  // still matches.
  bool SamePixels(const PixelCount& other) const {
    return MissingFrom(other) == 0 && other.MissingFrom(*this) == 0;
  }

 private:
  // Row-major offset from the box's top-left corner. Example: a box with left -1920, top 0 and
  // width 3840 puts pixel (0,5) at 5*3840+1920.
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y - top_) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x - left_);
  }

  int left_ = 0, top_ = 0, width_ = 0, height_ = 0;
  std::vector<std::uint8_t> counts_;
};

// `a` is taken by value, so the caller's vector stays as it was.
std::vector<Rect> Joined(std::vector<Rect> a, const std::vector<Rect>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Widens to 64 bits before multiplying, so large rectangles summed over many requests cannot
// overflow int.
std::int64_t Area(const Rect& r) {
  return static_cast<std::int64_t>(r.width) * r.height;
}

// Each case pins the clock rectangle exactly. It then checks that the black windows overlap
// neither each other nor the clock, and that together with the clock they cover exactly the pixels
// the case expects.
TEST(ChooseMonitors, TheClockGoesOnThePrimaryAndEveryOtherPixelIsCoveredBlack) {
  const struct {
    const char* name;
    std::vector<MonitorInfo> monitors;
    Rect clock;
    std::vector<Rect> black;  // none overlapping another
    // Cases that give no screen size use 3840 x 1200.
    Size screen = {3840, 1200};
  } cases[] = {
      {"no monitors: the whole screen", {}, {0, 0, 3840, 1200}, {}},
      {"one covering the screen", {{{0, 0, 3840, 1200}, true}}, {0, 0, 3840, 1200}, {}},
      {"one, the screen wider",
       {{{0, 0, 1920, 1200}, true}},
       {0, 0, 1920, 1200},
       {{1920, 0, 1920, 1200}}},
      {"primary on the right, the left one taller",
       {{{0, 0, 1920, 1200}, false}, {{1920, 0, 1920, 1080}, true}},
       {1920, 0, 1920, 1080},
       {{0, 0, 1920, 1200}, {1920, 1080, 1920, 120}}},
      {"no primary: the one at the origin",
       {{{1920, 0, 1920, 1200}, false}, {{0, 0, 1920, 1200}, false}},
       {0, 0, 1920, 1200},
       {{1920, 0, 1920, 1200}}},
      {"no primary and none at the origin: the first",
       {{{100, 0, 800, 600}, false}, {{900, 0, 800, 600}, false}},
       {100, 0, 800, 600},
       {{0, 0, 100, 1200}, {900, 0, 2940, 1200}, {100, 600, 800, 600}}},
      {"a clone of the primary",
       {{{0, 0, 1920, 1200}, true}, {{0, 0, 1920, 1200}, false}, {{1920, 0, 1920, 1200}, false}},
       {0, 0, 1920, 1200},
       {{1920, 0, 1920, 1200}}},
      {"others overlapping each other",
       {{{0, 0, 1920, 1200}, true}, {{1920, 0, 1000, 800}, false}, {{2400, 0, 1440, 900}, false}},
       {0, 0, 1920, 1200},
       {{1920, 0, 1920, 1200}}},
      {"one screen split in two, its own monitor still listed",
       {{{0, 0, 3840, 1200}, false}, {{0, 0, 1920, 1200}, true}, {{1920, 0, 1920, 1200}, false}},
       {0, 0, 1920, 1200},
       {{1920, 0, 1920, 1200}}},
      {"split in two, no primary",
       {{{0, 0, 3840, 1200}, false}, {{0, 0, 1920, 1200}, false}, {{1920, 0, 1920, 1200}, false}},
       {0, 0, 1920, 1200},
       {{1920, 0, 1920, 1200}}},
      {"empty monitors are ignored",
       {{{0, 0, 0, 0}, true}, {{0, 0, 1920, 1200}, false}},
       {0, 0, 1920, 1200},
       {{1920, 0, 1920, 1200}}},
      // The primary half gone, the output's own monitor is back around the other half.
      {"the output's own monitor around the one left",
       {{{0, 0, 1920, 1080}, true}, {{960, 0, 960, 1080}, false}},
       {960, 0, 960, 1080},
       {{0, 0, 960, 1080}},
       {1920, 1080}},
      {"another overlapping the clock's monitor",
       {{{0, 0, 1920, 1080}, true}, {{960, 0, 1920, 1080}, false}},
       {0, 0, 1920, 1080},
       {{1920, 0, 960, 1080}},
       {2880, 1080}},
      {"a monitor beyond the screen is covered too",
       {{{0, 0, 1920, 1080}, true}, {{1920, 0, 1920, 1080}, false}},
       {0, 0, 1920, 1080},
       {{1920, 0, 1920, 1080}},
       {1920, 1080}},
      // Windows puts the primary at the origin and the others where they stand beside it.
      {"a monitor left of the primary, the screen the primary's size",
       {{{-1920, 120, 1920, 1080}, false}, {{0, 0, 1920, 1200}, true}},
       {0, 0, 1920, 1200},
       {{-1920, 120, 1920, 1080}},
       {1920, 1200}},
  };
  for (const auto& c : cases) {
    const MonitorChoice choice = ChooseMonitors(c.monitors, c.screen);
    EXPECT_EQ(choice.clock, c.clock) << c.name;
    // The boxes span both the chosen and the expected rectangles, so every Add lands inside them
    // and both counts index the same pixels.
    const std::vector<Rect> all = Joined(Joined(choice.others, c.black), {choice.clock, c.clock});
    PixelCount black(all);
    black.Add(choice.others);
    // The black windows are added alone first, so an overlap between two of them is reported apart
    // from black laid over the clock.
    EXPECT_FALSE(black.AnyTwice()) << c.name << ": two black windows overlap";
    black.Add(choice.clock);
    EXPECT_FALSE(black.AnyTwice()) << c.name << ": black over the clock";
    PixelCount expected(all);
    expected.Add(c.black);
    expected.Add(c.clock);
    ASSERT_FALSE(expected.AnyTwice()) << c.name << ": the case's own black overlaps";
    EXPECT_TRUE(black.SamePixels(expected)) << c.name;
  }
}

// The first sighting only records the place. A repeat at the same place counts as no move, and
// `last` always ends holding the latest place.
TEST(PointerMoved, OnlyADifferentPlaceCounts) {
  std::optional<Point> last;
  EXPECT_FALSE(PointerMoved(&last, {10, 10})) << "nothing seen before";
  EXPECT_FALSE(PointerMoved(&last, {10, 10})) << "the system's own motion at the same place";
  EXPECT_TRUE(PointerMoved(&last, {11, 10}));
  EXPECT_TRUE(PointerMoved(&last, {11, 9}));
  EXPECT_FALSE(PointerMoved(&last, {11, 9}));
  EXPECT_EQ(last, (Point{11, 9}));
}

// What one more request costs the X11 saver, in pixels.
constexpr std::int64_t kRequestCost = 256;

// Where a second hand was and is: two thin slanted bars, as the scaler reports them, row
// by row, none overlapping.
std::vector<Rect> SlantedBars() {
  // Each bar is 200 rows of a 4-pixel run shifted one pixel per row, so the Region needs about one
  // rectangle per row. The two bars overlap near the top, where d is small.
  Region bars;
  for (int d = 0; d < 200; ++d) {
    bars += Rect{400 + d, 100 + d, 4, 1};
    bars += Rect{400 - d, 100 + d, 4, 1};
  }
  return bars.Rects();
}

// Small inputs must give exactly the expected number of requests, and the slanted bars at most
// that many. Every input pixel must be sent, and the extra pixels sent are bounded by the cost of
// the requests saved.
TEST(CoalesceRects, FewerRequestsEveryPixelCoveredWasteBounded) {
  // An L: two squares overlapping at a corner, cut into pieces that do not overlap.
  const std::vector<Rect> ell = {{0, 0, 20, 20}, {20, 10, 10, 10}, {10, 20, 20, 10}};
  const std::vector<Rect> bars = SlantedBars();
  ASSERT_GT(bars.size(), 150u) << "the fixture is what it claims to be";
  const struct {
    const char* name;
    std::vector<Rect> rects;
    std::int64_t cost;
    std::size_t requests;  // for the slanted bars, at most
  } cases[] = {
      {"nothing", {}, kRequestCost, 0},
      {"empty rectangles are no request", {{5, 5, 0, 10}, {5, 5, 10, 0}}, kRequestCost, 0},
      {"one rectangle", {{10, 10, 50, 50}}, kRequestCost, 1},
      {"far apart: two requests", {{0, 0, 10, 10}, {500, 500, 10, 10}}, kRequestCost, 2},
      {"side by side: one", {{0, 0, 10, 10}, {10, 0, 10, 10}}, 0, 1},
      {"mostly overlapping: one", {{0, 0, 20, 20}, {2, 2, 20, 20}}, 0, 1},
      {"an L not worth filling: three", ell, 99, 3},
      {"the same L where filling pays: one", ell, 100, 1},
      {"two slanted bars", bars, kRequestCost, 40},
  };
  // The L's pieces hold 400+100+200 = 700 pixels and its box holds 900. One request instead of
  // three saves 2 and adds 200 pixels, so filling pays only when 2 * cost >= 200: at cost 100, not
  // at 99.
  for (const auto& c : cases) {
    const std::vector<Rect> out = CoalesceRects(c.rects, c.cost);
    // Only the bars case has more than 100 inputs, and its request count is held to an upper bound
    // rather than an exact value.
    if (c.rects.size() > 100) {
      EXPECT_LE(out.size(), c.requests) << c.name << ": from " << c.rects.size();
    } else {
      EXPECT_EQ(out.size(), c.requests) << c.name;
    }
    const std::vector<Rect> all = Joined(c.rects, out);
    PixelCount needed(all), covered(all);
    needed.Add(c.rects);
    covered.Add(out);
    EXPECT_EQ(needed.MissingFrom(covered), 0) << c.name << ": changed pixels not sent";
    std::int64_t sent = 0, asked = 0;
    for (const Rect& r : out) sent += Area(r);
    for (const Rect& r : c.rects) asked += Area(r);
    const auto saved = static_cast<std::int64_t>(c.rects.size() - out.size());
    // Example: two 10 x 10 squares side by side at cost 0 give sent 200, asked 200 and saved 1, so
    // the merged request may add no pixels.
    EXPECT_LE(sent, asked + saved * c.cost) << c.name;
  }
}

}  // namespace
