#include "tools/picgen/dial.h"

#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QRadialGradient>
#include <QString>
#include <cmath>
#include <numbers>
#include <utility>

#include "core/layout.h"
#include "tools/picgen/font.h"
#include "tools/picgen/world_map.h"

namespace picgen {
namespace {

// The hands the saver draws are pure red, pure yellow and mid grey; nothing here comes near
// those, so they stand out on the face and the saver's pixel tests can find them.
const QColor kPlateCentre(22, 33, 68);
const QColor kPlateEdge(9, 15, 36);
// A cool white: its anti-aliased edges on the navy stay bluish, never near the hub's grey.
const QColor kNumeral(228, 234, 248);
const QColor kHourMark(224, 40, 44);
const QColor kMinuteDot(226, 234, 246);
const QColor kLabel(140, 186, 236);
const QColor kOcean(16, 42, 86);
const QColor kLand(70, 146, 110);
const QColor kMapBorder(88, 128, 186);

constexpr double kPlateRadius = 94.0;
constexpr double kMinuteDotRadius = 87.0;

struct Geometry {
  QRectF square;  // the face square in painter coordinates, pixel edges
  QPointF centre;
};

Geometry GeometryOf(const PictureRect& face) {
  const QRectF square(face.left, face.top, FaceSize, FaceSize);
  // The hands start at pixel (left + 72, top + 72); its middle is half a pixel further on.
  const QPointF centre(face.left + FaceSize / 2 + 0.5, face.top + FaceSize / 2 + 0.5);
  return {square, centre};
}

// Unit vector of a clock position in twelfths of a turn, 0 pointing up.
QPointF Direction(double twelfths) {
  const double a = twelfths * std::numbers::pi / 6.0;
  return {std::sin(a), -std::cos(a)};
}

void PaintShadow(QPainter& p, const Geometry& g) {
  p.setPen(Qt::NoPen);
  QRadialGradient shadow(g.centre, kDialOuterRadius + 14);
  shadow.setColorAt(0.0, QColor(0, 0, 0, 150));
  shadow.setColorAt(kDialOuterRadius / (kDialOuterRadius + 14), QColor(0, 0, 0, 150));
  shadow.setColorAt(1.0, QColor(0, 0, 0, 0));
  p.setBrush(shadow);
  p.drawEllipse(g.centre, kDialOuterRadius + 14, kDialOuterRadius + 14);
}

void PaintCasing(QPainter& p, const Geometry& g) {
  p.setPen(Qt::NoPen);
  // A bevelled steel rim: lit from the moon at the upper left.
  const QPointF lit = g.centre + QPointF(-70, -70);
  const QPointF dark = g.centre + QPointF(70, 70);
  QLinearGradient rim(lit, dark);
  rim.setColorAt(0.0, QColor(178, 188, 206));
  rim.setColorAt(0.5, QColor(92, 104, 128));
  rim.setColorAt(1.0, QColor(36, 44, 62));
  p.setBrush(rim);
  p.drawEllipse(g.centre, kDialOuterRadius, kDialOuterRadius);

  QLinearGradient inner(lit, dark);
  inner.setColorAt(0.0, QColor(30, 36, 52));
  inner.setColorAt(1.0, QColor(130, 142, 166));
  p.setBrush(inner);
  p.drawEllipse(g.centre, kPlateRadius + 1.6, kPlateRadius + 1.6);

  QRadialGradient plate(g.centre, kPlateRadius);
  plate.setColorAt(0.0, kPlateCentre);
  plate.setColorAt(0.75, QColor(15, 24, 54));
  plate.setColorAt(1.0, kPlateEdge);
  p.setBrush(plate);
  p.drawEllipse(g.centre, kPlateRadius, kPlateRadius);
}

void PaintMinuteDots(QPainter& p, const Geometry& g) {
  p.setPen(Qt::NoPen);
  p.setBrush(kMinuteDot);
  for (int minute = 0; minute < 60; ++minute) {
    if (minute % 5 == 0) continue;  // hour marks stand there
    const QPointF at = g.centre + Direction(minute / 5.0) * kMinuteDotRadius;
    p.drawEllipse(at, 1.3, 1.3);
  }
}

// A wedge pointing at the centre. The quarter marks start outside the square; the others
// start a little inside it so that they straddle its edge.
void PaintHourMarks(QPainter& p, const Geometry& g) {
  p.setPen(Qt::NoPen);
  p.setBrush(kHourMark);
  for (int hour = 0; hour < 12; ++hour) {
    const bool quarter = hour % 3 == 0;
    const double inner = quarter ? 76.5 : 80.5;
    const double outer = quarter ? 91.5 : 90.5;
    const double halfWidth = quarter ? 3.6 : 2.5;
    const QPointF d = Direction(hour);
    const QPointF n(-d.y(), d.x());
    QPolygonF wedge;
    wedge << g.centre + d * inner + n * 0.6 << g.centre + d * outer + n * halfWidth
          << g.centre + d * outer - n * halfWidth << g.centre + d * inner - n * 0.6;
    p.drawPolygon(wedge);
  }
}

QPainterPath TextPath(const QString& text, const QFont& font) {
  QPainterPath path;
  path.addText(0, 0, font, text);
  return path;
}

// Twelve, three, six and nine sit with their ink against the square's edge; the others on a
// circle just inside the corner marks.
void PaintNumerals(QPainter& p, const Geometry& g) {
  const QFont font = DialFont(17, QFont::Bold);
  p.setPen(Qt::NoPen);
  p.setBrush(kNumeral);
  for (int hour = 1; hour <= 12; ++hour) {
    const QPainterPath glyphs = TextPath(QString::number(hour), font);
    const QRectF ink = glyphs.boundingRect();
    QPointF shift;
    switch (hour) {
      case 12:
        shift = QPointF(g.centre.x() - ink.center().x(), g.square.top() - ink.top());
        break;
      case 3:
        shift = QPointF(g.square.right() - ink.right(), g.centre.y() - ink.center().y());
        break;
      case 6:
        shift = QPointF(g.centre.x() - ink.center().x(), g.square.bottom() - ink.bottom());
        break;
      case 9:
        shift = QPointF(g.square.left() - ink.left(), g.centre.y() - ink.center().y());
        break;
      default:
        shift = g.centre + Direction(hour) * 59.0 - ink.center();
        break;
    }
    p.drawPath(glyphs.translated(shift));
  }
}

void PaintLabel(QPainter& p, const Geometry& g, const QString& label) {
  QFont font = DialFont(11, QFont::Bold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 1.5);
  const QPainterPath glyphs = TextPath(label, font);
  const QRectF ink = glyphs.boundingRect();
  p.setPen(Qt::NoPen);
  p.setBrush(kLabel);
  p.drawPath(glyphs.translated(g.centre + QPointF(0, -31) - ink.center()));
}

// Equirectangular, 80 degrees north to 60 south: the polar caps only waste the little room.
void PaintWorldMap(QPainter& p, const Geometry& g) {
  constexpr double kNorth = 80;
  constexpr double kSouth = -60;
  constexpr double kWidth = 88;
  constexpr double kHeight = kWidth * (kNorth - kSouth) / 360.0;
  const QRectF frame(g.centre.x() - kWidth / 2, g.centre.y() + 10 - kHeight / 2, kWidth, kHeight);

  QPainterPath clip;
  clip.addRoundedRect(frame, 3, 3);
  p.setPen(Qt::NoPen);
  p.setBrush(kOcean);
  p.drawPath(clip);

  p.save();
  p.setClipPath(clip);
  p.setBrush(kLand);
  for (const auto outline : LandOutlines()) {
    QPolygonF polygon;
    for (const LonLat& point : outline) {
      polygon << QPointF(frame.left() + (point.lon + 180.0) / 360.0 * kWidth,
                         frame.top() + (kNorth - point.lat) / (kNorth - kSouth) * kHeight);
    }
    p.drawPolygon(polygon);
  }
  p.restore();

  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(kMapBorder, 0.8));
  p.drawPath(clip);
}

}  // namespace

void PaintDials(QPainter& painter) {
  const Geometry local = GeometryOf(FaceRect[LocalFace]);
  const Geometry utc = GeometryOf(FaceRect[UtcFace]);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  // Both shadows first: the dials stand close enough for one's shadow to fall on the other.
  PaintShadow(painter, local);
  PaintShadow(painter, utc);
  for (const auto& [g, label] :
       {std::pair{local, QStringLiteral("LOCAL")}, std::pair{utc, QStringLiteral("UTC")}}) {
    PaintCasing(painter, g);
    PaintMinuteDots(painter, g);
    PaintHourMarks(painter, g);
    PaintWorldMap(painter, g);
    PaintLabel(painter, g, label);
    PaintNumerals(painter, g);
  }
  painter.restore();
}

}  // namespace picgen
