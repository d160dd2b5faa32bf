/*
 * Picks and prepares the artwork for a display size. Sizes empty or within the compiled-in
 * artwork, or an empty drawing list, get the compiled-in artwork; otherwise the first drawing in
 * the list that covers the size is decoded and resampled to exactly that size. A decode failure
 * also falls back to the compiled-in artwork, with one message on stderr per process.
 */
#include "artwork/artwork_loader.h"

#include <atomic>
#include <cstdio>
#include <string>

#include "artwork/png_decoder.h"
#include "core/artwork.h"
#include "core/resample.h"

namespace {

bool FitsBuiltin(Size size) {
  return size.width <= ArtworkWidth && size.height <= ArtworkHeight;
}

void SayOnce(const StoredDrawing& drawing, const std::string& error) {
  static std::atomic<bool> said{false};
  // The exchange lets only the first failing call print, even when several threads fail at once.
  if (said.exchange(true)) return;
  std::fprintf(
      stderr,
      "dualclock: the artwork's drawing %s cannot be decoded (%s); showing the %d x %d one\n",
      drawing.name, error.c_str(), ArtworkWidth, ArtworkHeight);
}

DecodedRgb Decode(const StoredDrawing& drawing) {
  return DecodePngRgb(drawing.png, drawing.bytes, {drawing.width, drawing.height});
}

}  // namespace

const StoredDrawing* ChooseDrawing(std::span<const StoredDrawing> drawings, Size size) {
  if (size.IsEmpty() || FitsBuiltin(size) || drawings.empty()) return nullptr;
  for (const StoredDrawing& drawing : drawings) {
    // Relies on the list being ordered smallest first, so the first drawing that covers the size
    // is the smallest one that does.
    if (drawing.width >= size.width && drawing.height >= size.height) return &drawing;
  }
  // No drawing covers the size, so the last and largest is scaled up.
  return &drawings.back();
}

PixelBuffer DecodeDrawing(const StoredDrawing& drawing) {
  const DecodedRgb decoded = Decode(drawing);
  if (!decoded.rgb) return {};
  // Resampling from its own size to the same size keeps the drawing's dimensions.
  return ResamplePackedRgb(decoded.rgb.get(), decoded.size, decoded.size);
}

PixelBuffer LoadArtworkFrom(std::span<const StoredDrawing> drawings, Size size) {
  const StoredDrawing* drawing = ChooseDrawing(drawings, size);
  if (!drawing) return BuiltinArtwork(size);
  // The decoded drawing lives only until it is brought to size: at 3840 x 2880 it is 33 MB.
  const DecodedRgb decoded = Decode(*drawing);
  if (!decoded.rgb) {
    SayOnce(*drawing, decoded.error);
    return BuiltinArtwork(size);
  }
  return ResamplePackedRgb(decoded.rgb.get(), decoded.size, size);
}

PixelBuffer LoadArtworkFor(Size size) {
  return LoadArtworkFrom(StoredDrawings(), size);
}
