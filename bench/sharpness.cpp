// How sharp the saver's caption and dial numerals are on a screenshot, against the same text
// drawn at that size with the FreeType canvas. Run by bench/sharpness.sh; prints figures.
//
//   sharpness SCREEN.ppm CAPTION OUTDIR
//
// SCREEN.ppm is a binary PPM of the whole screen (the picture laid out as the saver lays it
// out), CAPTION the caption in Windows-1252 bytes. Writes the measured boxes of the
// screenshot and the references into OUTDIR as PPM.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/canvas.h"
#include "core/layout.h"
#include "core/pixels.h"
#include "freetype/ft_canvas.h"

namespace {

// A level this far from background and from the ink colour counts as neither.
constexpr double Tolerance = 0.10;

struct Rgb {
  double r = 0, g = 0, b = 0;
};

Rgb ToRgb(Pixel p) {
  return {static_cast<double>((p >> 16) & 0xFF), static_cast<double>((p >> 8) & 0xFF),
          static_cast<double>(p & 0xFF)};
}

Pixel FromRgb(Rgb c) {
  const auto channel = [](double v) {
    return static_cast<Pixel>(std::clamp(std::lround(v), 0L, 255L));
  };
  return 0xFF000000u | (channel(c.r) << 16) | (channel(c.g) << 8) | channel(c.b);
}

TColor ToTColor(Rgb c) {
  const Pixel p = FromRgb(c);
  return ((p & 0xFF) << 16) | (p & 0xFF00) | ((p >> 16) & 0xFF);
}

// The next number of a PPM header; comments (convert writes one) run to the line's end.
bool HeaderNumber(std::istream& in, int& value) {
  while (in >> std::ws && in.peek() == '#') in.ignore(1 << 20, '\n');
  return static_cast<bool>(in >> value);
}

bool ReadPpm(const std::string& path, PixelBuffer& out) {
  std::ifstream in(path, std::ios::binary);
  char magic[2] = {};
  int width = 0, height = 0, maxValue = 0;
  if (!in.read(magic, 2) || magic[0] != 'P' || magic[1] != '6' || !HeaderNumber(in, width) ||
      !HeaderNumber(in, height) || !HeaderNumber(in, maxValue) || maxValue != 255 || width <= 0 ||
      height <= 0) {
    return false;
  }
  in.get();
  std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * height * 3);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
    return false;
  }
  out = PixelBuffer(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = &bytes[(static_cast<std::size_t>(y) * width + x) * 3];
      out.At(x, y) = 0xFF000000u | (Pixel{p[0]} << 16) | (Pixel{p[1]} << 8) | p[2];
    }
  }
  return true;
}

void WritePpm(const std::string& path, const PixelBuffer& pixels) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << pixels.Width() << ' ' << pixels.Height() << "\n255\n";
  for (int y = 0; y < pixels.Height(); ++y) {
    for (int x = 0; x < pixels.Width(); ++x) {
      const Pixel p = pixels.At(x, y);
      const std::array<char, 3> rgb = {static_cast<char>((p >> 16) & 0xFF),
                                       static_cast<char>((p >> 8) & 0xFF),
                                       static_cast<char>(p & 0xFF)};
      out.write(rgb.data(), 3);
    }
  }
}

// Per channel, the median of the box's outermost ring of pixels: what the ink lies on.
Rgb Background(const PixelBuffer& image, const Rect& box) {
  std::array<std::vector<double>, 3> channels;
  const auto add = [&](int x, int y) {
    const Rgb c = ToRgb(image.At(x, y));
    channels[0].push_back(c.r);
    channels[1].push_back(c.g);
    channels[2].push_back(c.b);
  };
  for (int x = box.left; x < box.Right(); ++x) {
    add(x, box.top);
    add(x, box.Bottom() - 1);
  }
  for (int y = box.top + 1; y < box.Bottom() - 1; ++y) {
    add(box.left, y);
    add(box.Right() - 1, y);
  }
  std::array<double, 3> median{};
  for (int i = 0; i < 3; ++i) {
    auto& v = channels[static_cast<std::size_t>(i)];
    std::nth_element(v.begin(), v.begin() + static_cast<long>(v.size() / 2), v.end());
    median[static_cast<std::size_t>(i)] = v[v.size() / 2];
  }
  return {median[0], median[1], median[2]};
}

