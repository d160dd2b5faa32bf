#include "core/layout.h"

#include <cmath>

long long RoundHalfEven(long double value) {
  const long double below = std::floor(value);
  const long double fraction = value - below;
  long long result = static_cast<long long>(below);
  if (fraction > 0.5L || (fraction == 0.5L && result % 2 != 0)) ++result;
  return result;
}

ImageRect LayoutPicture(int screenWidth, int screenHeight, int pictureWidth, int pictureHeight) {
  ImageRect rect;
  if (pictureWidth <= 0 || pictureHeight <= 0) return rect;
  const double widthScale = static_cast<double>(screenWidth) / pictureWidth;
  const double heightScale = static_cast<double>(screenHeight) / pictureHeight;
  if (widthScale <= heightScale) {
    // The scale is a double, but its product with the picture size is rounded from long
    // double: 1366 wide gives 1024.5000000000000107 and so 1025, where double would say 1024.
    rect.width = screenWidth;
    rect.height =
        static_cast<int>(RoundHalfEven(static_cast<long double>(pictureHeight) * widthScale));
    rect.top = (screenHeight - rect.height) / 2;
  } else {
    rect.height = screenHeight;
    rect.width =
        static_cast<int>(RoundHalfEven(static_cast<long double>(pictureWidth) * heightScale));
    rect.left = (screenWidth - rect.width) / 2;
  }
  return rect;
}
