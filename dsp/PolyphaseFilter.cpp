#include "dsp/PolyphaseFilter.h"

#include <cmath>
#include <cstring>

#include "dsp/PolyPhaseIIR2Designer.h"

namespace nimbrel::dsp {

bool TPolyPhaseFilter::AcceptableCoefficients(const double *values, int32_t count) {
  if (values == nullptr || count < 1)
    return false;
  for (int32_t i = 0; i < count; ++i)
    if (!std::isfinite(values[i]))
      return false;
  return true;
}

void TPolyPhaseFilter::ReserveCoefficients(int32_t capacity) {
  if (capacity <= capacity_)
    return;
  const auto size = static_cast<std::size_t>(capacity);
  // Both reservations may throw; until both have succeeded capacity_ is unchanged
  // and the contents are untouched (std::vector::reserve keeps them).
  coefficients_.reserve(size);
  designScratch_.reserve(size);
  designScratch_.resize(size);
  capacity_ = capacity;
}

void TPolyPhaseFilter::ResizeCoefficients(int32_t count) {
  numberOfCoefficients_ = count;
  coefficients_.resize(static_cast<std::size_t>(count)); // within capacity: no allocation
}

void TPolyPhaseFilter::CopyCoefficients(const double *values) {
  // memmove: the caller may pass our own coefficients back in.
  std::memmove(coefficients_.data(), values, static_cast<std::size_t>(numberOfCoefficients_) * sizeof(double));
}

const double *TPolyPhaseFilter::Design(int32_t count, double transition) {
  if (count > capacity_ || !TPolyphaseIir2Designer::DesignCoefficients(designScratch_.data(), count, transition))
    return nullptr;
  return designScratch_.data();
}

} // namespace nimbrel::dsp
