#pragma once

#include <cstddef>
#include <span>

// The artwork's larger drawings (core/assets/bild-WxH.png), carried in the program as the
// PNG files themselves: a 3840 x 2880 drawing is some megabytes compressed but 44 MB as
// pixels. Made at build time by tools/artwork.
struct StoredDrawing {
  int width;
  int height;
  const char* name;  // the file's, for messages
  std::size_t bytes;
  const char* png;
};

// Smallest first.
std::span<const StoredDrawing> StoredDrawings();
