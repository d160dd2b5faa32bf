#pragma once

class QPainter;

namespace picgen {

// The saver restores its face squares (core/layout.h) from the artwork on every tick and
// draws the hands from each centre pixel (left + 72, top + 72), so the dial is built around
// exactly that pixel.

// Outer radius of the dial including its rim, for anything that has to stay clear of it.
inline constexpr double kDialOuterRadius = 98.5;

// The LOCAL and UTC dials, without hands.
void PaintDials(QPainter& painter);

}  // namespace picgen
