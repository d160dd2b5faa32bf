/*
 * Canvas keeps one QPainter open on the image. Each setter stores its state in a member, and an
 * Apply method hands that state to the painter. Colours arrive as 0xBBGGRR and pass through
 * ToQColor.
 */
#include "saver/canvas.h"

#include <QFontMetrics>
#include <QImage>
#include <QPen>
#include <QRect>

#include "platform/ansi.h"

QColor ToQColor(TColor color) {
  // The low byte is red: 0x0000FF gives QColor(255, 0, 0).
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

int PointsToPixels(int points) {
  // Rounded like the classic MulDiv(points, 96, 72), halves away from zero.
  const long long scaled = static_cast<long long>(points) * 96;
  // Adding or subtracting 36, half of 72, before the integer division rounds halves away from
  // zero. 40 points give 3840, and (3840 + 36) / 72 = 53; -40 points give -53.
  return static_cast<int>(scaled >= 0 ? (scaled + 36) / 72 : (scaled - 36) / 72);
}

Canvas::Canvas(QImage& image) : painter_(&image) {
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  ApplyPen();
  ApplyBrush();
  ApplyFont();
}

Canvas::~Canvas() = default;

void Canvas::SetPenStyle(PenStyle style) {
  penStyle_ = style;
  ApplyPen();
}

void Canvas::SetPenWidth(int width) {
  penWidth_ = width < 1 ? 1 : width;
  ApplyPen();
}

void Canvas::SetPenColor(TColor color) {
  penColor_ = color;
  ApplyPen();
}

void Canvas::SetBrushStyle(BrushStyle style) {
  brushStyle_ = style;
  ApplyBrush();
}

void Canvas::SetBrushColor(TColor color) {
  brushColor_ = color;
  ApplyBrush();
}

void Canvas::SetFontName(const std::string& name) {
  font_.setFamily(QString::fromStdString(name));
  ApplyFont();
}

void Canvas::SetFontStyle(FontStyle style) {
  font_.setBold(style.bold);
  font_.setItalic(style.italic);
  font_.setUnderline(style.underline);
  font_.setStrikeOut(style.strikeOut);
  ApplyFont();
}

void Canvas::SetFontSize(int points) {
  // A size that rounds to zero or below still gives a one-pixel font.
  font_.setPixelSize(PointsToPixels(points) > 0 ? PointsToPixels(points) : 1);
  ApplyFont();
}

void Canvas::SetFontColor(TColor color) {
  // Only stored here; TextOut sets it on the painter for its own text.
  fontColor_ = color;
}

void Canvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void Canvas::LineTo(int x, int y) {
  painter_.drawLine(penX_, penY_, x, y);
  penX_ = x;
  penY_ = y;
}

void Canvas::Ellipse(int x1, int y1, int x2, int y2) {
  // An aliased QRect outline covers width + 1 pixels, hence the - 1 for exclusive edges.
  painter_.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void Canvas::CopyRect(const QRect& dest, const QImage& source, const QRect& sourceRect) {
  // Source mode copies the pixels as they are instead of blending them over the destination. The
  // default mode is restored afterwards for later drawing.
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.drawImage(dest, source, sourceRect);
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void Canvas::SetClipRect(const QRect& rect) {
  painter_.setClipRect(rect);
}

void Canvas::ClearClipRect() {
  painter_.setClipping(false);
}

int Canvas::TextWidth(std::string_view text) const {
  return QFontMetrics(font_).horizontalAdvance(AnsiToText(text));
}

void Canvas::TextOut(double x, double y, std::string_view text) {
  const QString shown = AnsiToText(text);
  const QFontMetrics metrics(font_);
  if (brushStyle_ == BrushStyle::Solid) {
    painter_.fillRect(QRectF(x, y, metrics.horizontalAdvance(shown), metrics.height()),
                      ToQColor(brushColor_));
  }
  // The text colour goes through the pen, so the canvas pen is put back after drawing.
  painter_.setPen(ToQColor(fontColor_));
  // drawText places the baseline at the given y, so adding the ascent makes (x, y) the cell's
  // top-left corner.
  painter_.drawText(QPointF(x, y + metrics.ascent()), shown);
  ApplyPen();
}

void Canvas::ApplyPen() {
  if (penStyle_ == PenStyle::Clear) {
    painter_.setPen(Qt::NoPen);
    return;
  }
  painter_.setPen(QPen(ToQColor(penColor_), penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void Canvas::ApplyBrush() {
  if (brushStyle_ == BrushStyle::Clear) {
    painter_.setBrush(Qt::NoBrush);
  } else {
    painter_.setBrush(ToQColor(brushColor_));
  }
}

void Canvas::ApplyFont() {
  painter_.setFont(font_);
}
