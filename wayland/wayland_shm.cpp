/*
 * Makes one XRGB8888 wl_buffer over a sealed memfd that is also mapped here for drawing, and
 * tracks whether the compositor holds it. Create first drops any earlier buffer. Released clears
 * busy_ and then calls onRelease, which may start the next drawing.
 */
#include "wayland/wayland_shm.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

bool ShmBuffer::Create(wl_shm* shm, Size size) {
  Destroy();
  // An empty size leaves the buffer destroyed and makes nothing.
  if (size.IsEmpty()) return false;
  size_ = size;
  bytes_ = StrideBytes() * static_cast<std::size_t>(size.height);
  // F_ADD_SEALS below works only on a memfd created with MFD_ALLOW_SEALING.
  const int fd = ::memfd_create("dualclock-buffer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  if (fd < 0) return false;
  // Sealed at its size, the compositor need not fear the memory shrinking under it.
  if (::ftruncate(fd, static_cast<off_t>(bytes_)) != 0) {
    ::close(fd);
    return false;
  }
  ::fcntl(fd, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_SEAL);
  void* memory = ::mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    ::close(fd);
    return false;
  }
  pixels_ = static_cast<std::uint32_t*>(memory);
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(bytes_));
  buffer_ =
      wl_shm_pool_create_buffer(pool, 0, size.width, size.height,
                                static_cast<std::int32_t>(StrideBytes()), WL_SHM_FORMAT_XRGB8888);
  // The buffer keeps the memory; the pool and the descriptor are not needed again.
  wl_shm_pool_destroy(pool);
  ::close(fd);
  static const wl_buffer_listener listener = {.release = &ShmBuffer::Released};
  wl_buffer_add_listener(buffer_, &listener, this);
  busy_ = false;
  return true;
}

void ShmBuffer::Destroy() {
  if (buffer_ != nullptr) wl_buffer_destroy(buffer_);
  // bytes_ still holds the mapped length here, so it is cleared only after munmap.
  if (pixels_ != nullptr) ::munmap(pixels_, bytes_);
  buffer_ = nullptr;
  pixels_ = nullptr;
  bytes_ = 0;
  size_ = {};
  busy_ = false;
}

// onRelease may draw into this same buffer, so busy_ is cleared before it runs.
void ShmBuffer::Released(void* data, wl_buffer*) {
  auto* self = static_cast<ShmBuffer*>(data);
  self->busy_ = false;
  if (self->onRelease) self->onRelease();
}
