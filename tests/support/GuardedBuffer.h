#pragma once
// A buffer whose last byte is the last byte of a readable page: the page after
// it is inaccessible, so any access past the end faults at once. For the host
// buffers a plug-in writes texts into or reads them from.
#include <cstddef>

namespace nimbrel::test {

class TGuardedBuffer {
public:
  explicit TGuardedBuffer(std::size_t size, char fill = '\x7f');
  ~TGuardedBuffer();
  TGuardedBuffer(const TGuardedBuffer &) = delete;
  TGuardedBuffer &operator=(const TGuardedBuffer &) = delete;
  char *data() { return data_; }
  std::size_t size() const { return size_; }

private:
  void *map_ = nullptr;
  std::size_t mapSize_ = 0;
  char *data_ = nullptr;
  std::size_t size_ = 0;
};

} // namespace nimbrel::test
