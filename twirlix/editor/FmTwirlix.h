#pragma once
// TFmTwirlix: the spin plug-in's editor form, 454 x 237. A background picture
// with printed captions, three labels in the display font (process type,
// coefficient count, LFO frequency) and the LFO-speed dial. Pressing the type
// label steps the process type, pressing the colour label steps the
// coefficient count, turning the dial sets the LFO speed; two printed areas of
// the picture react to presses (a random process type, the vendor's web page).
// The press areas are those of the artwork (resources/SpinLayout.h).
//
// The form keeps a non-owning Module reference, set right after construction;
// nothing that runs during construction uses it. The module's change handlers
// write back into the labels and the dial through the Show* operations (on the
// editor's thread only: TTwirlixEditorWindow takes up there what the module
// accepted on other threads).
//
// Decisions of this editor:
//  - On opening, ShowModuleState shows what the module holds (type label and
//    its index, colour label and its index, dial, Hz text) instead of the
//    design captions, without sending anything to the host: a musician reads
//    the editor as the plug-in's state.
//  - The indices wrap at the ends of their ranges, also from an index that is
//    still 0 (nothing known): a right press on the type label at 0 gives 10,
//    never process type -1; on the colour label it gives 5.
//  - A picture that cannot be found or decoded leaves its control empty (the
//    window still opens); nothing is reported, as nothing can be shown to the
//    host.
//  - The type and colour fields react wherever they are printed, not only on
//    their labels' text: a musician aims at the field, and the caption text
//    alone is a small fraction of it. A press on a field is a press on its
//    label (same handler and buttons); the field's printed step marks step
//    back (pointing left, as a right press) and forward (pointing right, as a
//    left press) with any button, so stepping back needs no right button.
//  - The web page goes through the platform's opener (platform/WebBrowser.h:
//    on Linux xdg-open, started without a shell).
//  - Scale: the form opens at 1x, as it always did. SetUiScale lays it out
//    again at the nearest of 1x, 1.5x and 2x: the client size, the labels'
//    places and font height, the dial's place, the pictures at that scale and
//    every press area, all from resources/SpinLayout.h through the one rule
//    of resources/PictureScale.h. The plug-in carries its pictures at 1x and
//    2x; the 1.5x ones are made from the 2x ones (gui/ReducedPicture.h), once
//    per process. The dial turns by the pointer's angle round its centre, so
//    its drag and hover follow its scaled bounds.
#include <cstdint>
#include <string>

#include "gui/Dial32.h"
#include "gui/Form.h"
#include "gui/Image32.h"
#include "gui/Label.h"
#include "resources/PictureScale.h"

namespace nimbrel::twirlix {

class TTwirlixModule;

class TFmTwirlix : public gui::TForm {
public:
  // At 1x.
  static constexpr int kClientWidth = 454;
  static constexpr int kClientHeight = 237;

  // Lays out the controls at 1x and runs FormCreate, which loads the 1x
  // pictures; with `picturesWithScale` the pictures wait for the first
  // SetUiScale instead (the plug-in's window, which is given its scale before
  // it is shown: an editor opened at 2x decodes no 1x picture).
  explicit TFmTwirlix(bool picturesWithScale = false);

  gui::TImage32 Background{this};
  gui::TLabel LbType{&Background};
  gui::TLabel LbColour{&Background};
  gui::TLabel LbShowHz{&Background};
  gui::TDial32 LFOSpeed{&Background};
  TTwirlixModule *Module = nullptr;

  // Handlers.
  void LFOSpeedChange(gui::TControl &sender);
  void LbTypeMouseDown(gui::TControl &sender, gui::TMouseButton button, gui::TShiftState shift, int x, int y);
  void LbColourMouseDown(gui::TControl &sender, gui::TMouseButton button, gui::TShiftState shift, int x, int y);
  void FormCreate();
  void BackgroundMouseDown(gui::TControl &sender, gui::TMouseButton button, gui::TShiftState shift, int x, int y);

  // What the module writes (editor thread only).
  // The Process Type handler accepted m: the label follows unless its index
  // already is m (the editor set it before sending).
  void ShowProcessType(std::int32_t m);
  // The Coefficients handler accepted n: the colour caption; the index stays.
  void ShowCoefficientCount(std::int32_t n);
  // The LFO speed became x with frequency f: the dial's position (the whole
  // number nearest x * 100) and the Hz text. With `raiseChange` the dial's
  // OnChange follows a real change, so the rounded speed is reported to the
  // host while the module's change is still in progress (the echo); without,
  // the dial moves silently.
  void ShowLfoSpeed(float x, float f, bool raiseChange);
  // Shows the module's current values (labels, indices, dial, Hz text); sends
  // nothing and changes no parameter. Needs Module.
  void ShowModuleState();

  // The dial position that shows LFO speed x.
  static float DialPositionFor(float x);

  // Lays the form out at the scale nearest `factor` (see above).
  void SetUiScale(double factor) override;
  resources::TPictureScale PictureScale() const { return scale_; }

private:
  void Layout(resources::TPictureScale scale);
  void LoadPictures(resources::TPictureScale scale);
  resources::TPictureScale scale_ = resources::kScale100;
  bool picturesWithScale_ = false; // FormCreate leaves the pictures to SetUiScale
  bool laidOut_ = false;           // the pictures of scale_ are loaded
  void SetDialSilently(float position);
  void SendParameter(std::int32_t index, float value);
};

} // namespace nimbrel::twirlix
