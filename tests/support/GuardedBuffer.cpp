/*
 * Maps the data pages plus one more, makes that last page inaccessible and starts the data where
 * its end meets that page, so the buffer's last byte is the last readable one.
 */
#include "tests/support/GuardedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace nimbrel::test {

TGuardedBuffer::TGuardedBuffer(std::size_t size, char fill) : size_(size) {
  const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const std::size_t dataPages = (size + page - 1) / page;
  // With 4096-byte pages and size 100: an 8192-byte map, the guard at offset 4096 and the data at
  // 3996.
  mapSize_ = (dataPages + 1) * page;
  map_ = ::mmap(nullptr, mapSize_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map_ == MAP_FAILED)
    throw std::runtime_error("mmap failed");
  char *guard = static_cast<char *>(map_) + dataPages * page;
  if (::mprotect(guard, page, PROT_NONE) != 0) {
    ::munmap(map_, mapSize_);
    throw std::runtime_error("mprotect failed");
  }
  data_ = guard - size;
  std::memset(data_, fill, size);
}

TGuardedBuffer::~TGuardedBuffer() { ::munmap(map_, mapSize_); }

} // namespace nimbrel::test
