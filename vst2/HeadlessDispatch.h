#pragma once
// The headless editor protocol (plugin/HeadlessEditor.h) through the VST 2
// edition's real dispatcher:
//
//   HeadlessDispatch(effect, request, value, ptr)
//
// is the dispatcher call effVendorSpecific with index kHeadlessVendorCode,
// value = request, ptr, and opt = the request's value as a float (integers up
// to 2^24 travel exactly).
#include <cstdint>

#include "plugin/HeadlessEditor.h"
#include "vst2/VstAbi.h"

namespace nimbrel::vst2 {

inline constexpr VstInt32 kHeadlessVendorCode = FourCC('N', 'm', 'b', 'H');

// The protocol's requests and records, as a VST 2 host speaks them.
using plugin::kButtonLeft;
using plugin::kButtonMiddle;
using plugin::kButtonNone;
using plugin::kButtonRight;
using plugin::kHeadlessAdvance;
using plugin::kHeadlessMouse;
using plugin::kHeadlessRender;
using plugin::kHeadlessSelect;
using plugin::kMouseDown;
using plugin::kMouseMove;
using plugin::kMouseUp;
using plugin::THeadlessImage;
using plugin::THeadlessMouse;
using plugin::THeadlessMouseButton;
using plugin::THeadlessMouseKind;
using plugin::THeadlessRequest;

// The request's integer value carried in the float argument, rounded to the
// nearest integer (0 for NaN, clamped to +-2^24).
inline std::intptr_t HeadlessValueFromOpt(float opt) {
  if (!(opt == opt))
    return 0;
  if (opt > 16777216.0f)
    opt = 16777216.0f;
  if (opt < -16777216.0f)
    opt = -16777216.0f;
  return static_cast<std::intptr_t>(opt < 0 ? opt - 0.5f : opt + 0.5f);
}

inline VstIntPtr HeadlessDispatch(AEffect *effect, VstInt32 request, std::intptr_t value = 0, void *ptr = nullptr) {
  return effect->dispatcher(effect, effVendorSpecific, kHeadlessVendorCode, request, ptr, static_cast<float>(value));
}

} // namespace nimbrel::vst2
