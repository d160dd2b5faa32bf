#include "x11/x11_requests.h"

#include <algorithm>

int RowsPerRequest(int width, std::uint32_t maxRequestBytes) {
  const std::uint32_t budget =
      std::min(maxRequestBytes > kPutImageHeaderBytes ? maxRequestBytes - kPutImageHeaderBytes : 0,
               kMaxPutBytes);
  const auto rowBytes = static_cast<std::uint32_t>(std::max(width, 1)) * 4u;
  return std::max(1, static_cast<int>(budget / rowBytes));
}
