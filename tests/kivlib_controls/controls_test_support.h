// Shared by the controls tests: the bound dialog of fixtures/bound.dfm, message pumping, real
// input, and a watcher that counts a value's change notifications.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "forms.h"
#include "kivlib_controls.h"
#include "ui_support.h"

class TBoundForm : public TForm {
  KIV_CLASS(TBoundForm)
public:
  explicit TBoundForm(TComponent* AOwner) : TForm(AOwner) {}
  TBoundForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}

  TKivVInteger* Number = nullptr;
  TKivVInteger* Delay = nullptr;
  TKivVBoolean* Erase = nullptr;
  TKivVIndex* Level = nullptr;
  TKivVString* Corners = nullptr;
  TKivTrackBar* tbNumber = nullptr;
  TLabel* tNumber = nullptr;
  TKivCheckBox* cbErase = nullptr;
  TKivComboBox* cbLevel = nullptr;
  TKivEdit* ePasswordDelay = nullptr;
  TKivUpDown* udPasswordDelay = nullptr;
  TKivComboBox* cbDelayUnits = nullptr;
  TKivCorners* corCorners = nullptr;
  TLabel* tHots = nullptr;
  TButton* btnOk = nullptr;
  TButton* btnCancel = nullptr;
  TKivTextIntegerRangeController* conNumber = nullptr;
  TKivTextHotServicesController* conHots = nullptr;
  TKivEditIntegerMagnitudeController* conDelayMagnitude = nullptr;
  TKivListBoxTwoUnitsController* conDelayUnits = nullptr;
};

namespace ctltest {

using uitest::FreeDeleter;
using uitest::Owned;
using uitest::Pump;
using uitest::PumpUntil;
void SendKey(WORD Vk, bool Shift = false);
void TypeText(const char* Text);
void ClickAt(TPoint P, bool Right = false);
TPoint CentreOf(TWinControl* C);
// Shows the form in front and waits until it is active.
void ShowInFront(TCustomForm* Form);
void FocusAndPump(TWinControl* C);

// Counts the change notifications of one value (a watcher of its own).
struct TChangeCounter {
  explicit TChangeCounter(TKivValue* Value);
  ~TChangeCounter();
  int Changes = 0;
  TKivValueController* Watcher;
  void OnChange(TObject*) { ++Changes; }
};

}  // namespace ctltest
