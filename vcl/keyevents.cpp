// Key events: OnKeyDown, OnKeyPress and OnKeyUp of windowed controls, after the message loop's
// pre-processing (dialog keys, mnemonics) and after the form's own handlers when the form
// previews keys. A handler that sets the key to 0 keeps the message from the window.
#include "controls.h"
#include "forms.h"

TShiftState KeyboardShiftState() {
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
  if (GetKeyState(VK_MENU) < 0) S.Include(ssAlt);
  if (GetKeyState(VK_LBUTTON) < 0) S.Include(ssLeft);
  if (GetKeyState(VK_RBUTTON) < 0) S.Include(ssRight);
  if (GetKeyState(VK_MBUTTON) < 0) S.Include(ssMiddle);
  return S;
}

TShiftState KeyDataToShiftState(LPARAM KeyData) {
  TShiftState S;
  if (GetKeyState(VK_SHIFT) < 0) S.Include(ssShift);
  if (GetKeyState(VK_CONTROL) < 0) S.Include(ssCtrl);
  if (KeyData & 0x20000000) S.Include(ssAlt);  // the context code: Alt is down
  return S;
}

namespace {
// The form that previews the control's keys, if any.
TWinControl* PreviewingForm(TWinControl* Control) {
  TCustomForm* Form = GetParentForm(Control);
  if (!Form || Form == Control || !Form->KeyPreview()) return nullptr;
  return Form;
}
}  // namespace

void TWinControl::KeyDown(WORD& Key, TShiftState Shift) {
  if (OnKeyDown) OnKeyDown(this, Key, Shift);
}

void TWinControl::KeyUp(WORD& Key, TShiftState Shift) {
  if (OnKeyUp) OnKeyUp(this, Key, Shift);
}

void TWinControl::KeyPress(char& Key) {
  if (OnKeyPress) OnKeyPress(this, Key);
}

bool TWinControl::DoKeyDown(TMessage& Message) {
  TComponentWatch Self(this);
  if (TWinControl* Form = PreviewingForm(this))
    if (Form->DoKeyDown(Message) || !Self.Alive()) return true;
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  WORD Key = static_cast<WORD>(Message.WParam);
  KeyDown(Key, KeyDataToShiftState(Message.LParam));
  if (!Self.Alive()) return true;
  Message.WParam = Key;
  return Key == 0;
}

bool TWinControl::DoKeyUp(TMessage& Message) {
  TComponentWatch Self(this);
  if (TWinControl* Form = PreviewingForm(this))
    if (Form->DoKeyUp(Message) || !Self.Alive()) return true;
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  WORD Key = static_cast<WORD>(Message.WParam);
  KeyUp(Key, KeyDataToShiftState(Message.LParam));
  if (!Self.Alive()) return true;
  Message.WParam = Key;
  return Key == 0;
}

bool TWinControl::DoKeyPress(TMessage& Message) {
  TComponentWatch Self(this);
  if (TWinControl* Form = PreviewingForm(this))
    if (Form->DoKeyPress(Message) || !Self.Alive()) return true;
  if (FControlStyle.Contains(csNoStdEvents)) return false;
  char Key = static_cast<char>(Message.WParam);
  KeyPress(Key);
  if (!Self.Alive()) return true;
  Message.WParam = static_cast<unsigned char>(Key);
  return Key == 0;
}
