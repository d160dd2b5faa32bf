#pragma once

#include <cstdint>

// How the changed pixels of a tick are cut into PutImage requests, apart from the server.

// PutImage's bytes ahead of the pixels, with the longer length field of BIG-REQUESTS.
inline constexpr std::uint32_t kPutImageHeaderBytes = 28;
// Pixels are scaled and sent at most this many bytes at a time, whatever the server would
// take: the strip buffer, kept for the saver's whole run, stays small.
inline constexpr std::uint32_t kMaxPutBytes = 64 * 1024;
// What one more request costs, in pixels that could be sent for nothing instead: its
// header, a write, the server's dispatch and clipping, the scaler's set-up.
inline constexpr std::int64_t kRequestCostPixels = 256;

// Rows of a rectangle `width` pixels wide that go in one request, with the server's largest
// request (in bytes); at least one.
int RowsPerRequest(int width, std::uint32_t maxRequestBytes);
