#pragma once
// Counts calls to the global operator new while armed, so tests can show that a
// code path allocates nothing.
#include <cstddef>

namespace nimbrel::test {

// Number of global allocations made while a TAllocationWatch is alive.
class TAllocationWatch {
public:
  TAllocationWatch();
  ~TAllocationWatch();
  TAllocationWatch(const TAllocationWatch&) = delete;
  TAllocationWatch& operator=(const TAllocationWatch&) = delete;
  std::size_t Count() const;
};

} // namespace nimbrel::test
