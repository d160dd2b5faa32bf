// The scaler both presentations share: a part scaled on its own matches the whole, and
// only what changed is reported.
#include "core/picture_scaler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tests/core/render_fixture.h"

namespace {

Region Changed(PictureScaler& scaler, const Region& pictureRegion) {
  return scaler.ChangedTargetRegion(pictureRegion);
}

PixelBuffer ScaleWhole(PictureScaler& scaler) {
  PixelBuffer out(scaler.TargetSize().width, scaler.TargetSize().height);
  scaler.Scale(out.Bounds(), out.Data(), out.Stride() * sizeof(Pixel));
  return out;
}

TEST(PictureScaler, APartScaledAloneMatchesTheWhole) {
  const PixelBuffer picture = PatternPicture();
  for (const Size target :
       {Size{800, 600}, Size{1440, 1080}, Size{1150, 862}, Size{640, 480}, Size{3200, 2400}}) {
    PictureScaler scaler;
    scaler.SetPicture(&picture);
    scaler.SetTargetSize(target);
    const PixelBuffer whole = ScaleWhole(scaler);
    for (const Rect part : {Rect{0, 0, 1, 1}, Rect{101, 37, 333, 91},
                            Rect{target.width - 7, target.height - 5, 7, 5}}) {
      std::vector<std::uint32_t> pixels(static_cast<std::size_t>(part.width * part.height));
      scaler.Scale(part, pixels.data(), static_cast<std::size_t>(part.width) * 4);
      for (int y = 0; y < part.height; ++y) {
        for (int x = 0; x < part.width; ++x) {
          ASSERT_EQ(pixels[static_cast<std::size_t>(y * part.width + x)],
                    whole.At(part.left + x, part.top + y))
              << target.width << "x" << target.height << " at " << part.left + x << ","
              << part.top + y;
        }
      }
    }
  }
}

// Drawn at the size it is shown, the picture is shown as it is, and a changed pixel is
// reported with its block alone, not with the neighbours a filter would reach.
TEST(PictureScaler, AtItsOwnSizeShowsThePictureAsItIs) {
  PixelBuffer picture = PatternPicture();
  PictureScaler scaler;
  scaler.SetPicture(&picture);
  scaler.SetTargetSize(picture.GetSize());
  EXPECT_TRUE(ScaleWhole(scaler) == picture);
  const Rect part{101, 37, 333, 91};
  PixelBuffer scaled(part.width, part.height);
  scaler.Scale(part, scaled.Data(), scaled.Stride() * sizeof(Pixel));
  EXPECT_TRUE(scaled == picture.Copy(part));

  EXPECT_EQ(scaler.ScaledRect(Rect{7, 5, 1, 1}), (Rect{7, 5, 1, 1}));
  EXPECT_EQ(scaler.ScaledRect(Rect{-3, 590, 10, 20}), (Rect{0, 590, 7, 10}));
  const Rect face{416, 415, 145, 145};
  EXPECT_EQ(Changed(scaler, face), Region(face));
  EXPECT_TRUE(Changed(scaler, face).IsEmpty());
  picture.At(500, 500) = 0xFFFF0000;
  EXPECT_EQ(Changed(scaler, face), Region(Rect{496, 495, 8, 8}));
}

TEST(PictureScaler, ReportsOnlyTheTargetPixelsOfWhatChanged) {
  PixelBuffer picture = PatternPicture();
  PictureScaler scaler;
  scaler.SetPicture(&picture);
  scaler.SetTargetSize({1600, 1200});
  const Rect face{416, 415, 145, 145};

  // Reported the first time: shown whole, doubled.
  EXPECT_EQ(Changed(scaler, face).BoundingRect(), scaler.ScaledRect(face));
  EXPECT_TRUE(scaler.ScaledRect(face).Contains(Rect{832, 830, 290, 290}));
  // Unchanged: nothing.
  EXPECT_TRUE(Changed(scaler, face).IsEmpty());
  EXPECT_TRUE(Changed(scaler, Region()).IsEmpty());
  // One pixel: a few target pixels around its double.
  picture.At(500, 500) = 0xFFFF0000;
  const Rect changed = Changed(scaler, face).BoundingRect();
  EXPECT_TRUE(changed.Contains(Point{1000, 1000}));
  EXPECT_LE(changed.width, 20);
  EXPECT_LE(changed.height, 20);

  // A part inside the face, as a face reports where its hands were and are: compared with
  // what was shown there, so an unchanged part is nothing and a changed one is its pixels.
  const Rect hands{480, 480, 40, 40};
  EXPECT_TRUE(Changed(scaler, hands).IsEmpty());
  picture.At(490, 490) = 0xFF00FF00;
  const Rect inside = Changed(scaler, hands).BoundingRect();
  EXPECT_TRUE(inside.Contains(Point{980, 980}));
  EXPECT_LE(inside.width, 20);
  // The copy was brought up to date through the part: the face as a whole is unchanged.
  EXPECT_TRUE(Changed(scaler, face).IsEmpty());
}

// Whatever parts are reported, in whatever order, a pixel that changed since it was last
// shown is reported, and one that did not is not. The picture is shown at its own size.
TEST(PictureScaler, ReportsEveryChangeWhicheverPartsWereReportedBefore) {
  struct Step {
    enum { Keep, Change, Revert } pixel;  // what happens to the probed pixel first
    Rect report;
    bool reported;  // whether the probed pixel is among the changes
  };
  const Point probe{7, 5};
  const struct {
    const char* name;
    std::vector<Step> steps;
  } cases[] = {
      {"AgainUnchanged", {{Step::Keep, {0, 0, 10, 10}, true}, {Step::Keep, {0, 0, 10, 10}, false}}},
      {"InsideTheStoredPart",
       {{Step::Keep, {0, 0, 10, 10}, true},
        {Step::Change, {6, 4, 2, 2}, true},
        {Step::Keep, {0, 0, 10, 10}, false},
        {Step::Revert, {0, 0, 10, 10}, true}}},
      {"OverlappingTheStoredPart",
       {{Step::Keep, {0, 0, 10, 10}, true},
        {Step::Change, {5, 0, 10, 10}, true},
        {Step::Revert, {6, 4, 2, 2}, true},
        {Step::Keep, {0, 0, 10, 10}, false}}},
      {"InsideOneOfTwoOverlappingParts",
       {{Step::Keep, {0, 0, 10, 10}, true},
        {Step::Keep, {5, 0, 10, 10}, true},
        {Step::Change, {6, 4, 2, 2}, true},
        {Step::Revert, {7, 5, 8, 1}, true},
        {Step::Keep, {5, 0, 10, 10}, false},
        {Step::Keep, {0, 0, 10, 10}, false}}},
      {"StoredPartInsideANewOne",
       {{Step::Keep, {6, 4, 2, 2}, true},
        {Step::Change, {0, 0, 10, 10}, true},
        {Step::Revert, {6, 4, 2, 2}, true}}},
  };
  for (const auto& c : cases) {
    PixelBuffer picture = PatternPicture();
    const Pixel original = picture.At(probe.x, probe.y);
    PictureScaler scaler;
    scaler.SetPicture(&picture);
    scaler.SetTargetSize(picture.GetSize());
    const Rect probed = scaler.ScaledRect(Rect{probe.x, probe.y, 1, 1});
    int n = 0;
    for (const Step& step : c.steps) {
      if (step.pixel == Step::Change) picture.At(probe.x, probe.y) = 0xFFFF0000;
      if (step.pixel == Step::Revert) picture.At(probe.x, probe.y) = original;
      const PixelSet changed(Changed(scaler, step.report));
      EXPECT_EQ(changed.Intersects(probed), step.reported) << c.name << ", step " << n;
      if (!step.reported) {
        EXPECT_TRUE(changed.IsEmpty()) << c.name << ", step " << n;
      }
      ++n;
    }
  }
}

}  // namespace
