/*
 * Registers the test form's fields and handlers by name, and wraps SendInput so that tests can
 * drive it with real keyboard and mouse input. The fixture makes a fresh form for each test and
 * shows it on demand.
 */
#include "input_test_form.h"

KIV_BEGIN_CLASS(TInputTestForm, TForm)
  KIV_FIELD(Edit1)
  KIV_FIELD(Edit2)
  KIV_FIELD(CheckBox1)
  KIV_FIELD(ListBox1)
  KIV_FIELD(ComboBox1)
  KIV_FIELD(Panel1)
  KIV_FIELD(GroupBox1)
  KIV_FIELD(Label1)
  KIV_FIELD(RadioButton1)
  KIV_FIELD(Button1)
  KIV_FIELD(Memo1)
  KIV_FIELD(TrackBar1)
  KIV_FIELD(UpDown1)
  KIV_FIELD(PageControl1)
  KIV_FIELD(FormMenu)
  KIV_FIELD(EditMenu)
  KIV_FIELD(PanelMenu)
  KIV_METHOD(AnyStartDrag)
  KIV_METHOD(AcceptDragOver)
  KIV_METHOD(RefuseDragOver)
  KIV_METHOD(FormDragOver)
  KIV_METHOD(AnyDragDrop)
  KIV_METHOD(FormDragDrop)
  KIV_METHOD(AnyEndDrag)
  KIV_METHOD(ListDrawItem)
  KIV_METHOD(ComboDrawItem)
  KIV_METHOD(ListMeasureItem)
KIV_END_CLASS

namespace inputtest {

// With Up false only the press is sent, so the key stays down until KeyUp gets the same Vk.
void SendKey(WORD Vk, bool Up) {
  INPUT In[2] = {};
  In[0].type = In[1].type = INPUT_KEYBOARD;
  In[0].ki.wVk = In[1].ki.wVk = Vk;
  In[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(Up ? 2 : 1, In, sizeof(INPUT));
}

void KeyUp(WORD Vk) {
  INPUT In = {};
  In.type = INPUT_KEYBOARD;
  In.ki.wVk = Vk;
  In.ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(1, &In, sizeof(INPUT));
}

void MoveTo(TPoint P) {
  SetCursorPos(P.X, P.Y);
  INPUT In = {};
  In.type = INPUT_MOUSE;
  In.mi.dwFlags = MOUSEEVENTF_MOVE;
  // A relative move of zero distance: the pointer stays where SetCursorPos put it, but a mouse
  // event enters the input stream.
  SendInput(1, &In, sizeof(INPUT));
}

void Button(DWORD Flag) {
  INPUT In = {};
  In.type = INPUT_MOUSE;
  In.mi.dwFlags = Flag;
  SendInput(1, &In, sizeof(INPUT));
}

TPoint CentreOf(TControl* C) {
  return C->ClientToScreen(TPoint(C->Width() / 2, C->Height() / 2));
}

void InputForm::SetUp() { Form = Create<TInputTestForm>(nullptr); }

void InputForm::TearDown() {
  TObject::Free(Form);
  // Handles messages still queued after the form is gone, before the next test starts.
  Application->ProcessMessages();
}

void InputForm::ShowInFront() {
  Form->Show();
  SetForegroundWindow(Form->Handle());
  // Keyboard input goes to the foreground window, so nothing may be sent before the form is there.
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Form->Handle(); }));
  Pump(50);
}

}  // namespace inputtest