// Where a pixel lies between background (0) and the ink's colour (1), along the line
// between the two.
double Level(Pixel p, Rgb background, Rgb ink) {
  const Rgb c = ToRgb(p);
  const double dr = ink.r - background.r, dg = ink.g - background.g, db = ink.b - background.b;
  const double span = dr * dr + dg * dg + db * db;
  if (span <= 0) return 0;
  return ((c.r - background.r) * dr + (c.g - background.g) * dg + (c.b - background.b) * db) / span;
}

struct Measure {
  Rect box;
  Rgb background;
  long ink = 0;   // level above Tolerance
  long half = 0;  // of those, level below 1 - Tolerance
  double Share() const {
    return ink > 0 ? static_cast<double>(half) / static_cast<double>(ink) : 0.0;
  }
};

// The box of the glyphs within `search` (and `within`, if given): the pixels at least half-way to
// the ink's colour (against the ring of `search` as background), widened by `pad` so that their
// edges lie inside; then the share of half-tones in it against the box's own ring.
Measure MeasureGlyphs(const PixelBuffer& image, Rect search, Rgb ink, int pad,
                      const std::function<bool(int, int)>& within = {}) {
  search = search & image.Bounds();
  Measure m;
  if (search.IsEmpty()) return m;
  const Rgb around = Background(image, search);
  Rect core;
  for (int y = search.top; y < search.Bottom(); ++y) {
    for (int x = search.left; x < search.Right(); ++x) {
      if (within && !within(x, y)) continue;
      if (Level(image.At(x, y), around, ink) >= 0.5) core = core | Rect{x, y, 1, 1};
    }
  }
  if (core.IsEmpty()) return m;
  m.box =
      Rect::FromEdges(core.left - pad, core.top - pad, core.Right() + pad, core.Bottom() + pad) &
      image.Bounds();
  m.background = Background(image, m.box);
  for (int y = m.box.top; y < m.box.Bottom(); ++y) {
    for (int x = m.box.left; x < m.box.Right(); ++x) {
      const double level = Level(image.At(x, y), m.background, ink);
      if (level <= Tolerance) continue;
      ++m.ink;
      if (level < 1 - Tolerance) ++m.half;
    }
  }
  return m;
}

constexpr int CaptionTop = 10;  // as the picture draws it
constexpr int CaptionPoints = 40;
constexpr int CaptionMargin = 16;
constexpr int SmallestCaptionPoints = 8;
const Rgb CaptionInk{255, 255, 255};
// The artwork's numerals: DejaVu Sans Bold at 17 pixels (13 points) in this colour.
const Rgb NumeralInk{228, 234, 248};
constexpr int NumeralPoints = 13;
// The minute hand: 2 pixels wide in this colour. sharpness.sh holds the clock at 10:08:30,
// which points it between the 1 and the 2; from 40 to 52 pixels out from the hub it crosses
// nothing but the plain dial.
const Rgb HandInk{255, 255, 0};
constexpr int HeldMinute = 8;
constexpr double HandFrom = 40;
constexpr double HandTo = 52;

// The points at which the picture draws this caption: 40, or smaller until it fits across.
int CaptionPointsFor(const std::string& shown) {
  PixelBuffer scratch(PictureWidth, 100);
  FtCanvas canvas(scratch);
  canvas.SetFontName("Verdana");
  canvas.SetFontStyle(FontStyle{});
  int points = CaptionPoints;
  for (; points > SmallestCaptionPoints; --points) {
    canvas.SetFontSize(points);
    const int width = canvas.TextWidth(shown);
    const TextBox text = canvas.MeasureText(shown);
    const int x = (PictureWidth - width) / 2;
    if (x + std::min(0, text.ink.left) >= CaptionMargin &&
        x + std::max(width, text.ink.Right()) <= PictureWidth - CaptionMargin) {
      break;
    }
  }
  return points;
}

