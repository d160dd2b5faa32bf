#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "core/layout.h"
#include "core/opdate.h"
#include "core/presentation.h"
#include "tests/support/test_canvas.h"

// The clock the saver reads in these tests: g_clockSeconds as it stands, or moving on one
// second per reading, so that every tick changes the hands. Its time zone is five and a half
// hours ahead of UTC.
extern int g_clockSeconds;
ClockReading FixedClock();
ClockReading AdvancingClock();

// Each test starts at 00:30:00 on the clock above.
class SaverTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Stands in for the window and records what the saver asks of it.
class FakePresentation : public Presentation {
 public:
  void SetEvents(PresentationEvents* e) override { events = e; }
  Size ScreenSize() const override { return screen; }
  void PlaceImage(const ImageRect& p) override {
    place = p;
    pictureWhenPlaced = picture != nullptr ? picture->GetSize() : Size{};
  }
  std::unique_ptr<Canvas> MakeCanvas(PixelBuffer& p) const override { return MakeTestCanvas(p); }
  void SetPicture(const PixelBuffer* p) override { picture = p; }
  void ShowChanged(const Region& region) override { shown.push_back(region); }
  void SetTimer(int interval, bool enabled) override {
    timerInterval = interval;
    timerEnabled = enabled;
  }
  void SetTimerOnSecond() override { ++timerOnSecondRequests; }
  Grab GrabKeyboard() override {
    ++grabRequests;
    if (grabUnavailable) return Grab::Unavailable;
    if (grabNotNeeded) return Grab::NotNeeded;
    return grabRequests > grabFailures ? Grab::Grabbed : Grab::NotYet;
  }
  void Show() override {
    events->FormResize();
    events->FormShow();
  }
  void Close() override { ++closes; }

  PresentationEvents* events = nullptr;
  Size screen{800, 600};
  std::optional<ImageRect> place;
  Size pictureWhenPlaced;  // the size of the picture set when the image was placed
  const PixelBuffer* picture = nullptr;
  std::vector<Region> shown;
  int timerInterval = 0;
  bool timerEnabled = false;
  int timerOnSecondRequests = 0;
  int grabRequests = 0;
  int grabFailures = 0;
  bool grabUnavailable = false;
  bool grabNotNeeded = false;
  int closes = 0;
};
