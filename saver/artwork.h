#pragma once

#include <cstdint>

// saver/assets/bild.png as pixels (0xFFRRGGBB, row by row), converted when the program is
// built, so that no platform needs an image decoder for it.
extern const int ArtworkWidth;
extern const int ArtworkHeight;
extern const std::uint32_t ArtworkPixels[];
