// The animation form driven tick by tick: the tick benchmark's view of TSaverForm.
#pragma once

#include <windows.h>

namespace bench {

class TTicker {
public:
  virtual ~TTicker() = default;
  // One tick of the form, exactly what its timer event does.
  virtual void Tick() = 0;
  // The window the form paints on.
  virtual HWND Window() = 0;
};

// A full-screen animation form with the settings given (applied in-process, so values beyond
// the settings' own ranges reach the form), its timer stopped; null when this build has no form.
TTicker* CreateSaverTicker(int Number, int Length, int Colours);

}  // namespace bench
