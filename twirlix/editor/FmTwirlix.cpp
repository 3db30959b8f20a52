#include "twirlix/editor/FmTwirlix.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>

#include "core/Extended.h"
#include "gui/Png.h"
#include "gui/ReducedPicture.h"
#include "gui/SharedPng.h"
#include "platform/Locale.h"
#include "platform/Random.h"
#include "platform/Resources.h"
#include "platform/WebBrowser.h"
#include "resources/DisplayFont.h"
#include "resources/ResourceNames.h"
#include "resources/SpinLayout.h"
#include "resources/Vendor.h"
#include "twirlix/Lfo.h"
#include "twirlix/SpinTexts.h"
#include "twirlix/TwirlixModule.h"
#include "twirlix/WholeNumber.h"
#include "twirlix/editor/HzText.h"

namespace nimbrel::twirlix {
namespace {

constexpr std::int32_t kTypeCount = 10;
constexpr std::int32_t kRandomTypeCount = 9; // the random pick never gives "old one"
constexpr std::array<std::int32_t, 5> kColourCounts = {1, 4, 8, 16, 32};
constexpr std::int32_t kColourCount = static_cast<std::int32_t>(kColourCounts.size());

// Label text: the display font, 9 px at 1x, R237 G234 B253.
constexpr gui::TColor32 kLabelColour = gui::Color32(237, 234, 253);

constexpr int kDialFrames = 63;
constexpr float kDialMax = 1300.0f;

namespace layout = resources::spin_layout;

// The button a press at x, y (client pixels at `scale`) on the background acts
// as on `field`'s label: nothing outside the field, the step marks as a right
// (back) and a left (forward) press whatever the button, the rest of the
// field as pressed.
std::optional<gui::TMouseButton> FieldPress(const layout::TPictureRect &field, resources::TPictureScale scale,
                                            gui::TMouseButton button, int x, int y) {
  if (!scale.Rect(field).Contains(x, y))
    return std::nullopt;
  if (scale.Rect(layout::StepBackMark(field)).Contains(x, y))
    return gui::TMouseButton::mbRight;
  if (scale.Rect(layout::StepForwardMark(field)).Contains(x, y))
    return gui::TMouseButton::mbLeft;
  return button;
}

gui::TFont DisplayFont(gui::TColor32 colour, resources::TPictureScale scale) {
  gui::TFont f;
  f.Name = std::string(resources::kDisplayFontFamily);
  f.Height = scale.Px(layout::kLabelFontHeight);
  f.Color = colour;
  return f;
}

// The picture resource `name` decoded (once per process, shared by every
// editor), or null when it is missing or broken.
gui::TSharedBitmap LoadPicture(std::string_view name) {
  const auto bytes = platform::FindResource(resources::kPictureType, name);
  if (!bytes)
    return nullptr;
  try {
    return gui::SharedPng(*bytes);
  } catch (const gui::EPngError &) {
    return nullptr;
  }
}

// The picture `name` at `scale`: embedded at 1x and 2x; at 1.5x made from the
// 2x one (`frames` frames side by side, each `frameWidth` x `height` at 1x).
gui::TSharedBitmap LoadPicture(std::string_view name, resources::TPictureScale scale, int frames, int frameWidth,
                               int height) {
  if (scale != resources::kScale150)
    return LoadPicture(resources::ScaledPictureName(name, scale));
  const gui::TSharedBitmap larger = LoadPicture(resources::ScaledPictureName(name, resources::kScale200));
  if (!larger)
    return nullptr;
  const gui::TSharedBitmap made =
      gui::SharedReducedPicture(larger, {.frames = frames,
                                         .frameWidth = scale.Px(frameWidth),
                                         .height = scale.Px(height),
                                         .masked = false,
                                         .factor = scale.Factor() / resources::kScale200.Factor()});
  return made->Empty() ? nullptr : made;
}

std::string TypeName(std::int32_t m) {
  std::string text; // an index without a name gives an empty caption
  ProcessTypeName(m, text);
  return text;
}

std::string CountName(std::int32_t n) {
  std::string text;
  CoefficientCountName(n, text);
  return text;
}

// The colour index (1..5) of coefficient count n, or 0.
std::int32_t ColourIndexOf(std::int32_t n) {
  for (std::int32_t i = 0; i < kColourCount; ++i)
    if (kColourCounts[static_cast<std::size_t>(i)] == n)
      return i + 1;
  return 0;
}

// One step of an index in 1..count: left up, right down, wrapping at both
// ends (also from an index outside the range); other buttons keep it.
std::int32_t StepIndex(std::int32_t index, gui::TMouseButton button, std::int32_t count) {
  if (button == gui::TMouseButton::mbLeft) {
    index = index >= count || index < 0 ? 1 : index + 1;
  } else if (button == gui::TMouseButton::mbRight) {
    index = index <= 1 || index > count ? count : index - 1;
  }
  return index;
}

constexpr std::int32_t kAnyInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kAnyInt32Max = std::numeric_limits<std::int32_t>::max();

} // namespace

TFmTwirlix::TFmTwirlix(bool picturesWithScale) : picturesWithScale_(picturesWithScale) {
  Name = "FmTwirlix";
  Caption = "Twirlix";
  SetClientSize(kClientWidth, kClientHeight);
  SetColor(gui::clBtnFace); // hidden behind the picture
  SetFont(DisplayFont(kLabelColour, resources::kScale100));

  Background.Name = "Background";
  Background.SetBounds(0, 0, kClientWidth, kClientHeight);
  Background.SetAlign(gui::TAlign::alClient);
  Background.SetScaleMode(gui::TScaleMode::smNormal);
  Background.Bitmap().Resampler = gui::TResampler::rsNearest;

  struct TLabelLayout {
    gui::TLabel &label;
    const char *name;
    int left, top;
    const char *caption;
  };
  for (const TLabelLayout &l :
       {TLabelLayout{LbType, "LbType", layout::kTypeLabelLeft, layout::kTypeLabelTop, "type"},
        TLabelLayout{LbColour, "LbColour", layout::kColourLabelLeft, layout::kColourLabelTop, "colour"},
        TLabelLayout{LbShowHz, "LbShowHz", layout::kHzLabelLeft, layout::kHzLabelTop, ""}}) {
    l.label.Name = l.name;
    l.label.SetTransparent(true);
    l.label.SetBounds(l.left, l.top, 0, 0); // sized to the text
    l.label.SetCaption(l.caption);
  }

  LFOSpeed.Name = "LFOSpeed";
  LFOSpeed.SetBounds(layout::kDialArea.Left, layout::kDialArea.Top, layout::kDialArea.Width,
                     layout::kDialArea.Height);
  LFOSpeed.SetTransparent(true);
  LFOSpeed.SetMax(kDialMax);
  LFOSpeed.SetMin(0.0f);
  LFOSpeed.SetPosition(0.0f);
  LFOSpeed.SetStitchKind(gui::skHorizontal);
  LFOSpeed.PointerAngles().SetStart(200);
  LFOSpeed.PointerAngles().SetRange(320);
  LFOSpeed.PointerAngles().SetResolution(320);
  LFOSpeed.SetFont(DisplayFont(gui::clWindowText, resources::kScale100));

  // Event bindings, once the layout stands.
  Background.OnMouseDown = [this](gui::TControl &s, gui::TMouseButton b, gui::TShiftState sh, int x, int y) {
    BackgroundMouseDown(s, b, sh, x, y);
  };
  LbType.OnMouseDown = [this](gui::TControl &s, gui::TMouseButton b, gui::TShiftState sh, int x, int y) {
    LbTypeMouseDown(s, b, sh, x, y);
  };
  LbColour.OnMouseDown = [this](gui::TControl &s, gui::TMouseButton b, gui::TShiftState sh, int x, int y) {
    LbColourMouseDown(s, b, sh, x, y);
  };
  LFOSpeed.OnChange = [this](gui::TControl &s) { LFOSpeedChange(s); };

  FormCreate();
}

void TFmTwirlix::FormCreate() {
  if (picturesWithScale_)
    return;
  LoadPictures(resources::kScale100);
  laidOut_ = true;
}

void TFmTwirlix::SetUiScale(double factor) {
  const resources::TPictureScale scale = resources::NearestPictureScale(factor);
  if (scale == scale_) {
    if (!laidOut_) { // laid out at this scale already, by the constructor: only the pictures wait
      LoadPictures(scale);
      laidOut_ = true;
    }
    return;
  }
  Layout(scale);
}

void TFmTwirlix::Layout(resources::TPictureScale scale) {
  scale_ = scale;
  laidOut_ = true;
  SetClientSize(scale.Px(kClientWidth), scale.Px(kClientHeight));
  SetFont(DisplayFont(kLabelColour, scale));
  Background.SetBounds(0, 0, scale.Px(kClientWidth), scale.Px(kClientHeight));
  LbType.SetBounds(scale.Px(layout::kTypeLabelLeft), scale.Px(layout::kTypeLabelTop), LbType.Width(),
                   LbType.Height());
  LbColour.SetBounds(scale.Px(layout::kColourLabelLeft), scale.Px(layout::kColourLabelTop), LbColour.Width(),
                     LbColour.Height());
  LbShowHz.SetBounds(scale.Px(layout::kHzLabelLeft), scale.Px(layout::kHzLabelTop), LbShowHz.Width(),
                     LbShowHz.Height());
  const layout::TPictureRect dial = scale.Rect(layout::kDialArea);
  LFOSpeed.SetBounds(dial.Left, dial.Top, dial.Width, dial.Height);
  LFOSpeed.SetFont(DisplayFont(gui::clWindowText, scale));
  LoadPictures(scale);
  Invalidate();
}

void TFmTwirlix::LoadPictures(resources::TPictureScale scale) {
  const gui::TSharedBitmap background =
      LoadPicture(resources::kSpinBackground, scale, 1, layout::kClientWidth, layout::kClientHeight);
  if (!background)
    return;
  Background.Bitmap().AssignPixels(background); // RGB pictures decode fully opaque
  Background.Changed();

  const gui::TSharedBitmap strip =
      LoadPicture(resources::kSpinDialStrip, scale, kDialFrames, layout::kDialFrameSize, layout::kDialFrameSize);
  if (!strip)
    return;
  // Pixels only: the strip keeps its blend mode and bilinear resampler, and
  // the dial is not resized before NumGlyphs says how wide a frame is.
  LFOSpeed.DialBitmap().AssignPixels(strip);
  LFOSpeed.SetNumGlyphs(kDialFrames);
  const bool sized = LFOSpeed.AutoSize();
  LFOSpeed.SetAutoSize(true);
  if (sized)
    LFOSpeed.SizeToFrame(); // a new scale: one frame of the new strip
  LFOSpeed.Invalidate();
}

void TFmTwirlix::SendParameter(std::int32_t index, float value) {
  if (Module != nullptr)
    Module->SetParameterAutomated(index, value);
}

void TFmTwirlix::LFOSpeedChange(gui::TControl &) {
  const float value = static_cast<float>(nimbrel::extended(0.01L) * LFOSpeed.Position());
  SendParameter(kParamLfoSpeed, value);
}

void TFmTwirlix::LbTypeMouseDown(gui::TControl &, gui::TMouseButton button, gui::TShiftState, int, int) {
  LbType.Tag = StepIndex(LbType.Tag, button, kTypeCount);
  SendParameter(kParamProcessType, static_cast<float>(LbType.Tag));
  LbType.SetCaption(TypeName(LbType.Tag));
}

void TFmTwirlix::LbColourMouseDown(gui::TControl &, gui::TMouseButton button, gui::TShiftState, int, int) {
  LbColour.Tag = StepIndex(LbColour.Tag, button, kColourCount);
  if (LbColour.Tag >= 1 && LbColour.Tag <= kColourCount)
    SendParameter(kParamCoefficients, static_cast<float>(kColourCounts[static_cast<std::size_t>(LbColour.Tag - 1)]));
  // The caption shows the module's count, whatever the index says.
  if (Module != nullptr) {
    const std::optional<std::int32_t> n =
        RoundedWithin(Module->GetParameter(kParamCoefficients), kAnyInt32Min, kAnyInt32Max);
    LbColour.SetCaption(CountName(n.value_or(0)));
  }
}

void TFmTwirlix::BackgroundMouseDown(gui::TControl &, gui::TMouseButton button, gui::TShiftState shift, int x,
                                     int y) {
  // The fields: a press anywhere on the printed field is a press on its label.
  if (const auto press = FieldPress(layout::kTypeField, scale_, button, x, y))
    LbTypeMouseDown(LbType, *press, shift, x - LbType.Left(), y - LbType.Top());
  if (const auto press = FieldPress(layout::kColourField, scale_, button, x, y))
    LbColourMouseDown(LbColour, *press, shift, x - LbColour.Left(), y - LbColour.Top());
  if (scale_.Rect(layout::kWebAddressArea).Contains(x, y)) {
    // The result is not examined: a browser that does not start changes nothing here.
    platform::OpenWebAddress(resources::kVendorWebAddress);
  }
  if (scale_.Rect(layout::kRandomTypeArea).Contains(x, y)) {
    std::int32_t r = 0;
    do
      r = 1 + platform::Random(kRandomTypeCount);
    while (r == LbType.Tag);
    LbType.Tag = r;
    SendParameter(kParamProcessType, static_cast<float>(r));
    LbType.SetCaption(TypeName(r));
  }
}

void TFmTwirlix::ShowProcessType(std::int32_t m) {
  if (LbType.Tag == m)
    return;
  LbType.Tag = m;
  LbType.SetCaption(TypeName(m));
}

void TFmTwirlix::ShowCoefficientCount(std::int32_t n) { LbColour.SetCaption(CountName(n)); }

float TFmTwirlix::DialPositionFor(float x) {
  // x * 100 is exact in double (24 + 7 bits); halves go to the even neighbour.
  return static_cast<float>(RoundHalfEven(static_cast<double>(x) * 100.0));
}

void TFmTwirlix::SetDialSilently(float position) {
  gui::TNotifyEvent handler = std::move(LFOSpeed.OnChange);
  LFOSpeed.OnChange = nullptr;
  try {
    LFOSpeed.SetPosition(position);
  } catch (...) {
    LFOSpeed.OnChange = std::move(handler);
    throw;
  }
  LFOSpeed.OnChange = std::move(handler);
}

void TFmTwirlix::ShowLfoSpeed(float x, float f, bool raiseChange) {
  if (raiseChange)
    LFOSpeed.SetPosition(DialPositionFor(x));
  else
    SetDialSilently(DialPositionFor(x));
  LbShowHz.SetCaption(HzText(f, platform::DecimalSeparator()));
}

void TFmTwirlix::ShowModuleState() {
  if (Module == nullptr)
    return;
  if (const std::optional<std::int32_t> m = RoundedWithin(Module->GetParameter(kParamProcessType), 1, kTypeCount)) {
    LbType.Tag = *m;
    LbType.SetCaption(TypeName(*m));
  }
  const std::optional<std::int32_t> n =
      RoundedWithin(Module->GetParameter(kParamCoefficients), kAnyInt32Min, kAnyInt32Max);
  LbColour.Tag = ColourIndexOf(n.value_or(0));
  LbColour.SetCaption(CountName(n.value_or(0)));
  const float x = Module->GetParameter(kParamLfoSpeed);
  if (std::isfinite(x)) {
    SetDialSilently(DialPositionFor(x));
    LbShowHz.SetCaption(HzText(LfoFrequency(x), platform::DecimalSeparator()));
  }
}

} // namespace nimbrel::twirlix
