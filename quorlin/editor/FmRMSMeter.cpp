/*
 * Builds and runs the meter's editor window. The constructor lays every control out at 1x from the
 * layout constants, loads the pictures unless they are deferred to the first SetUiScale, wires the
 * click and release handlers and starts the 40 ms timer. Each tick turns the module's two levels
 * into strip frames and moves the indicator to the module's mode. A press on a click area sets the
 * mode through host automation. SetUiScale and the style switch reload pictures into the shared
 * list, and scale_, laidOut_ and lookB_ record which pictures it holds.
 */
#include "quorlin/editor/FmRMSMeter.h"

#include "quorlin/QuorlinModule.h"
#include "quorlin/editor/MeterImages.h"
#include "quorlin/editor/NeedleScale.h"
#include "resources/MeterLayout.h"

namespace nimbrel::quorlin {

namespace {

namespace layout = resources::meter_layout;

void PlaceAt(gui::TControl &control, const resources::TPictureRect &r) {
  control.SetBounds(r.Left, r.Top, r.Width, r.Height);
}

// The indicator's rectangle at 1x for a given top; its two places differ only in the top.
resources::TPictureRect LampAt(int top) { return {layout::kLampLeft, top, layout::kLampWidth, layout::kLampHeight}; }

} // namespace

TFmRMSMeter::TFmRMSMeter(bool picturesWithScale) {
  Name = "FmRMSMeter";
  Caption = "RMSMeter";
  SetColor(gui::clBtnFace);
  SetClientSize(kMeterClientWidth, kMeterClientHeight);

  // With deferred pictures laidOut_ stays false, so the first SetUiScale loads them even when it
  // asks for 1x, the scale scale_ already names.
  if (!picturesWithScale) {
    LoadMeterImages(DIBImageList, scale_, lookB_);
    laidOut_ = true;
  }

  DIBImageContainer.Name = "DIBImageContainer";
  DIBImageContainer.SetAlign(gui::TAlign::alClient);
  DIBImageContainer.TileMethod = gui::TTileMethod::tmCenter;
  DIBImageContainer.SetImageList(&DIBImageList);
  DIBImageContainer.SetImageIndex(kImageBackground);

  SetupMeter(LeftMeter, "LeftMeter", layout::kLeftMeter.Left);

  Knob.Name = "Knob";
  PlaceAt(Knob, LampAt(kIndicatorTopPeak));
  Knob.SetImageList(&DIBImageList);
  Knob.SetImageIndex(kImageBobble);
  Knob.SetCenter(false);
  Knob.SetOpacity(kIndicatorOpacity);

  SetupMeter(RightMeter, "RightMeter", layout::kRightMeter.Left);

  IPeak.Name = "IPeak";
  PlaceAt(IPeak, layout::kPeakArea);
  IPeak.SetImageList(&DIBImageList);
  IPeak.OnMouseDown = [this](gui::TControl &s, gui::TMouseButton b, gui::TShiftState sh, int x, int y) {
    IPeakMouseDown(s, b, sh, x, y);
  };
  IPeak.OnMouseUp = [this](gui::TControl &s, gui::TMouseButton b, gui::TShiftState sh, int x, int y) {
    MouseUp(s, b, sh, x, y);
  };

  IRMS.Name = "IRMS";
  PlaceAt(IRMS, layout::kRMSArea);
  IRMS.SetImageList(&DIBImageList);
  IRMS.OnMouseDown = [this](gui::TControl &s, gui::TMouseButton b, gui::TShiftState sh, int x, int y) {
    IRMSMouseDown(s, b, sh, x, y);
  };
  // Both areas share one release handler, which only restores the indicator's opacity.
  IRMS.OnMouseUp = IPeak.OnMouseUp;

  DIBStyle.Name = "DIBStyle";
  PlaceAt(DIBStyle, layout::kStyleSwitch);
  DIBStyle.SetImageList(&DIBImageList);
  DIBStyle.SetImageIndex(kImageStyleWhite);
  DIBStyle.SetCenter(true);
  DIBStyle.OnClick = [this](gui::TControl &s) { DIBStyleClick(s); };

  DIBTimer.SetInterval(kMeterTimerInterval);
  DIBTimer.OnTimer = [this](TDIBTimer &t) { DIBTimerTimer(t); };
  // Enabling last starts the tick grid from this moment, after the interval is set.
  DIBTimer.SetEnabled(true);
}

TFmRMSMeter::~TFmRMSMeter() = default;

void TFmRMSMeter::SetupMeter(TDIBKnob &meter, const char *name, int left) {
  meter.Name = name;
  // Both meters take their top and size from the left meter's 1x rectangle; only the left edge
  // differs. Place uses each meter's own rectangle.
  meter.SetBounds(left, layout::kLeftMeter.Top, layout::kLeftMeter.Width, layout::kLeftMeter.Height);
  meter.SetImageList(&DIBImageList);
  meter.SetImageIndex(kImageOld);
  meter.SetNumGlyphs(kNeedlePositions);
  // One position per strip frame, so a position picks exactly one frame.
  meter.SetRange(0, kNeedlePositions - 1);
  meter.SetPosition(0);
  meter.SetOpacity(255);
  meter.SetEnabled(false);
}

void TFmRMSMeter::AttachModule(TPMModule *module) {
  Module = module;
  ShowMode();
}

void TFmRMSMeter::SetUiScale(double factor) {
  const resources::TPictureScale scale = resources::NearestPictureScale(factor);
  // Nothing to do for the scale already shown with its pictures loaded.
  if (scale == scale_ && laidOut_)
    return;
  // lookB_ is passed so that look B's pictures, once loaded, stay available at the new scale.
  LoadMeterImages(DIBImageList, scale, lookB_); // throws before anything moved
  Place(scale);
  laidOut_ = true;
}

void TFmRMSMeter::Place(resources::TPictureScale scale) {
  // Read before scale_ changes, in the old scale's pixels: at 1x a top of 141 means RMS, and at 2x
  // the lamp then goes to Px(141).
  const bool atRMS = Knob.Top() == scale_.Px(kIndicatorTopRMS);
  scale_ = scale;
  SetClientSize(scale.Px(layout::kClientWidth), scale.Px(layout::kClientHeight));
  PlaceAt(LeftMeter, scale.Rect(layout::kLeftMeter));
  PlaceAt(RightMeter, scale.Rect(layout::kRightMeter));
  PlaceAt(Knob, scale.Rect(LampAt(atRMS ? kIndicatorTopRMS : kIndicatorTopPeak)));
  PlaceAt(IPeak, scale.Rect(layout::kPeakArea));
  PlaceAt(IRMS, scale.Rect(layout::kRMSArea));
  PlaceAt(DIBStyle, scale.Rect(layout::kStyleSwitch));
  Invalidate();
}

void TFmRMSMeter::ShowMode() {
  if (Module)
    Knob.SetTop(scale_.Px(Module->RMSMode() ? kIndicatorTopRMS : kIndicatorTopPeak));
}

void TFmRMSMeter::DIBTimerTimer(TDIBTimer &) {
  if (!Module)
    return;
  try {
    LeftMeter.SetPosition(NeedlePosition(Module->GetLevel(0)));
    RightMeter.SetPosition(NeedlePosition(Module->GetLevel(1)));
    ShowMode();
  } catch (...) {
    // A failed tick changes nothing more; the next one starts afresh.
  }
}

// Places the indicator at once rather than waiting for the next tick to follow the mode.
void TFmRMSMeter::Press(int indicatorTop, float mode) {
  Knob.SetOpacity(kIndicatorOpacityPressed);
  Knob.SetTop(scale_.Px(indicatorTop));
  // The window is tied to its module before it can receive input; the check
  // only keeps a window made without one (tests, previews) harmless.
  if (Module)
    Module->SetParameterAutomated(kParamMode, mode);
}

void TFmRMSMeter::IPeakMouseDown(gui::TControl &, gui::TMouseButton, gui::TShiftState, int, int) {
  Press(kIndicatorTopPeak, 0.0f);
}

void TFmRMSMeter::IRMSMouseDown(gui::TControl &, gui::TMouseButton, gui::TShiftState, int, int) {
  Press(kIndicatorTopRMS, 1.0f);
}

void TFmRMSMeter::MouseUp(gui::TControl &, gui::TMouseButton, gui::TShiftState, int, int) {
  Knob.SetOpacity(kIndicatorOpacity);
}

void TFmRMSMeter::DIBStyleClick(gui::TControl &) {
  // Showing look A's switch face means this click goes to look B.
  const bool lookA = DIBStyle.ImageIndex() == kImageStyleWhite;
  if (lookA && !lookB_) {
    // If loading throws, lookB_ and every picture index stay as they were.
    LoadMeterImages(DIBImageList, scale_, true); // throws before anything changed
    lookB_ = true;
  }
  DIBStyle.SetImageIndex(lookA ? kImageStyleOld : kImageStyleWhite);
  DIBImageContainer.SetImageIndex(lookA ? kImageBackgroundOld : kImageBackground);
  RightMeter.SetImageIndex(lookA ? kImageYellow : kImageOld);
  LeftMeter.SetImageIndex(lookA ? kImageYellow : kImageOld);
}

} // namespace nimbrel::quorlin
