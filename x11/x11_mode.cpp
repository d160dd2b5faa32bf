#include "x11/x11_mode.h"

#include "freetype/ft_canvas.h"

// FreeType draws the caption and the hands: the X11 saver loads no toolkit.
std::unique_ptr<Canvas> X11Mode::MakeCanvas(PixelBuffer& pixels) const {
  return MakeFreeTypeCanvas(pixels);
}
