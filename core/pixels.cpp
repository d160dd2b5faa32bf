/*
 * Implements rectangle intersection and union, regions stored as non-overlapping rectangles, and
 * copying between pixel buffers. Adding to a region cuts the new rectangle against each held one
 * with Subtract, so only uncovered pieces are stored. Subtraction and intersection rebuild the
 * list from pieces of the held rectangles. Copy builds on CopyFrom, which clips against both
 * buffers at once.
 */
#include "core/pixels.h"

#include <algorithm>
#include <cstring>

Rect operator&(const Rect& a, const Rect& b) {
  const int left = std::max(a.left, b.left);
  const int top = std::max(a.top, b.top);
  const int right = std::min(a.Right(), b.Right());
  const int bottom = std::min(a.Bottom(), b.Bottom());
  // Edges that meet but do not overlap give nothing: a {0,0,10,10} and b {10,0,5,5} have left 10
  // and right 10, so the result is the all-zero rectangle.
  if (right <= left || bottom <= top) return {};
  return Rect::FromEdges(left, top, right, bottom);
}

Rect operator|(const Rect& a, const Rect& b) {
  // Empty operands are skipped, so BoundingRect's starting empty box does not pull the origin into
  // the result.
  if (a.IsEmpty()) return b.IsEmpty() ? Rect{} : b;
  if (b.IsEmpty()) return a;
  return Rect::FromEdges(std::min(a.left, b.left), std::min(a.top, b.top),
                         std::max(a.Right(), b.Right()), std::max(a.Bottom(), b.Bottom()));
}

namespace {
// What of `from` lies outside `cut`: up to four rectangles, bands above and below, then
// the pieces left and right.
template <typename Out>
void Subtract(const Rect& from, const Rect& cut, Out out) {
  const Rect common = from & cut;
  if (common.IsEmpty()) {
    out(from);
    return;
  }
  // Side pieces span only the common rows, so no two pieces overlap. For from {0,0,10,10} and cut
  // {2,2,4,4}: top {0,0,10,2}, left {0,2,2,4}, right {6,2,4,4}, bottom {0,6,10,4}.
  if (common.top > from.top) out(Rect::FromEdges(from.left, from.top, from.Right(), common.top));
  if (common.left > from.left) {
    out(Rect::FromEdges(from.left, common.top, common.left, common.Bottom()));
  }
  if (common.Right() < from.Right()) {
    out(Rect::FromEdges(common.Right(), common.top, from.Right(), common.Bottom()));
  }
  if (common.Bottom() < from.Bottom()) {
    out(Rect::FromEdges(from.left, common.Bottom(), from.Right(), from.Bottom()));
  }
}
}  // namespace

Rect Region::BoundingRect() const {
  Rect box;
  for (const Rect& r : rects_) box = box | r;
  return box;
}

bool Region::Contains(Point p) const {
  return std::any_of(rects_.begin(), rects_.end(), [p](const Rect& r) { return r.Contains(p); });
}

long long Region::Area() const {
  long long area = 0;
  for (const Rect& r : rects_) area += static_cast<long long>(r.width) * r.height;
  return area;
}

Region& Region::operator+=(const Rect& r) {
  if (r.IsEmpty()) return *this;
  // Most rectangles a tick adds meet none held: no cutting, no allocation but the one.
  if (std::none_of(rects_.begin(), rects_.end(),
                   [&r](const Rect& held) { return !(held & r).IsEmpty(); })) {
    rects_.push_back(r);
    return *this;
  }
  // Only what no rectangle holds yet is added, so none overlap.
  std::vector<Rect> pieces{r};
  std::vector<Rect> rest;
  for (const Rect& held : rects_) {
    // A held rectangle holding all of r leaves nothing to add.
    if (held.Contains(r)) return *this;
    rest.clear();
    for (const Rect& piece : pieces)
      Subtract(piece, held, [&](const Rect& p) { rest.push_back(p); });
    pieces.swap(rest);
    // Every piece already lies in held rectangles, so nothing is added.
    if (pieces.empty()) return *this;
  }
  rects_.insert(rects_.end(), pieces.begin(), pieces.end());
  return *this;
}

Region& Region::operator+=(const Region& r) {
  for (const Rect& part : r.rects_) *this += part;
  return *this;
}

Region& Region::operator-=(const Rect& r) {
  if (r.IsEmpty()) return *this;
  std::vector<Rect> kept;
  // Held rectangles did not overlap, so the pieces cut from them cannot overlap either.
  for (const Rect& held : rects_) Subtract(held, r, [&](const Rect& p) { kept.push_back(p); });
  rects_.swap(kept);
  return *this;
}

Region& Region::operator&=(const Rect& r) {
  std::vector<Rect> kept;
  for (const Rect& held : rects_) {
    const Rect common = held & r;
    if (!common.IsEmpty()) kept.push_back(common);
  }
  rects_.swap(kept);
  return *this;
}

Region Region::Translated(int dx, int dy) const {
  Region moved;
  moved.rects_.reserve(rects_.size());
  for (const Rect& r : rects_) moved.rects_.push_back(r.Translated(dx, dy));
  return moved;
}

bool operator==(const Region& a, const Region& b) {
  // Area counts each pixel once only because neither region's rectangles overlap.
  if (a.Area() != b.Area()) return false;
  // Equal areas, and every pixel of a in b: the same set.
  Region outside = a;
  for (const Rect& r : b.rects_) outside -= r;
  return outside.IsEmpty();
}

PixelBuffer::PixelBuffer(int width, int height, Pixel fill)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), fill) {}

void PixelBuffer::Fill(Pixel pixel) {
  std::fill(pixels_.begin(), pixels_.end(), pixel);
}

PixelBuffer PixelBuffer::Copy(const Rect& r) const {
  const Rect part = r & Bounds();
  // Outside the buffer, part is empty, which gives a 0x0 copy; CopyFrom then finds nothing to
  // copy.
  PixelBuffer copy(part.width, part.height);
  copy.CopyFrom(copy.Bounds(), *this, part.TopLeft());
  return copy;
}

void PixelBuffer::CopyFrom(const Rect& dest, const PixelBuffer& source, Point sourceTopLeft) {
  // Clipped on both sides at once: the source's rectangle moved onto the destination.
  const int dx = dest.left - sourceTopLeft.x;
  const int dy = dest.top - sourceTopLeft.y;
  // The source's bounds are moved into destination coordinates. For dest {2,0,5,5} and
  // sourceTopLeft {0,0}, dx is 2, so source column 0 lands at destination column 2.
  const Rect area = dest & Bounds() & source.Bounds().Translated(dx, dy);
  if (area.IsEmpty()) return;
  const std::size_t bytes = static_cast<std::size_t>(area.width) * sizeof(Pixel);
  for (int y = area.top; y < area.Bottom(); ++y) {
    // Moving back by dx and dy finds the matching source pixel, which the clipping above keeps
    // inside the source.
    std::memcpy(Row(y) + area.left, source.Row(y - dy) + (area.left - dx), bytes);
  }
}
