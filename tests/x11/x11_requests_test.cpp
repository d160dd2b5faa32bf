// How a tick's changed pixels are cut into PutImage requests within the server's limit.
#include "x11/x11_requests.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(RowsPerRequest, FillsARequestForTheRectanglesOwnWidth) {
  constexpr std::uint32_t kPlain = 65535u * 4;  // without BIG-REQUESTS
  constexpr std::uint32_t kBig = 4194303u * 4;  // with it
  const struct {
    int width;
    std::uint32_t maxRequestBytes;
    int rows;
  } cases[] = {
      {100, kPlain, 163},  // narrow: not held to what the screen's width would allow
      {3840, kPlain, 4},  {3840, kBig, 4},     // the strip buffer stays bounded all the same
      {100, 16028, 40},                        // a server that takes less than the buffer holds
      {1, kBig, 16384},   {70000, kPlain, 1},  // wider than a request: one row, as before
      {100, 16, 1},                            // a limit smaller than the header
      {0, kPlain, 16384},
  };
  for (const auto& c : cases) {
    const int rows = RowsPerRequest(c.width, c.maxRequestBytes);
    EXPECT_EQ(rows, c.rows) << c.width << " wide, " << c.maxRequestBytes;
    if (c.width > 0 && c.rows > 1) {
      EXPECT_LE(static_cast<std::uint64_t>(rows) * static_cast<std::uint64_t>(c.width) * 4 +
                    kPutImageHeaderBytes,
                c.maxRequestBytes);
    }
  }
}

}  // namespace
