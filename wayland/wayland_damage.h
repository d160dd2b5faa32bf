#pragma once

#include <array>
#include <cstddef>
#include <optional>

#include "core/pixels.h"

// What each of the surface's buffers lacks of the picture, apart from the compositor, so that
// it can be checked without one. A change is drawn into one buffer and shown; the other,
// held by the compositor meanwhile, gets the same pixels when it is next drawn into.
class BufferDamage {
 public:
  static constexpr std::size_t kBuffers = 2;

  // A new size or new buffers: every buffer lacks everything, and the compositor is shown
  // everything anew.
  void Reset(Size surface);

  // These surface pixels changed: every buffer lacks them, and the next commit shows them.
  void Changed(const Region& surfacePixels);

  // Whether anything waits to be shown.
  bool Pending() const { return !uncommitted_.IsEmpty(); }

  // The buffer to draw into: one the compositor does not hold, the one that lacks less
  // when both are free. Nothing when both are held.
  std::optional<std::size_t> Choose(const std::array<bool, kBuffers>& busy) const;

  // Buffer `index` is drawn into and committed: the pixels to draw into it, and, in
  // `damage`, those to tell the compositor about (what changed since the last commit).
  Region Take(std::size_t index, Region* damage);

  // The part of `wanted` that buffer `index` holds as the picture is now: copied from there,
  // it need not be scaled again.
  Region HeldBy(std::size_t index, const Region& wanted) const;

 private:
  Rect surface_;
  std::array<Region, kBuffers> lacking_;
  Region uncommitted_;
};
