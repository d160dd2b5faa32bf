#pragma once

#include <QString>
#include <QStringList>

class QImage;

namespace picgen {

// What the saver takes for granted about its picture: size, where the dials are, what lies
// inside the face squares it restores on every tick, and a calm band for the caption.
// Returns one line per fault; empty when the picture fits.
QStringList PictureProblems(const QImage& picture);

// The same for a PNG file, which must also be 8-bit true colour without alpha.
QStringList PngFileProblems(const QString& path);

}  // namespace picgen
