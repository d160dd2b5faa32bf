#include "x11/x11_surface.h"

#include <algorithm>

#include "core/screen_rules.h"
#include "x11/x11_requests.h"

X11Surface::X11Surface(xcb_connection_t* connection, const xcb_screen_t* screen)
    : connection_(connection), screen_(screen) {
  FitRequests();
}

void X11Surface::FitRequests() {
  // The server's limit counts 4-byte units.
  const std::uint32_t units = xcb_get_maximum_request_length(connection_);
  maxRequestBytes_ = units > kMaxPutBytes / 4 ? kMaxPutBytes + kPutImageHeaderBytes : units * 4u;
}

X11Surface::~X11Surface() {
  if (gc_ != 0) xcb_free_gc(connection_, gc_);
}

bool X11Surface::PreparePixels(const xcb_screen_t* screen, xcb_visualid_t visual,
                               std::uint8_t depth, std::string* error) {
  screen_ = screen;
  FitRequests();
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  int bitsPerPixel = 0;
  for (auto formats = xcb_setup_pixmap_formats_iterator(setup); formats.rem > 0;
       xcb_format_next(&formats)) {
    if (formats.data->depth == depth) bitsPerPixel = formats.data->bits_per_pixel;
  }
  const xcb_visualtype_t* type = nullptr;
  for (auto depths = xcb_screen_allowed_depths_iterator(screen_); depths.rem > 0 && !type;
       xcb_depth_next(&depths)) {
    for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem > 0;
         xcb_visualtype_next(&visuals)) {
      if (visuals.data->visual_id == visual) type = visuals.data;
    }
  }
  if (type == nullptr) {
    *error = "the X server names a visual it does not list (" + std::to_string(visual) + ")";
    return false;
  }
  layout_ = ChoosePixelLayout(bitsPerPixel, type->red_mask, type->green_mask, type->blue_mask,
                              setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST);
  if (layout_ == PixelLayout::Unsupported) {
    *error = "a colour depth of " + std::to_string(depth) +
             " bits is not supported; the saver draws in 24-bit colour";
    return false;
  }
  depth_ = depth;
  return true;
}

void X11Surface::Attach(xcb_drawable_t drawable, xcb_drawable_t gcDrawable) {
  drawable_ = drawable;
  if (gc_ != 0 || gcDrawable == 0) return;
  gc_ = xcb_generate_id(connection_);
  const std::uint32_t black[] = {screen_->black_pixel, 0};
  xcb_create_gc(connection_, gc_, gcDrawable, XCB_GC_FOREGROUND | XCB_GC_GRAPHICS_EXPOSURES, black);
}

void X11Surface::PlaceImage(const Rect& image) {
  image_ = image;
  scaler_.SetTargetSize({image_.width, image_.height});
}

void X11Surface::SetPicture(const PixelBuffer* picture) {
  scaler_.SetPicture(picture);
}

void X11Surface::ShowChanged(const Region& pictureRegion) {
  if (drawable_ == 0) return;
  const Region changed = scaler_.ChangedTargetRegion(pictureRegion);
  for (const Rect& r : CoalesceRects(changed.Rects(), kRequestCostPixels)) PutScaled(r);
}

void X11Surface::Repaint(const Rect& drawableRect, bool bands) {
  if (drawable_ == 0) return;
  if (bands) FillBands(drawableRect);
  const Rect part = drawableRect & image_;
  if (!part.IsEmpty()) PutScaled(part.Translated(-image_.left, -image_.top));
}

void X11Surface::FillBands(const Rect& drawableRect) {
  const Region bands = Region(drawableRect) - image_;
  std::vector<xcb_rectangle_t> rects;
  for (const Rect& r : bands) {
    rects.push_back({static_cast<std::int16_t>(r.left), static_cast<std::int16_t>(r.top),
                     static_cast<std::uint16_t>(r.width), static_cast<std::uint16_t>(r.height)});
  }
  if (!rects.empty()) {
    xcb_poly_fill_rectangle(connection_, drawable_, gc_, static_cast<std::uint32_t>(rects.size()),
                            rects.data());
  }
}

// Target pixels of the scaler, i.e. of the image control, scaled and sent.
void X11Surface::PutScaled(const Rect& targetRect) {
  const Size target = scaler_.TargetSize();
  const Rect r = targetRect & Rect{0, 0, target.width, target.height};
  if (r.IsEmpty() || scaler_.Picture() == nullptr) return;
  const auto width = static_cast<std::size_t>(r.width);
  const int rowsPerRequest = std::min(RowsPerRequest(r.width, maxRequestBytes_), r.height);
  strip_.resize(width * static_cast<std::size_t>(rowsPerRequest));
  for (int y = r.top; y < r.Bottom(); y += rowsPerRequest) {
    const int rows = std::min(rowsPerRequest, r.Bottom() - y);
    scaler_.Scale(Rect{r.left, y, r.width, rows}, strip_.data(), width * 4);
    const std::size_t count = width * static_cast<std::size_t>(rows);
    if (layout_ == PixelLayout::ByteSwapped) {
      for (std::size_t i = 0; i < count; ++i) strip_[i] = __builtin_bswap32(strip_[i]);
    }
    xcb_put_image(
        connection_, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable_, gc_, static_cast<std::uint16_t>(r.width),
        static_cast<std::uint16_t>(rows), static_cast<std::int16_t>(r.left + image_.left),
        static_cast<std::int16_t>(y + image_.top), 0, depth_, static_cast<std::uint32_t>(count * 4),
        reinterpret_cast<const std::uint8_t*>(strip_.data()));
  }
}
