#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QRegion>

// An 800 x 600 artwork whose every pixel differs from its neighbours' and from every colour
// the saver draws (red, yellow, grey, white): wrong erasing or drawing shows at once.
QImage SyntheticArtwork();

// The bounding box of the pixels where two images of one size differ, inside area.
QRect DiffBox(const QImage& a, const QImage& b, const QRect& area);

// Whether every pixel that differs between a and b lies in region.
bool ChangesWithin(const QImage& before, const QImage& after, const QRegion& region);
