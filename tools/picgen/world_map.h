#pragma once

#include <span>

namespace picgen {

struct LonLat {
  double lon;
  double lat;
};

// Coarse hand-drawn coastlines, degrees east and north. Good for a map a few dozen pixels wide,
// nothing more: small islands are left out and shapes are smoothed to a few degrees.
std::span<const std::span<const LonLat>> LandOutlines();

}  // namespace picgen
