#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/pixels.h"

// core/assets/bild.png as pixels (0xFFRRGGBB, row by row), converted when the program is
// built, so that no platform needs an image decoder for it.
extern const int ArtworkWidth;
extern const int ArtworkHeight;
extern const std::uint32_t ArtworkPixels[];

inline std::size_t ArtworkBytes() {
  return static_cast<std::size_t>(ArtworkWidth) * static_cast<std::size_t>(ArtworkHeight) *
         sizeof(ArtworkPixels[0]);
}

// The artwork for a picture shown at this size in device pixels: the compiled-in 800 x 600
// one for that size or smaller, the scene drawn at that size where the program carries a
// larger drawing of it. Handed to the saver by whoever starts it, since decoding a larger
// drawing needs more than the standard library.
using ArtworkLoader = std::function<PixelBuffer(Size size)>;

// The compiled-in 800 x 600 artwork, whatever the size.
PixelBuffer BuiltinArtwork(Size size);
