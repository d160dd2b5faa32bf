#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/pixels.h"

// A PNG decoded to rows of packed 8-bit red, green, blue, in the decoder's own memory,
// which goes when this does.
struct DecodedRgb {
  struct Free {
    void operator()(std::uint8_t* pixels) const;
  };
  std::unique_ptr<std::uint8_t, Free> rgb;
  Size size;
  std::string error;  // why there are no pixels
};

// Only a picture of exactly `expected` is decoded: a file of another size is refused from
// its header, before any memory is taken for it.
DecodedRgb DecodePngRgb(const void* png, std::size_t bytes, Size expected);
