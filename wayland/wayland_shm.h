#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

#include "core/pixels.h"

struct wl_buffer;
struct wl_shm;

// One buffer of the surface in memory shared with the compositor: 32-bit pixels whose
// top byte is ignored, the picture's own layout. Busy from its commit until the compositor
// releases it, and not to be drawn into meanwhile.
class ShmBuffer {
 public:
  ShmBuffer() = default;
  ~ShmBuffer() { Destroy(); }
  ShmBuffer(const ShmBuffer&) = delete;
  ShmBuffer& operator=(const ShmBuffer&) = delete;

  // False when the memory cannot be had.
  bool Create(wl_shm* shm, Size size);
  void Destroy();

  bool Valid() const { return buffer_ != nullptr; }
  bool busy() const { return busy_; }
  void MarkBusy() { busy_ = true; }
  wl_buffer* get() const { return buffer_; }
  Size size() const { return size_; }
  std::size_t StrideBytes() const { return static_cast<std::size_t>(size_.width) * 4; }
  std::uint32_t* Row(int y) {
    return pixels_ + static_cast<std::size_t>(y) * static_cast<std::size_t>(size_.width);
  }

  // Called when the compositor gives the buffer back.
  std::function<void()> onRelease;

 private:
  static void Released(void* data, wl_buffer* buffer);

  wl_buffer* buffer_ = nullptr;
  std::uint32_t* pixels_ = nullptr;
  std::size_t bytes_ = 0;
  Size size_;
  bool busy_ = false;
};
