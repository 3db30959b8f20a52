// Entering and leaving the module (Vst3Entries.h): counted, nothing else.
#include <atomic>

#include "vst3/Vst3Module.h"

namespace nimbrel::vst3::detail {
namespace {
std::atomic<int> entered{0};
} // namespace

bool EnterModule() {
  entered.fetch_add(1);
  return true;
}

bool ExitModule() {
  int count = entered.load();
  while (count > 0 && !entered.compare_exchange_weak(count, count - 1)) {
  }
  return count > 0;
}

} // namespace nimbrel::vst3::detail
