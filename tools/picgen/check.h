#pragma once

#include <QString>
#include <QStringList>

class QImage;

namespace picgen {

// What the saver takes for granted about its picture: size, where the dials are, what lies
// inside the face squares it restores on every tick, and a calm band for the caption.
// At a larger size (4:3) the same, scaled. Returns one line per fault; empty when it fits.
QStringList PictureProblems(const QImage& picture);

// A larger drawing must look like the 800 x 600 picture: reduced to that size by averaging
// the pixels each one covers, it may differ only a little overall and in every small patch.
QStringList LikenessProblems(const QImage& large, const QImage& reference);

// The same for a PNG file, which must also be 8-bit true colour without alpha. A larger one is
// also compared with the 800 x 600 picture at referencePath.
QStringList PngFileProblems(const QString& path, const QString& referencePath);

}  // namespace picgen
