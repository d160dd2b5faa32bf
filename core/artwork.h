#pragma once

#include <cstddef>
#include <cstdint>

// core/assets/bild.png as pixels (0xFFRRGGBB, row by row), converted when the program is
// built, so that no platform needs an image decoder for it.
extern const int ArtworkWidth;
extern const int ArtworkHeight;
extern const std::uint32_t ArtworkPixels[];

inline std::size_t ArtworkBytes() {
  return static_cast<std::size_t>(ArtworkWidth) * static_cast<std::size_t>(ArtworkHeight) *
         sizeof(ArtworkPixels[0]);
}
