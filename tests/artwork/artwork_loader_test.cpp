// Which drawing the saver's picture starts from at each size, and what it gets.
#include "artwork/artwork_loader.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "core/artwork.h"
#include "core/resample.h"

namespace {

// ChooseDrawing answers null when the compiled-in artwork is to be used, so null is named "built
// in" to compare against the choice table.
std::string NameOf(const StoredDrawing* drawing) {
  return drawing ? drawing->name : "built in";
}

// Each stored name must agree with the width and height stored beside it, so a name cannot drift
// from the size the chooser reckons with.
TEST(StoredDrawings, AreTheFourSizesSmallestFirst) {
  const std::string_view expected[] = {"bild-1440x1080.png", "bild-1920x1440.png",
                                       "bild-2880x2160.png", "bild-3840x2880.png"};
  ASSERT_EQ(StoredDrawings().size(), std::size(expected));
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const StoredDrawing& drawing = StoredDrawings()[i];
    EXPECT_EQ(drawing.name, expected[i]);
    EXPECT_EQ(
        "bild-" + std::to_string(drawing.width) + "x" + std::to_string(drawing.height) + ".png",
        drawing.name);
  }
}

TEST(StoredDrawings, EachDecodesToItsSize) {
  for (const StoredDrawing& drawing : StoredDrawings()) {
    const PixelBuffer pixels = DecodeDrawing(drawing);
    EXPECT_EQ(pixels.GetSize(), (Size{drawing.width, drawing.height})) << drawing.name;
  }
}

// A chooser case: the requested size and the name NameOf should give for it.
struct Choice {
  Size size;
  const char* drawing;
};
// Lets gtest print a failing case as "1441x1080 from bild-1920x1440.png" instead of raw bytes.
void PrintTo(const Choice& c, std::ostream* os) {
  *os << c.size.width << "x" << c.size.height << " from " << c.drawing;
}

// Up to 800 x 600 the compiled-in artwork; above, the smallest drawing as wide and as high
// as asked, else the largest.
const Choice kChoices[] = {
    {{800, 600}, "built in"},
    {{640, 480}, "built in"},
    {{800, 450}, "built in"},
    {{0, 0}, "built in"},
    {{801, 600}, "bild-1440x1080.png"},
    {{800, 601}, "bild-1440x1080.png"},
    {{1280, 960}, "bild-1440x1080.png"},
    {{1440, 1080}, "bild-1440x1080.png"},
    {{1441, 1080}, "bild-1920x1440.png"},
    {{1440, 1081}, "bild-1920x1440.png"},
    {{2560, 1920}, "bild-2880x2160.png"},
    {{2880, 2160}, "bild-2880x2160.png"},
    {{2880, 1620}, "bild-2880x2160.png"},
    {{3840, 2880}, "bild-3840x2880.png"},
    {{5000, 3750}, "bild-3840x2880.png"},
};

class ArtworkChoice : public testing::TestWithParam<Choice> {};

// A drawing covers a size when it is at least as wide and as high: 1441x1080 is one pixel too wide
// for 1440x1080 and gets 1920x1440, and 2880x1620 gets 2880x2160 despite its other shape.
TEST_P(ArtworkChoice, StartsFromTheSmallestDrawingThatCoversTheSize) {
  EXPECT_EQ(NameOf(ChooseDrawing(StoredDrawings(), GetParam().size)), GetParam().drawing);
}

INSTANTIATE_TEST_SUITE_P(ArtworkLoader, ArtworkChoice, testing::ValuesIn(kChoices));

// Even 1x1 gives the whole 800x600 built-in, not a scaled copy, so every size up to 800x600 must
// compare equal to it.
TEST(ArtworkLoader, UpTo800x600GivesTheBuiltinArtworkItself) {
  const PixelBuffer builtin = BuiltinArtwork({800, 600});
  ASSERT_EQ(builtin.GetSize(), (Size{800, 600}));
  for (const Size size : {Size{800, 600}, Size{640, 480}, Size{1, 1}, Size{800, 450}}) {
    EXPECT_EQ(LoadArtworkFor(size), builtin) << size.width << "x" << size.height;
  }
}

// 1366x768 is wider than 800, so it takes bild-1440x1080.png and must come out resampled to
// 1366x768, a different shape from the drawing.
TEST(ArtworkLoader, LargerIsTheChosenDrawingBroughtToExactlyTheSize) {
  for (const Size size : {Size{1440, 1080}, Size{1280, 960}, Size{2880, 2160}, Size{2560, 1920},
                          Size{5000, 3750}, Size{1366, 768}}) {
    const StoredDrawing* drawing = ChooseDrawing(StoredDrawings(), size);
    ASSERT_NE(drawing, nullptr);
    const PixelBuffer source = DecodeDrawing(*drawing);
    ASSERT_FALSE(source.IsNull()) << drawing->name;
    const PixelBuffer loaded = LoadArtworkFor(size);
    ASSERT_EQ(loaded.GetSize(), size);
    // At a drawing's own size, its pixels untouched.
    if (size == source.GetSize()) {
      EXPECT_TRUE(loaded == source) << drawing->name;
    } else {
      EXPECT_TRUE(loaded == Resample(source, size)) << size.width << "x" << size.height;
    }
  }
}

// A drawing that cannot be used costs the picture its detail, never the picture: the
// compiled-in artwork takes its place, and the reason is told once however often it fails.
TEST(ArtworkLoader, ADrawingThatDoesNotDecodeGivesTheBuiltinArtwork) {
  const StoredDrawing& good = StoredDrawings().front();
  const char garbage[] = "not a PNG at all";
  // Four ways a drawing fails: half its bytes, bytes that are no PNG, a stated width eight pixels
  // off the decoded one, and no bytes. Each must decode to a null buffer.
  const StoredDrawing broken[] = {
      {good.width, good.height, "cut short", good.bytes / 2, good.png},
      {good.width, good.height, "garbage", sizeof garbage - 1, garbage},
      {good.width + 8, good.height, "of another size", good.bytes, good.png},
      {good.width, good.height, "empty", 0, good.png},
  };
  const PixelBuffer builtin = BuiltinArtwork({800, 600});
  // Standard error is captured across all four failures so the lines they print can be counted.
  testing::internal::CaptureStderr();
  for (const StoredDrawing& drawing : broken) {
    EXPECT_TRUE(DecodeDrawing(drawing).IsNull()) << drawing.name;
    EXPECT_EQ(LoadArtworkFrom({&drawing, 1}, {1280, 960}), builtin) << drawing.name;
  }
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string line = "dualclock: the artwork's drawing cut short cannot be decoded";
  // The message must start at offset 0 and name the first failure, "cut short". Its only newline
  // at the very end means one line was printed for all four failures.
  EXPECT_EQ(said.find(line), 0u) << said;
  EXPECT_EQ(said.find('\n'), said.size() - 1) << said;
}

}  // namespace
