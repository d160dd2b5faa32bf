#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/canvas.h"
#include "core/layout.h"
#include "core/opdate.h"
#include "core/pixels.h"

class Canvas;
class SmoothShapes;

// The picture the saver shows: the artwork with the hands of both faces and the caption
// drawn into it, tick by tick.
class ClockPicture {
 public:
  // All drawing goes into the artwork, taken as the picture; only the artwork of the face
  // squares is kept beside it. An artwork of other than 800 x 600 pixels is the same scene
  // at another size: faces, hands and caption go where the 800 x 600 layout puts them,
  // scaled, and drawn at that size rather than stretched. The caption, Windows-1252 bytes
  // of any length, is measured and laid out here, not per tick.
  ClockPicture(CanvasMaker makeCanvas, PixelBuffer artwork, std::string captionText);
  ~ClockPicture();
  ClockPicture(const ClockPicture&) = delete;
  ClockPicture& operator=(const ClockPicture&) = delete;

  // The 800 x 600 artwork compiled into the program.
  static PixelBuffer LoadArtwork();

  // A canvas stays open on it: use it by reference.
  const PixelBuffer& Picture() const { return picture_; }

  const std::string& CaptionText() const { return CaptionText_; }
  // For a picture made again at another size; this one shows no caption afterwards.
  std::string TakeCaptionText() { return std::move(CaptionText_); }

  // Starts drawing the faces afresh on their artwork, so hands drawn before cannot come
  // back as ghosts.
  void CaptureFaces();
  bool FacesCaptured() const { return FacesCaptured_; }

  // One tick: both faces at the given times, then the caption. Does nothing before
  // CaptureFaces. A time outside the day shows its time of day. Returns the part of the
  // picture that may have changed; empty when the picture is as the previous tick left it.
  Region PaintBoxSekundePaint(TDaySeconds localFaceTime, TDaySeconds utcFaceTime);

 private:
  // Returns the part of the face square that may have changed.
  Region DrawFace(Face face, TDaySeconds faceTime);
  struct HandStamp;
  const HandStamp& SecondHand(Face face, int second);
  HandStamp MakeStamp(const Rect& square, const std::function<Region(Canvas&)>& draw) const;
  static HandStamp MakeSmoothStamp(const Rect& square, const SmoothShapes& shapes);
  HandStamp MakeSecondHand(Face face, int second) const;
  HandStamp MakeUpperHands(Face face, int hours, int minutes) const;
  // The centre of a whole pixel of the 800 x 600 layout, in the picture's pixels.
  double ScaledX(int x) const { return (x + 0.5) * scaleX_; }
  double ScaledY(int y) const { return (y + 0.5) * scaleY_; }
  void PrepareCaption();
  Region DrawCaption();

  PixelBuffer picture_;
  CanvasMaker makeCanvas_;
  std::unique_ptr<Canvas> canvas_;  // on picture_ for the picture's whole life

  // The picture's size over the 800 x 600 layout's. Other than 800 x 600 the hands are
  // smooth shapes of the core's own, not a canvas's aliased pens.
  double scaleX_ = 1;
  double scaleY_ = 1;
  double scale_ = 1;  // of pen widths and the caption's font
  bool smooth_ = false;
  Rect faceSquare_[FaceCount];
  int captionAreaBottom_ = 0;  // the caption is cut off above the faces

  bool FacesCaptured_ = false;
  PixelBuffer FaceBackground_[FaceCount];  // the artwork of each face square
  // The time each face shows; none while its square may hold anything.
  std::optional<TDaySeconds> drawnFaceTime_[FaceCount];
  // What hands put on a face, pixel by pixel, and where they can ink. Smooth stamps carry
  // each pixel's coverage in its top byte and are laid over what lies under them.
  struct HandStamp {
    std::vector<std::pair<Point, Pixel>> pixels;
    Region inked;
    bool smooth = false;
  };
  HandStamp secondHands_[FaceCount][60];
  // The minute hand, hour hand and hub at the minute they were made for.
  struct UpperHands {
    int hours = -1;
    int minutes = -1;
    HandStamp stamp;
  };
  UpperHands upperHands_[FaceCount];

  std::string CaptionText_;
  PixelBuffer captionStrip_;  // artwork with the caption drawn on it
  Rect captionRect_;          // where captionStrip_ goes in the picture
  bool captionPending_ = false;
};
