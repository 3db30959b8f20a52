#pragma once
// A small protocol by which our own host and tests open an editor without a
// display, render it and drive it: the module's SelectHeadless and
// HeadlessRequest. The VST 2 edition carries it through its real dispatcher
// (vst2/HeadlessDispatch.h).
//
// kHeadlessSelect    before the editor opens: the next editor opens on the
//                    headless backend (the parent window is then ignored).
//                    Answer 1.
// Every other request is passed to the open editor window (answer 0 without one):
// kHeadlessRender    ptr -> THeadlessImage; the form is painted and copied into the
//                    caller's buffer (which must hold width x height pixels).
//                    Answer 1 when copied.
// kHeadlessMouse     ptr -> THeadlessMouse; one mouse event in client pixels.
// kHeadlessAdvance   value = milliseconds: advance the backend's clock and fire
//                    the timers that fall due (at most one tick per timer).
#include <cstdint>


namespace nimbrel::plugin {

enum THeadlessRequest : std::int32_t {
  kHeadlessSelect = 1,
  kHeadlessRender = 2,
  kHeadlessMouse = 3,
  kHeadlessAdvance = 4,
};

struct THeadlessImage {
  std::uint32_t *pixels; // 0xAARRGGBB, row after row
  std::int32_t width;    // in: buffer size; out: the form's size
  std::int32_t height;
};

enum THeadlessMouseKind : std::int32_t { kMouseDown = 1, kMouseMove = 2, kMouseUp = 3 };
enum THeadlessMouseButton : std::int32_t { kButtonNone = 0, kButtonLeft = 1, kButtonRight = 2, kButtonMiddle = 3 };

struct THeadlessMouse {
  std::int32_t kind;   // THeadlessMouseKind
  std::int32_t button; // THeadlessMouseButton
  std::int32_t x;
  std::int32_t y;
};

} // namespace nimbrel::plugin
