/*
 * Maps whole pages plus one extra page, makes that extra page inaccessible, and places the data so
 * that it ends exactly where the guard page begins. The destructor unmaps the whole region.
 */
#include "GuardedBuffer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace nimbrel::test {

namespace vst2test {

TGuardedBuffer::TGuardedBuffer(std::size_t size, char fill) : FSize(size) {
  const std::size_t page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounds up. With 4096-byte pages, a size of 5000 gives 2 data pages and a 12288-byte map.
  const std::size_t dataPages = (size + page - 1) / page;
  FMapSize = (dataPages + 1) * page;
  FMap = mmap(nullptr, FMapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (FMap == MAP_FAILED)
    throw std::runtime_error("mmap failed");
  char *guard = static_cast<char *>(FMap) + dataPages * page;
  if (mprotect(guard, page, PROT_NONE) != 0)
    throw std::runtime_error("mprotect failed");
  FData = guard - size;
  std::memset(FData, fill, size);
}

TGuardedBuffer::~TGuardedBuffer() { munmap(FMap, FMapSize); }

} // namespace vst2test

} // namespace nimbrel::test
