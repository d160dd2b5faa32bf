#pragma once

#include <span>

#include "artwork/stored_drawings.h"
#include "core/pixels.h"

// The artwork for a picture shown at `size` device pixels (an ArtworkLoader): up to
// 800 x 600 the compiled-in artwork as it is; larger, the smallest stored drawing that
// covers the size (or the largest there is) brought to exactly that size. Should a drawing
// not decode, the compiled-in artwork, and a line on stderr the first time.
PixelBuffer LoadArtworkFor(Size size);

// The same from other drawings, smallest first.
PixelBuffer LoadArtworkFrom(std::span<const StoredDrawing> drawings, Size size);

// The drawing LoadArtworkFrom starts from; none where the compiled-in artwork serves.
const StoredDrawing* ChooseDrawing(std::span<const StoredDrawing> drawings, Size size);

// A drawing's pixels at its own size; empty when it cannot be decoded.
PixelBuffer DecodeDrawing(const StoredDrawing& drawing);
