#pragma once

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/picture_scaler.h"
#include "core/pixels.h"
#include "x11/x11_choices.h"
#include "x11/x11_requests.h"

// Where the picture's pixels go: a drawable with the image control at some place in it,
// filled through the scaler a few requests at a time, black around it. Where a tick's
// PutImage would not fit the socket's send buffer (large screens), the pixels go through a
// segment of shared memory on a second connection, if the server attaches one; by
// PutImage where it cannot or while the segment's free part is too small. A repaint larger
// than the socket takes at once (the first picture) goes through a segment made for it
// alone where the server attaches one.
class X11Surface {
 public:
  X11Surface(xcb_connection_t* connection, const xcb_screen_t* screen);
  ~X11Surface();
  X11Surface(const X11Surface&) = delete;
  X11Surface& operator=(const X11Surface&) = delete;

  // Whether drawables of this visual and depth on `screen` take the picture's pixels; false
  // with a reason when not.
  bool PreparePixels(const xcb_screen_t* screen, xcb_visualid_t visual, std::uint8_t depth,
                     std::string* error);

  // Draws into `drawable` from now on, with a context made for `gcDrawable` (of the same
  // depth); 0 draws nowhere.
  void Attach(xcb_drawable_t drawable, xcb_drawable_t gcDrawable);
  void Detach() { drawable_ = 0; }
  xcb_drawable_t drawable() const { return drawable_; }

  // The image control, in the drawable's pixels.
  void PlaceImage(const Rect& image);
  Rect image() const { return image_; }

  void SetPicture(const PixelBuffer* picture);
  void ShowChanged(const Region& pictureRegion);
  // Changes are not sent until the next repaint, which sends all there is: for a window
  // just mapped, whose exposure repaints it whole.
  void AwaitExposure() { unexposed_ = true; }

  // The given drawable pixels shown again: the picture where it lies, with `bands` black
  // around it.
  void Repaint(const Rect& drawableRect, bool bands);

 private:
  void FitRequests();
  void SetUpSharedMemory();
  std::string AttachSegment();
  std::string AttachSegmentTo(xcb_connection_t* pixels);
  void CollectAnswers();
  void FinishPuts();
  bool PutShared(const Rect& r);
  bool PutThroughOwnSegment(const Rect& r);
  void PutScaled(const Rect& targetRect);
  void PutImage(const Rect& r);  // within the target
  void Swap(std::uint32_t* pixels, std::size_t count) const;
  void FillBands(const Rect& drawableRect);

  xcb_connection_t* connection_;
  xcb_connection_t* draw_ =
      connection_;  // where pixels go: a connection of their own, with a segment
  const xcb_screen_t* screen_;
  xcb_drawable_t drawable_ = 0;
  xcb_gcontext_t gc_ = 0;
  Rect image_;
  std::uint8_t depth_ = 24;
  PixelLayout layout_ = PixelLayout::Direct;
  std::uint32_t maxRequestBytes_ = 0;  // of one PutImage, as far as the surface sends
  PictureScaler scaler_;
  std::vector<std::uint32_t> strip_;
  bool unexposed_ = false;

  bool sharedTried_ = false;
  xcb_shm_seg_t segment_ = 0;  // 0: no shared memory, PutImage only
  std::uint8_t* shared_ = nullptr;
  std::optional<SegmentRing> ring_;
  std::uint32_t sharedRectBytes_ = 0;  // larger rectangles go by PutImage
  // Local, with MIT-SHM, not switched off: rectangles of more bytes than largePutBytes_ go
  // through a segment of their own.
  bool ownSegments_ = false;
  std::uint64_t largePutBytes_ = 0;
};
