#pragma once

#include <QImage>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "saver/layout.h"
#include "time/opdate.h"

class Canvas;

// The picture the saver shows: the artwork with the hands of both faces and the caption
// drawn into it, tick by tick.
class ClockPicture {
 public:
  // The artwork stays unchanged; all drawing goes into a copy of it. Only the artwork
  // of the face squares is kept beside it. The caption, Windows-1252 bytes of any length,
  // is measured and laid out here, not per tick.
  ClockPicture(const QImage& artwork, std::string captionText);
  ~ClockPicture();
  ClockPicture(const ClockPicture&) = delete;
  ClockPicture& operator=(const ClockPicture&) = delete;

  // The embedded 800 x 600 artwork; plain black should the resource be missing.
  static QImage LoadArtwork();

  // A painter stays open on it: use it by reference, a copy is a deep one.
  const QImage& Picture() const { return picture_; }

  const std::string& CaptionText() const { return CaptionText_; }

  // Starts drawing the faces afresh on their artwork, so hands drawn before cannot come
  // back as ghosts.
  void CaptureFaces();
  bool FacesCaptured() const { return FacesCaptured_; }

  // One tick: both faces at the given times, then the caption. Does nothing before
  // CaptureFaces. A time outside the day shows its time of day. Returns the part of the
  // picture that may have changed; empty when the picture is as the previous tick left it.
  QRegion PaintBoxSekundePaint(TDaySeconds localFaceTime, TDaySeconds utcFaceTime);

 private:
  // Returns the part of the face square that may have changed.
  QRegion DrawFace(Face face, TDaySeconds faceTime);
  struct HandStamp;
  const HandStamp& SecondHand(Face face, int second);
  static HandStamp MakeStamp(const QRect& square, const std::function<QRegion(Canvas&)>& draw);
  void PrepareCaption();
  QRegion DrawCaption();

  QImage picture_;
  std::unique_ptr<Canvas> canvas_;  // on picture_ for the picture's whole life

  bool FacesCaptured_ = false;
  QImage FaceBackground_[FaceCount];  // the artwork of each face square
  // The time each face shows; none while its square may hold anything.
  std::optional<TDaySeconds> drawnFaceTime_[FaceCount];
  // What hands put on a face, pixel by pixel, and where they can ink.
  struct HandStamp {
    std::vector<std::pair<QPoint, QRgb>> pixels;
    QRegion inked;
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
  QImage captionStrip_;  // artwork with the caption drawn on it
  QRect captionRect_;    // where captionStrip_ goes in the picture
  bool captionPending_ = false;
};
