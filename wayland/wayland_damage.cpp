/*
 * Keeps, for each buffer, the surface pixels it still lacks, and the pixels changed since the last
 * commit. A change grows every buffer's region, and Take empties only the region of the buffer
 * drawn into, so the other buffer keeps that change until its own turn.
 */
#include "wayland/wayland_damage.h"

#include <utility>

void BufferDamage::Reset(Size surface) {
  surface_ = {0, 0, surface.width, surface.height};
  for (Region& lacking : lacking_) lacking = Region(surface_);
  uncommitted_ = Region(surface_);
}

void BufferDamage::Changed(const Region& surfacePixels) {
  Region changed;
  for (const Rect& r : surfacePixels) changed += r & surface_;
  for (Region& lacking : lacking_) lacking += changed;
  uncommitted_ += changed;
}

std::optional<std::size_t> BufferDamage::Choose(const std::array<bool, kBuffers>& busy) const {
  std::optional<std::size_t> best;
  for (std::size_t i = 0; i < kBuffers; ++i) {
    if (busy[i]) continue;
    // The test is strictly less-than, so on a tie the lower index stays chosen.
    if (!best || lacking_[i].Area() < lacking_[*best].Area()) best = i;
  }
  return best;
}

Region BufferDamage::Take(std::size_t index, Region* damage) {
  *damage = std::exchange(uncommitted_, Region());
  return std::exchange(lacking_[index], Region());
}

Region BufferDamage::HeldBy(std::size_t index, const Region& wanted) const {
  Region held = wanted;
  for (const Rect& r : lacking_[index]) held -= r;
  return held;
}
