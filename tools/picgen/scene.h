#pragma once

class QPainter;

namespace picgen {

inline constexpr int kPictureWidth = 800;
inline constexpr int kPictureHeight = 600;

// The night landscape behind the dials: sky, stars, moon, hills, lake and the radio mast.
// Everything random comes from fixed seeds, so the picture is the same on every run.
void PaintScene(QPainter& painter);

}  // namespace picgen
