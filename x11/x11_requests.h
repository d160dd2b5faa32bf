#pragma once

#include <cstdint>
#include <deque>

// How the changed pixels of a tick are cut into PutImage requests, apart from the server.

// PutImage's bytes ahead of the pixels, with the longer length field of BIG-REQUESTS.
inline constexpr std::uint32_t kPutImageHeaderBytes = 28;
// Pixels are scaled and sent at most this many bytes at a time, whatever the server would
// take: the strip buffer, kept for the saver's whole run, stays small.
inline constexpr std::uint32_t kMaxPutBytes = 64 * 1024;
// What one more request costs, in pixels that could be sent for nothing instead: its
// header, a write, the server's dispatch and clipping, the scaler's set-up.
inline constexpr std::int64_t kRequestCostPixels = 256;
// The same for ShmPutImage, whose pixels stay out of the socket.
inline constexpr std::int64_t kSharedRequestCostPixels = 32;

// Rows of a rectangle `width` pixels wide that go in one request, with the server's largest
// request (in bytes); at least one.
int RowsPerRequest(int width, std::uint32_t maxRequestBytes);

// Which part of a shared-memory segment the next put may fill. The server reads a
// ShmPutImage's pixels only when it gets to the request, so a part is written again only
// once the server has answered a request sent after the last put from it (a fence). Puts
// fill the segment as a ring; a fence goes out only once half of it waits for one, so that
// its answer, whenever it comes, wakes the saver on few ticks.
class SegmentRing {
 public:
  explicit SegmentRing(std::uint32_t bytes);

  // The offset of `bytes` free bytes, or -1 when the server may still read every part
  // large enough.
  std::int64_t Reserve(std::uint32_t bytes);
  // The put from the last reservation went out as the request with this sequence number.
  void Sent(std::uint32_t sequence);

  // Whether to send a fence now; `starved`: a reservation just failed.
  bool WantsFence(bool starved = false) const;
  void FenceSent(std::uint32_t sequence);
  // The oldest fence not yet answered.
  bool HasFence() const { return !fences_.empty(); }
  std::uint32_t OldestFence() const { return fences_.front(); }
  // The server answered the oldest fence: what was put before it is free.
  void FenceAnswered();

 private:
  struct Span {
    std::uint32_t begin, end;
    std::uint32_t sequence;
  };
  std::uint32_t bytes_;
  std::uint32_t head_ = 0;      // where the next reservation begins, unless it wraps
  std::uint32_t unfenced_ = 0;  // bytes put since the last fence
  std::int64_t reserved_ = -1;  // the last reservation, until sent
  std::uint32_t reservedEnd_ = 0;
  std::deque<Span> spans_;  // oldest first
  std::deque<std::uint32_t> fences_;
};
