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

// The picture the saver shows: the artwork with the hands of both faces and the caption
// drawn into it, tick by tick.
class ClockPicture {
 public:
  // The artwork stays unchanged; all drawing goes into a copy of it. Only the artwork
  // of the face squares is kept beside it. The caption, Windows-1252 bytes of any length,
  // is measured and laid out here, not per tick.
  ClockPicture(CanvasMaker makeCanvas, const PixelBuffer& artwork, std::string captionText);
  ~ClockPicture();
  ClockPicture(const ClockPicture&) = delete;
  ClockPicture& operator=(const ClockPicture&) = delete;

  // The 800 x 600 artwork compiled into the program.
  static PixelBuffer LoadArtwork();

  // A canvas stays open on it: use it by reference.
  const PixelBuffer& Picture() const { return picture_; }

  const std::string& CaptionText() const { return CaptionText_; }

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
  void PrepareCaption();
  Region DrawCaption();

  PixelBuffer picture_;
  CanvasMaker makeCanvas_;
  std::unique_ptr<Canvas> canvas_;  // on picture_ for the picture's whole life

  bool FacesCaptured_ = false;
  PixelBuffer FaceBackground_[FaceCount];  // the artwork of each face square
  // The time each face shows; none while its square may hold anything.
  std::optional<TDaySeconds> drawnFaceTime_[FaceCount];
  // What hands put on a face, pixel by pixel, and where they can ink.
  struct HandStamp {
    std::vector<std::pair<Point, Pixel>> pixels;
    Region inked;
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
