#pragma once

class QPainter;

namespace picgen {

// The saver restores this square from the artwork on every tick and draws the hands from its
// centre pixel (left + 72, top + 72), so the dial is built around exactly that pixel.
inline constexpr int kFaceSize = 145;

struct FaceSquare {
  int left;
  int top;
};

inline constexpr FaceSquare kLocalFace{416, 415};
inline constexpr FaceSquare kUtcFace{616, 415};

// Outer radius of the dial including its rim, for anything that has to stay clear of it.
inline constexpr double kDialOuterRadius = 98.5;

// The LOCAL and UTC dials, without hands.
void PaintDials(QPainter& painter);

}  // namespace picgen