void Row(const char* size, const std::string& region, const Measure& saver, const Measure& ref) {
  std::printf("%-10s %-12s %8.3f %8.3f %9ld %9ld  %dx%d+%d+%d\n", size, region.c_str(),
              saver.Share(), ref.Share(), saver.ink, ref.ink, saver.box.width, saver.box.height,
              saver.box.left, saver.box.top);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s SCREEN.ppm CAPTION OUTDIR\n", argv[0]);
    return 2;
  }
  PixelBuffer screen;
  if (!ReadPpm(argv[1], screen)) {
    std::fprintf(stderr, "sharpness: cannot read %s as a binary PPM\n", argv[1]);
    return 1;
  }
  const std::string caption = argv[2];
  const std::string out = argv[3];
  const ImageRect laid = LayoutPicture(screen.Width(), screen.Height());
  const double sx = static_cast<double>(laid.width) / PictureWidth;
  const double sy = static_cast<double>(laid.height) / PictureHeight;
  const double scale = std::min(sx, sy);
  // Picture pixels to the screen's, edges rounded outwards.
  const auto onScreen = [&](double left, double top, double right, double bottom) {
    return Rect::FromEdges(laid.left + static_cast<int>(std::floor(left * sx)),
                           laid.top + static_cast<int>(std::floor(top * sy)),
                           laid.left + static_cast<int>(std::ceil(right * sx)),
                           laid.top + static_cast<int>(std::ceil(bottom * sy)));
  };
  char size[32];
  std::snprintf(size, sizeof size, "%dx%d", screen.Width(), screen.Height());
  std::printf("%s: picture laid out %dx%d at (%d, %d), %.3f screen pixels per picture pixel\n",
              size, laid.width, laid.height, laid.left, laid.top, scale);

  std::string shown = caption;
  std::replace(shown.begin(), shown.end(), '0', '\xD8');  // the picture's slashed zero

  // The caption: its glyphs within the ellipse of sky the artwork keeps free of stars for
  // it, centred on (400, 40) with half-axes 300 and 70.
  const Rect captionSearch = onScreen(100, 0, 700, 110);
  const int captionPad = static_cast<int>(std::ceil(2 * scale)) + 1;
  const auto starless = [&](int x, int y) {
    const double dx = ((x + 0.5 - laid.left) / sx - 400) / 300;
    const double dy = ((y + 0.5 - laid.top) / sy - 40) / 70;
    return dx * dx + dy * dy < 1;
  };
  const Measure captionSaver =
      MeasureGlyphs(screen, captionSearch, CaptionInk, captionPad, starless);

  // Its reference: the same text drawn at the laid-out size, white on the sky's colour.
  const int points = CaptionPointsFor(shown);
  PixelBuffer captionRef(static_cast<int>(std::ceil(PictureWidth * scale)),
                         static_cast<int>(std::ceil(100 * scale)),
                         FromRgb(captionSaver.background));
  {
    FtCanvas canvas(captionRef);
    canvas.SetFontName("Verdana");
    canvas.SetFontStyle(FontStyle{});
    canvas.SetFontSize(points);
    canvas.SetFontScale(scale);
    canvas.SetFontColor(ToTColor(CaptionInk));
    canvas.SetBrushStyle(BrushStyle::Clear);
    const double x = std::floor((captionRef.Width() - canvas.TextWidth(shown)) / 2.0);
    canvas.TextOut(x, std::floor(CaptionTop * scale), shown);
    const FtCanvas::Face face = canvas.FontFace();
    std::printf("caption at %d points; reference: %s %s at %d pixels (scale %.3f)\n", points,
                face.family.c_str(), face.style.c_str(), face.pixels, scale);
  }
  const Measure captionRefMeasure =
      MeasureGlyphs(captionRef, captionRef.Bounds(), CaptionInk, captionPad);

  // The twelves: ink against the top edge of each face square, between the red hour mark
  // above it and the face's label below.
  std::array<Measure, FaceCount> twelveSaver;
  for (int f = 0; f < FaceCount; ++f) {
    const PictureRect& square = FaceRect[f];
    const double centre = square.left + 72.5;
    const Rect search = onScreen(centre - 18, square.top - 2, centre + 18, square.top + 20);
    twelveSaver[static_cast<std::size_t>(f)] =
        MeasureGlyphs(screen, search, NumeralInk, static_cast<int>(std::ceil(scale)) + 1);
  }
  PixelBuffer twelveRef(static_cast<int>(std::ceil(40 * scale)),
                        static_cast<int>(std::ceil(30 * scale)),
                        FromRgb(twelveSaver[LocalFace].background));
  {
    FtCanvas canvas(twelveRef);
    canvas.SetFontName("DejaVu Sans");
    FontStyle bold;
    bold.bold = true;
    canvas.SetFontStyle(bold);
    canvas.SetFontSize(NumeralPoints);
    canvas.SetFontScale(scale);
    canvas.SetFontColor(ToTColor(NumeralInk));
    canvas.SetBrushStyle(BrushStyle::Clear);
    const TextBox text = canvas.MeasureText("12");
    canvas.TextOut(std::floor((twelveRef.Width() - canvas.TextWidth("12")) / 2.0),
                   std::floor((twelveRef.Height() - text.height) / 2.0), "12");
    const FtCanvas::Face face = canvas.FontFace();
    std::printf(
        "numerals: artwork DejaVu Sans Bold 17 px (unhinted outlines); reference: %s %s "
        "at %d pixels\n",
        face.family.c_str(), face.style.c_str(), face.pixels);
  }
  const Measure twelveRefMeasure = MeasureGlyphs(twelveRef, twelveRef.Bounds(), NumeralInk,
                                                 static_cast<int>(std::ceil(scale)) + 1);

  // A piece of the minute hand, and the same line drawn at the laid-out scale.
  const double handAngle = (HeldMinute - 15) * 3.14159265358979323846 / 30;
  const double hx = std::cos(handAngle), hy = std::sin(handAngle);
  std::array<Measure, FaceCount> handSaver;
  for (int f = 0; f < FaceCount; ++f) {
    const PictureRect& square = FaceRect[f];
    const double cx = square.left + 72.5, cy = square.top + 72.5;
    const double x1 = cx + hx * HandFrom, y1 = cy + hy * HandFrom;
    const double x2 = cx + hx * HandTo, y2 = cy + hy * HandTo;
    const Rect search =
        onScreen(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
    handSaver[static_cast<std::size_t>(f)] =
        MeasureGlyphs(screen, search, HandInk, static_cast<int>(std::ceil(scale)) + 1);
  }
  const int handSide = static_cast<int>(std::ceil((HandTo - HandFrom + 8) * scale));
  PixelBuffer handRef(handSide, handSide, FromRgb(handSaver[LocalFace].background));
  {
    FtCanvas canvas(handRef);
    canvas.SetPenStyle(PenStyle::Solid);
    canvas.SetPenColor(ToTColor(HandInk));
    canvas.SetPenWidth(static_cast<int>(std::lround(2 * scale)));
    const double half = (HandTo - HandFrom) / 2 * scale;
    const double mid = handSide / 2.0;
    canvas.MoveTo(static_cast<int>(std::lround(mid - hx * half)),
                  static_cast<int>(std::lround(mid - hy * half)));
    canvas.LineTo(static_cast<int>(std::lround(mid + hx * half)),
                  static_cast<int>(std::lround(mid + hy * half)));
    std::printf(
        "minute hand: reference an aliased line %ld pixels wide, as the canvas draws "
        "hands\n",
        std::lround(2 * scale));
  }
  const Measure handRefMeasure =
      MeasureGlyphs(handRef, handRef.Bounds(), HandInk, static_cast<int>(std::ceil(scale)) + 1);

  std::printf(
      "half-tone share = half-tone pixels / ink pixels in the box; a pixel's level is\n"
      "its colour's projection on the line from the background (0: per channel the\n"
      "median of the box's outer ring) to the ink colour (1: caption white, numerals\n"
      "#E4EAF8, minute hand yellow); ink: level > %.2f; half-tone: ink with level < %.2f. The box: "
      "pixels of\n"
      "level >= 0.5 in the region, widened by a margin.\n",
      Tolerance, 1 - Tolerance);
  std::printf("%-10s %-12s %8s %8s %9s %9s  %s\n", "size", "region", "saver", "ref", "ink px",
              "ref ink", "saver box (WxH+X+Y)");
  Row(size, "caption", captionSaver, captionRefMeasure);
  Row(size, "12 LOCAL", twelveSaver[LocalFace], twelveRefMeasure);
  Row(size, "12 UTC", twelveSaver[UtcFace], twelveRefMeasure);
  Row(size, "hand LOCAL", handSaver[LocalFace], handRefMeasure);
  Row(size, "hand UTC", handSaver[UtcFace], handRefMeasure);

  const auto save = [&](const std::string& name, const PixelBuffer& image, const Rect& box) {
    if (!box.IsEmpty()) WritePpm(out + "/" + name + ".ppm", image.Copy(box));
  };
  save("caption-saver", screen, captionSaver.box);
  save("caption-reference", captionRef, captionRefMeasure.box);
  save("twelve-local-saver", screen, twelveSaver[LocalFace].box);
  save("twelve-utc-saver", screen, twelveSaver[UtcFace].box);
  save("twelve-reference", twelveRef, twelveRefMeasure.box);
  save("hand-local-saver", screen, handSaver[LocalFace].box);
  save("hand-reference", handRef, handRefMeasure.box);
  const PictureRect& local = FaceRect[LocalFace];
  save("dial-local-saver", screen,
       onScreen(local.left - 20, local.top - 20, local.right + 20, local.bottom + 20));
  return captionSaver.ink > 0 && twelveSaver[LocalFace].ink > 0 ? 0 : 1;
}
