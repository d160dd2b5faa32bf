#pragma once

#include <cstdint>

#include "core/pixels.h"

// A picture brought to another size once, for good: each axis on its own, averaged over the
// area each new pixel covers where it shrinks (no pixel of a finely drawn line is skipped),
// blended bilinearly between the two nearest where it grows. Whole pictures only; the
// screen's stretching part by part is PictureScaler's.

// The same picture at exactly `size`, opaque; empty for an empty size.
PixelBuffer Resample(const PixelBuffer& source, Size size);

// The same from rows of packed 8-bit red, green, blue (what a decoder gives), so that a
// decoded picture need not be copied into a PixelBuffer first. At its own size the pixels
// are only converted.
PixelBuffer ResamplePackedRgb(const std::uint8_t* rgb, Size sourceSize, Size size);
