#pragma once
// Base of the polyphase allpass filters: the coefficient state every such
// filter has (the coefficients, their count, and the scratch a design is made
// in before it is installed), with the read access to it.
//
// A plain base without virtual operations: its one subclass, TPhaseHalfPi, is
// always used as itself and nothing holds or calls a filter through the base.
// It is built and destroyed only as part of a filter (protected constructor
// and destructor), and it offers no public setter: setting coefficients must
// size the subclass's own state in the same step, so the setters belong to the
// subclass, which builds them from the protected steps below.
//
// Storage grows only in ReserveCoefficients; every other step works within the
// reserved capacity and never allocates.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nimbrel::dsp {

class TPolyPhaseFilter {
public:
  TPolyPhaseFilter(const TPolyPhaseFilter &) = delete;
  TPolyPhaseFilter &operator=(const TPolyPhaseFilter &) = delete;

  int32_t NumberOfCoefficients() const { return numberOfCoefficients_; }
  std::span<const double> Coefficients() const {
    return {coefficients_.data(), static_cast<std::size_t>(numberOfCoefficients_)};
  }
  // The count up to which coefficient changes never allocate.
  int32_t Capacity() const { return capacity_; }

protected:
  TPolyPhaseFilter() = default;
  ~TPolyPhaseFilter() = default;

  // True when `count` values at `values` may be installed: a non-null array,
  // a count of at least 1 and finite values only.
  static bool AcceptableCoefficients(const double *values, int32_t count);
  // Grows the coefficient storage and the design scratch to `capacity`. Never
  // shrinks. May throw std::bad_alloc, and then changes nothing observable.
  void ReserveCoefficients(int32_t capacity);
  // Sets the count and sizes the coefficient array (count <= Capacity()).
  void ResizeCoefficients(int32_t count);
  // Copies NumberOfCoefficients values into the coefficient array; `values`
  // may be the array itself.
  void CopyCoefficients(const double *values);
  // Designs `count` coefficients for `transition` into the design scratch and
  // returns them; null when the designer refuses the request or the count
  // exceeds the capacity.
  const double *Design(int32_t count, double transition);
  const double *CoefficientData() const { return coefficients_.data(); }

private:
  std::vector<double> coefficients_;
  std::vector<double> designScratch_;
  int32_t numberOfCoefficients_ = 0;
  int32_t capacity_ = 0;
};

} // namespace nimbrel::dsp
