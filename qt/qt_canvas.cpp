/*
 * Implements the core's canvas on one QPainter, opened in the constructor on either a wrapped
 * pixel buffer or a given image. The setters keep the core's pen, brush and font values in fields
 * and push them into the painter through ApplyPen, ApplyBrush and ApplyFont. TextOut borrows the
 * pen for the font colour and restores it afterwards. Colours arrive as 0xBBGGRR and text as
 * Windows-1252 bytes, both converted on each call.
 */
#include "qt/qt_canvas.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPen>
#include <QRect>

#include "qt/ansi.h"
#include "qt/qt_convert.h"

// Red sits in the low byte: 0x0000FF gives QColor(255, 0, 0), pure red.
QColor ToQColor(TColor color) {
  return QColor(static_cast<int>(color & 0xFF), static_cast<int>((color >> 8) & 0xFF),
                static_cast<int>((color >> 16) & 0xFF));
}

std::unique_ptr<Canvas> MakeCanvas(PixelBuffer& pixels) {
  return std::make_unique<QtCanvas>(pixels);
}

// The wrapped image exists before the body begins the painter on it.
QtCanvas::QtCanvas(PixelBuffer& pixels) : wrapped_(WrapPixels(pixels)) {
  painter_.begin(&wrapped_);
  Begin();
}

// Draws straight on the caller's image; wrapped_ stays null.
QtCanvas::QtCanvas(QImage& image) {
  painter_.begin(&image);
  Begin();
}

void QtCanvas::Begin() {
  // Shapes are drawn aliased, with hard pixel edges, while text stays smoothed.
  painter_.setRenderHint(QPainter::Antialiasing, false);
  painter_.setRenderHint(QPainter::TextAntialiasing, true);
  ApplyPen();
  ApplyBrush();
  ApplyFont();
}

// Members go in reverse order, so painter_ ends its painting before wrapped_ is released.
QtCanvas::~QtCanvas() = default;

void QtCanvas::SetPenStyle(PenStyle style) {
  penStyle_ = style;
  ApplyPen();
}

void QtCanvas::SetPenWidth(int width) {
  // Widths below one, zero and negatives included, are drawn one pixel wide.
  penWidth_ = width < 1 ? 1 : width;
  ApplyPen();
}

void QtCanvas::SetPenColor(TColor color) {
  penColor_ = color;
  ApplyPen();
}

void QtCanvas::SetBrushStyle(BrushStyle style) {
  brushStyle_ = style;
  ApplyBrush();
}

void QtCanvas::SetBrushColor(TColor color) {
  brushColor_ = color;
  ApplyBrush();
}

void QtCanvas::SetFontName(const std::string& name) {
  font_.setFamily(QString::fromStdString(name));
  ApplyFont();
}

void QtCanvas::SetFontStyle(FontStyle style) {
  font_.setBold(style.bold);
  font_.setItalic(style.italic);
  font_.setUnderline(style.underline);
  font_.setStrikeOut(style.strikeOut);
  ApplyFont();
}

void QtCanvas::SetFontSize(int points) {
  fontPoints_ = points;
  // The pixel size depends on both points and scale, so each of the two setters recomputes it with
  // the other's stored value.
  font_.setPixelSize(ScaledFontPixels(fontPoints_, fontScale_));
  ApplyFont();
}

void QtCanvas::SetFontScale(double scale) {
  fontScale_ = scale;
  font_.setPixelSize(ScaledFontPixels(fontPoints_, fontScale_));
  ApplyFont();
}

void QtCanvas::SetFontColor(TColor color) {
  // Only stored: TextOut applies it to the pen when drawing.
  fontColor_ = color;
}

void QtCanvas::MoveTo(int x, int y) {
  penX_ = x;
  penY_ = y;
}

void QtCanvas::LineTo(int x, int y) {
  // Draws from the current position and moves it to the end, so successive LineTo calls join into
  // a polyline.
  painter_.drawLine(penX_, penY_, x, y);
  penX_ = x;
  penY_ = y;
}

// From (0,0) to (10,10) gives a QRect of width 9, whose outline spans pixels 0 to 9, leaving 10
// outside as the exclusive edge.
void QtCanvas::Ellipse(int x1, int y1, int x2, int y2) {
  // An aliased QRect outline covers width + 1 pixels, hence the - 1 for exclusive edges.
  painter_.drawEllipse(QRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1));
}

void QtCanvas::CopyRect(const Rect& dest, const PixelBuffer& source, const Rect& sourceRect) {
  // Source mode copies the pixels as they are rather than blending them; the default mode comes
  // back afterwards, so later drawing blends again.
  painter_.setCompositionMode(QPainter::CompositionMode_Source);
  painter_.drawImage(ToQRect(dest), WrapPixels(source), ToQRect(sourceRect));
  painter_.setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void QtCanvas::SetClipRect(const Rect& rect) {
  painter_.setClipRect(ToQRect(rect));
}

void QtCanvas::ClearClipRect() {
  // Later drawing stays unclipped until SetClipRect sets a new rectangle.
  painter_.setClipping(false);
}

int QtCanvas::TextWidth(std::string_view text) const {
  return QFontMetrics(font_).horizontalAdvance(AnsiToText(text));
}

double QtCanvas::TextAdvance(std::string_view text) const {
  return QFontMetricsF(font_).horizontalAdvance(AnsiToText(text));
}

TextBox QtCanvas::MeasureText(std::string_view text) const {
  const QString shown = AnsiToText(text);
  const QFontMetrics metrics(font_);
  // Height and ascent come from the font as a whole; only the bounding box depends on the text.
  return {metrics.height(), metrics.ascent(), FromQRect(metrics.boundingRect(shown))};
}

void QtCanvas::TextOut(double x, double y, std::string_view text) {
  const QString shown = AnsiToText(text);
  const QFontMetrics metrics(font_);
  // A solid brush first fills the text's box, one advance wide and one line high, as an opaque
  // text background.
  if (brushStyle_ == BrushStyle::Solid) {
    painter_.fillRect(QRectF(x, y, metrics.horizontalAdvance(shown), metrics.height()),
                      ToQColor(brushColor_));
  }
  // Text is drawn with the pen, so the pen takes the font colour for this call and ApplyPen
  // restores the line pen after.
  painter_.setPen(ToQColor(fontColor_));
  // The y given is the top of the line; drawText wants the baseline, one ascent lower.
  painter_.drawText(QPointF(x, y + metrics.ascent()), shown);
  ApplyPen();
}

void QtCanvas::ApplyPen() {
  // A clear pen draws no lines or outlines at all.
  if (penStyle_ == PenStyle::Clear) {
    painter_.setPen(Qt::NoPen);
    return;
  }
  painter_.setPen(QPen(ToQColor(penColor_), penWidth_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void QtCanvas::ApplyBrush() {
  if (brushStyle_ == BrushStyle::Clear) {
    painter_.setBrush(Qt::NoBrush);
  } else {
    painter_.setBrush(ToQColor(brushColor_));
  }
}

void QtCanvas::ApplyFont() {
  painter_.setFont(font_);
}
