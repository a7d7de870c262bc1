// Mnemonics: the letter marked with '&' in a caption, pressed with Alt (or alone where the
// focused control takes no characters). Only controls the user can reach answer: visible and
// enabled, in visible and enabled parents. A letter that one control answers makes it act (a
// button clicks, a check box toggles, a radio button is checked, a label focuses its
// FocusControl); a letter that several answer moves the focus on to the next of them, in the
// order of the controls, without acting. When no button or label has the letter, every other
// reachable control is asked in that order, until one answers: a control of the program's own
// (a link, a custom button) handles CM_DIALOGCHAR for its own accelerator.
#include <vector>

#include "forms.h"
#include "stdctrls.h"

namespace {

struct TMnemonic {
  TControl* Control;    // whose caption holds the letter
  TWinControl* Target;  // what gets the focus
};

// The control that the mnemonic Key of C focuses, or null when C has no such mnemonic.
TWinControl* MnemonicTarget(TControl* C, WPARAM Key) {
  if (auto* B = dynamic_cast<TButtonControl*>(C)) return IsAccel(Key, B->Caption()) ? B : nullptr;
  if (auto* L = dynamic_cast<TCustomLabel*>(C))
    return L->ShowAccelChar() && IsAccel(Key, L->Caption()) ? L->FocusControl() : nullptr;
  return nullptr;
}

// Whether C is a kind whose mnemonic MnemonicTarget knows (answering or not).
bool KnownKind(TControl* C) {
  return dynamic_cast<TButtonControl*>(C) || dynamic_cast<TCustomLabel*>(C);
}

// Collects the reachable controls under Parent that answer Key, in order; Start becomes the
// index of the first one after Focused. Others gets the reachable controls of other kinds.
void Collect(TWinControl* Parent, WPARAM Key, TWinControl* Focused, std::vector<TMnemonic>& Found,
             size_t& Start, std::vector<TControl*>& Others) {
  for (int I = 0; I < Parent->ControlCount(); ++I) {
    TControl* C = Parent->Controls(I);
    if (!C->Visible() || !C->Enabled()) continue;
    if (KnownKind(C)) {
      TWinControl* Target = MnemonicTarget(C, Key);
      if (Target && Target->CanFocus()) Found.push_back({C, Target});
    } else {
      Others.push_back(C);
    }
    if (C == Focused) Start = Found.size();
    if (auto* W = dynamic_cast<TWinControl*>(C))
      Collect(W, Key, Focused, Found, Start, Others);
  }
}

}  // namespace

void TCustomForm::CMDialogChar(TMessage& Message) {
  Message.Result = 0;
  std::vector<TMnemonic> Found;
  std::vector<TControl*> Others;
  size_t Start = 0;
  Collect(this, Message.WParam, FActiveControl, Found, Start, Others);
  if (Found.size() == 1) {
    Message.Result = Found[0].Control->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam);
    return;
  }
  if (Found.empty()) {
    // An answer may free controls of the form: nothing is asked after it.
    for (TControl* C : Others)
      if ((Message.Result = C->Perform(CM_DIALOGCHAR, Message.WParam, Message.LParam)) != 0)
        return;
    return;
  }
  for (size_t K = 0; K < Found.size(); ++K) {
    const TMnemonic& M = Found[(Start + K) % Found.size()];
    if (M.Target != FActiveControl) {
      M.Target->SetFocus();
      break;
    }
  }
  Message.Result = Found.empty() ? 0 : 1;
}
