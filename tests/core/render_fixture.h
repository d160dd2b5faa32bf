#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <utility>
#include <vector>

#include "core/canvas.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "core/pixels.h"

// An 800 x 600 artwork whose every pixel differs from its neighbours' and from every colour
// the saver draws (red, yellow, grey, white): wrong erasing or drawing shows at once.
PixelBuffer SyntheticArtwork();

// 800 x 600 of fine detail everywhere, so that any smoothing difference shows.
PixelBuffer PatternPicture();

TDaySeconds At(int h, int m, int s);

// A set of pixels by brute force, the plain oracle for the core's regions.
class PixelSet {
 public:
  PixelSet() = default;
  explicit PixelSet(const Region& region);
  void Add(const Rect& r);
  void Remove(const Rect& r);
  void Clip(const Rect& r);
  bool Contains(Point p) const { return pixels_.contains({p.x, p.y}); }
  bool IsEmpty() const { return pixels_.empty(); }
  std::size_t Count() const { return pixels_.size(); }
  Rect BoundingRect() const;
  // The pixels of this set that `other` lacks.
  PixelSet Minus(const PixelSet& other) const;
  bool Intersects(const Rect& r) const;
  friend bool operator==(const PixelSet&, const PixelSet&) = default;

 private:
  std::set<std::pair<int, int>> pixels_;
};

// The bounding box of the pixels where two buffers of one size differ, inside area.
Rect DiffBox(const PixelBuffer& a, const PixelBuffer& b, const Rect& area);

// Whether every pixel that differs between before and after lies in region.
bool ChangesWithin(const PixelBuffer& before, const PixelBuffer& after, const Region& region);

inline void PrintTo(const Size& size, std::ostream* os) {
  *os << size.width << " x " << size.height;
}

// The artwork at another size, each pixel the nearest one's: a stand-in for the scene drawn
// at the size a screen shows it.
PixelBuffer Upscaled(const PixelBuffer& artwork, Size size);

// Where a face's hands must lie at one time: offsets from the face's centre and the colour
// there, Artwork for "as in the artwork". Each canvas has its own table, as pens differ.
inline constexpr Pixel Artwork = 0;
struct HandProbe {
  int dx;
  int dy;
  Pixel colour;
};
struct HandsCase {
  const char* name;
  TDaySeconds time;
  std::vector<HandProbe> probes;
};
void PrintTo(const HandsCase& c, std::ostream* os);

// Draws the face at the case's time, the other face at a time whose hands all point
// elsewhere, with the given canvas, and checks every probe.
void ExpectHands(const CanvasMaker& makeCanvas, const HandsCase& c, Face face);
