#include "core/resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace {

// For each new pixel along one axis: the first old pixel it takes from and the weights of
// that one and the following ones, which add up to one.
struct AxisTaps {
  std::vector<int> first;
  std::vector<std::size_t> start;  // into weights; one more than there are new pixels
  std::vector<float> weights;

  int Count(std::size_t i) const { return static_cast<int>(start[i + 1] - start[i]); }
  int MostTaps() const {
    int most = 0;
    for (std::size_t i = 0; i + 1 < start.size(); ++i) most = std::max(most, Count(i));
    return most;
  }
};

AxisTaps MakeTaps(int from, int to) {
  AxisTaps taps;
  const auto count = static_cast<std::size_t>(to);
  taps.first.reserve(count);
  taps.start.reserve(count + 1);
  taps.start.push_back(0);
  const double step = static_cast<double>(from) / static_cast<double>(to);
  for (int i = 0; i < to; ++i) {
    if (to < from) {
      // The old pixels' share of the span [lo, hi) the new one covers. Products of whole
      // numbers first, so that a whole ratio gives whole edges and equal weights.
      const double lo = static_cast<double>(i) * from / to;
      const double hi = static_cast<double>(i + 1) * from / to;
      // A rounding error off a pixel's edge must not give the next pixel a share.
      const int j0 = static_cast<int>(std::floor(lo + 1e-9));
      const int end = std::clamp(static_cast<int>(std::ceil(hi - 1e-9)), j0 + 1, from);
      taps.first.push_back(j0);
      for (int j = j0; j < end; ++j) {
        const double share = std::min(hi, j + 1.0) - std::max(lo, static_cast<double>(j));
        taps.weights.push_back(static_cast<float>(std::max(share, 0.0) / step));
      }
    } else {
      // Centres line up: the new pixel's centre, in old pixels, clamped to the outer ones.
      const double x = std::clamp((i + 0.5) * step - 0.5, 0.0, from - 1.0);
      const int j = static_cast<int>(std::floor(x));
      const double f = x - j;
      taps.first.push_back(j);
      if (f == 0.0 || j + 1 >= from) {
        taps.weights.push_back(1.0f);
      } else {
        taps.weights.push_back(static_cast<float>(1.0 - f));
        taps.weights.push_back(static_cast<float>(f));
      }
    }
    taps.start.push_back(taps.weights.size());
  }
  return taps;
}

Pixel Opaque(float r, float g, float b) {
  const auto level = [](float v) { return static_cast<Pixel>(std::clamp(v + 0.5f, 0.0f, 255.0f)); };
  return 0xFF000000u | level(r) << 16 | level(g) << 8 | level(b);
}

// Channel c (0 red, 1 green, 2 blue) of pixel x in a row of the source.
struct BufferRows {
  const PixelBuffer& buffer;
  const Pixel* Row(int y) const { return buffer.Row(y); }
  static float Channel(const Pixel* row, int x, int c) {
    return static_cast<float>((row[x] >> (16 - 8 * c)) & 0xFFu);
  }
  static Pixel At(const Pixel* row, int x) { return row[x] | 0xFF000000u; }
};

struct PackedRgbRows {
  const std::uint8_t* rgb;
  int width;
  const std::uint8_t* Row(int y) const {
    return rgb + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 3;
  }
  static float Channel(const std::uint8_t* row, int x, int c) {
    return row[static_cast<std::size_t>(x) * 3 + static_cast<std::size_t>(c)];
  }
  static Pixel At(const std::uint8_t* row, int x) {
    const std::uint8_t* p = row + static_cast<std::size_t>(x) * 3;
    return 0xFF000000u | Pixel{p[0]} << 16 | Pixel{p[1]} << 8 | Pixel{p[2]};
  }
};

template <typename Rows>
PixelBuffer ResampleRows(const Rows& rows, Size from, Size to) {
  if (to.IsEmpty()) return {};
  PixelBuffer out(to.width, to.height);
  if (from.IsEmpty()) return out;
  if (from == to) {
    for (int y = 0; y < to.height; ++y) {
      const auto* row = rows.Row(y);
      Pixel* line = out.Row(y);
      for (int x = 0; x < to.width; ++x) line[x] = Rows::At(row, x);
    }
    return out;
  }

  const AxisTaps across = MakeTaps(from.width, to.width);
  const AxisTaps down = MakeTaps(from.height, to.height);
  const std::size_t rowFloats = static_cast<std::size_t>(to.width) * 3;

  // Old rows already brought to the new width, in a ring as large as the most old rows one
  // new row takes: the rows a new row needs only ever move on, so each is made once.
  const int ringSize = down.MostTaps();
  std::vector<std::vector<float>> ring(static_cast<std::size_t>(ringSize),
                                       std::vector<float>(rowFloats));
  std::vector<int> ringHolds(static_cast<std::size_t>(ringSize), -1);
  const auto acrossRow = [&](int y) -> const std::vector<float>& {
    const auto slot = static_cast<std::size_t>(y % ringSize);
    std::vector<float>& line = ring[slot];
    if (ringHolds[slot] == y) return line;
    ringHolds[slot] = y;
    const auto* row = rows.Row(y);
    for (std::size_t x = 0; x < static_cast<std::size_t>(to.width); ++x) {
      float sum[3] = {0, 0, 0};
      const int first = across.first[x];
      for (std::size_t k = across.start[x]; k < across.start[x + 1]; ++k) {
        const int sx = first + static_cast<int>(k - across.start[x]);
        const float w = across.weights[k];
        for (int c = 0; c < 3; ++c) sum[c] += w * Rows::Channel(row, sx, c);
      }
      for (std::size_t c = 0; c < 3; ++c) line[3 * x + c] = sum[c];
    }
    return line;
  };

  std::vector<float> sum(rowFloats);
  for (std::size_t y = 0; y < static_cast<std::size_t>(to.height); ++y) {
    std::fill(sum.begin(), sum.end(), 0.0f);
    for (std::size_t k = down.start[y]; k < down.start[y + 1]; ++k) {
      const std::vector<float>& line =
          acrossRow(down.first[y] + static_cast<int>(k - down.start[y]));
      const float w = down.weights[k];
      for (std::size_t i = 0; i < rowFloats; ++i) sum[i] += w * line[i];
    }
    Pixel* outRow = out.Row(static_cast<int>(y));
    for (std::size_t x = 0; x < static_cast<std::size_t>(to.width); ++x) {
      outRow[x] = Opaque(sum[3 * x], sum[3 * x + 1], sum[3 * x + 2]);
    }
  }
  return out;
}

}  // namespace

PixelBuffer Resample(const PixelBuffer& source, Size size) {
  return ResampleRows(BufferRows{source}, source.GetSize(), size);
}

PixelBuffer ResamplePackedRgb(const std::uint8_t* rgb, Size sourceSize, Size size) {
  return ResampleRows(PackedRgbRows{rgb, sourceSize.width}, sourceSize, size);
}
