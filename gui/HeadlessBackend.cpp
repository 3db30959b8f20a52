/*
 * Implements the headless backend's virtual clock, and an attach that always succeeds.
 */
#include "gui/HeadlessBackend.h"

#include <limits>

#include "gui/Form.h"

namespace nimbrel::gui {

bool THeadlessBackend::Attach(void *) { return true; }

void THeadlessBackend::Advance(std::int64_t ms) {
  if (ms > 0) {
    // Saturating add: the clock stops at the int64 maximum.
    const std::int64_t room = std::numeric_limits<std::int64_t>::max() - clock_;
    clock_ += ms < room ? ms : room;
  }
  form_.Sync();
  form_.ServeTimers();
}

} // namespace nimbrel::gui
