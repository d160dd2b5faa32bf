#include "x11/x11_mode.h"

#include "qt/qt_canvas.h"

// Qt draws, offscreen, until the X11 saver has a rasteriser of its own: the one place the
// X11 path meets Qt.
std::unique_ptr<Canvas> X11Mode::MakeCanvas(PixelBuffer& pixels) const {
  return ::MakeCanvas(pixels);
}
