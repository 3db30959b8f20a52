#pragma once
// TFmRMSMeter: the meter's editor window. Two needle meters (left and right
// channel), a mode indicator beside the Peak and RMS click areas, and a style
// switch between two looks. A 40 ms timer reads the module's two levels and
// sets each needle to the frame of its strip that the needle scale gives
// (NeedleScale.h); the needles have no ballistics of their own.
//
// Layout (client pixels at 1x, from resources/MeterLayout.h; all on the
// container, painted in this order):
//   DIBImageContainer  0,0    454x187  background picture, centred
//   LeftMeter          7,91   166x97   needle strip, frame = Position 0..62
//   Knob               351,111 28x26   the mode indicator, opacity 200
//   RightMeter         172,91 166x97   as LeftMeter
//   IPeak              356,115 73x23   invisible click area: Peak
//   IRMS               356,145 72x24   invisible click area: RMS
//   DIBStyle           352,84  85x22   style switch face, centred
// The meters are disabled, so the mouse passes through them.
//
// Looks: A (every new window) = background 0, strips 4, switch face 6;
//        B                     = background 1, strips 3, switch face 5.
// A click on the style switch toggles them; the needles keep their positions.
// Look B's pictures are decoded when B is first chosen (a window that is
// never switched decodes half the pictures); when they cannot be had, the
// click changes nothing.
//
// Presses: any button on IPeak or IRMS dims the indicator (opacity 100), moves
// it beside the area (top 111 or 141) and sets the module's Mode to 0.0 or 1.0
// through SetParameterAutomated (so the host hears of it); the release restores
// opacity 200.
//
// The indicator follows the module's Mode: a new window shows it beside the
// mode the module is in when the window is tied to it (AttachModule), and each
// timer tick moves it there when the mode changed by other means (the host's
// automation, a program), so that what it shows and what the needles follow
// agree. A press places it at once.
//
// Scale: the window opens at 1x; SetUiScale lays it out again at the nearest
// of 1x, 1.5x and 2x (resources/PictureScale.h): client size, every control's
// place and size, the lamp's two places and the pictures at that scale (the
// 1.5x ones made from the 2x ones), keeping the look, the needles and the
// lamp where they were.
//
// Threads: everything here runs on the editor's thread (the host's window
// thread). The levels and the mode are read from the module without locks;
// each is a single atomic.
#include <cstdint>

#include "gui/Form.h"
#include "quorlin/editor/DIBControls.h"
#include "quorlin/editor/DIBTimer.h"
#include "resources/PictureScale.h"

namespace nimbrel::quorlin {

class TPMModule;

inline constexpr int kMeterClientWidth = 454;
inline constexpr int kMeterClientHeight = 187;
inline constexpr int kIndicatorTopPeak = 111;
inline constexpr int kIndicatorTopRMS = 141;
inline constexpr std::uint8_t kIndicatorOpacity = 200;
inline constexpr std::uint8_t kIndicatorOpacityPressed = 100;
inline constexpr int kMeterTimerInterval = 40;

class TFmRMSMeter : public gui::TForm {
public:
  // Loads the 1x pictures from the plug-in's resources; throws when they
  // cannot be had (see MeterImages.h). With `picturesWithScale` the pictures
  // wait for the first SetUiScale instead, which then throws so (the
  // plug-in's window, given its scale before it is shown: an editor opened at
  // 2x decodes no 1x picture).
  explicit TFmRMSMeter(bool picturesWithScale = false);
  ~TFmRMSMeter() override;

  // Ties the window to its module and shows the indicator beside the module's
  // current mode. Null leaves the window untied (ticks do nothing).
  void AttachModule(TPMModule *module);

  // --- Handlers -------------------------------------------------------------------
  // Moves both needles to the module's levels and the indicator to its mode.
  void DIBTimerTimer(TDIBTimer &sender);
  void IPeakMouseDown(gui::TControl &sender, gui::TMouseButton button, gui::TShiftState shift, int x, int y);
  void IRMSMouseDown(gui::TControl &sender, gui::TMouseButton button, gui::TShiftState shift, int x, int y);
  // The form's own MouseUp (a control's press release) stays reachable beside it.
  using gui::TForm::MouseUp;
  void MouseUp(gui::TControl &sender, gui::TMouseButton button, gui::TShiftState shift, int x, int y);
  void DIBStyleClick(gui::TControl &sender);

  // --- Published fields, in the sheet's order ----------------------------------------
  TDIBImageContainer DIBImageContainer{this};
  TDIBImageList DIBImageList;
  TDIBSettings DIBSettings;
  TDIBKnob LeftMeter{&DIBImageContainer};
  TDIBImage Knob{&DIBImageContainer};
  TDIBKnob RightMeter{&DIBImageContainer};
  TDIBTimer DIBTimer{*this};
  TDIBImage IPeak{&DIBImageContainer};
  TDIBImage IRMS{&DIBImageContainer};
  TDIBImage DIBStyle{&DIBImageContainer};

  // The owning module; not owned, never freed here.
  TPMModule *Module = nullptr;

  // Lays the window out at the scale nearest `factor` (see above); throws
  // as the constructor does when the pictures cannot be had.
  void SetUiScale(double factor) override;
  resources::TPictureScale PictureScale() const { return scale_; }

private:
  void SetupMeter(TDIBKnob &meter, const char *name, int left);
  void Place(resources::TPictureScale scale);
  resources::TPictureScale scale_ = resources::kScale100;
  bool laidOut_ = false; // the pictures of scale_ are in the list
  bool lookB_ = false;   // look B's pictures are among them (loaded when first chosen)
  void ShowMode();
  void Press(int indicatorTop, float mode);
};

} // namespace nimbrel::quorlin
