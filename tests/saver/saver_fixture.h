#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <QTemporaryDir>
#include <string>

#include "time/opdate.h"

// The clock the saver reads in these tests: g_clockSeconds as it stands, or moving on one
// second per reading, so that every tick changes the hands.
extern int g_clockSeconds;
ClockParts FixedClock();
ClockParts AdvancingClock();

// 800 x 600 of fine detail everywhere, so that any smoothing difference shows.
QImage PatternPicture();

// Each test starts at 00:30:00 with a folder of its own for the settings file.
class SaverTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string SettingsFile() const;

  QTemporaryDir dir_;
};
