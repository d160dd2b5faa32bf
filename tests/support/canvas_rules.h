#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "core/canvas.h"

// The rules every canvas keeps (core/canvas.h), written once: each canvas's test
// instantiates them with its own maker, so that a canvas that draws a pixel otherwise than
// the others fails the same expectation.
//
//   INSTANTIATE_TEST_SUITE_P(Qt, CanvasRules, ::testing::Values(CanvasUnderTest{"Qt", MakeCanvas}),
//                            CanvasRulesName);
struct CanvasUnderTest {
  const char* name;
  std::unique_ptr<Canvas> (*make)(PixelBuffer& pixels);
};

inline void PrintTo(const CanvasUnderTest& c, std::ostream* os) {
  *os << c.name;
}

class CanvasRules : public ::testing::TestWithParam<CanvasUnderTest> {};

std::string CanvasRulesName(const ::testing::TestParamInfo<CanvasUnderTest>& info);
