/*
 * Lists the fields of the bound dialog and drives controls through the system's input queue, so
 * keys and clicks take the road of a real user's. Such input goes to the foreground window, and
 * keys to the focused control, so a test calls ShowInFront first and FocusAndPump before sending
 * keys. SendKey pumps messages itself; ClickAt does not, so its caller pumps until the effect
 * shows.
 */
#include "controls_test_support.h"

KIV_BEGIN_CLASS(TBoundForm, TForm)
  KIV_FIELD(Number)
  KIV_FIELD(Delay)
  KIV_FIELD(Erase)
  KIV_FIELD(Level)
  KIV_FIELD(Corners)
  KIV_FIELD(tbNumber)
  KIV_FIELD(tNumber)
  KIV_FIELD(cbErase)
  KIV_FIELD(cbLevel)
  KIV_FIELD(ePasswordDelay)
  KIV_FIELD(udPasswordDelay)
  KIV_FIELD(cbDelayUnits)
  KIV_FIELD(corCorners)
  KIV_FIELD(tHots)
  KIV_FIELD(btnOk)
  KIV_FIELD(btnCancel)
  KIV_FIELD(conNumber)
  KIV_FIELD(conHots)
  KIV_FIELD(conDelayMagnitude)
  KIV_FIELD(conDelayUnits)
KIV_END_CLASS

namespace ctltest {

void SendKey(WORD Vk, bool Shift) {
  INPUT In[4] = {};
  int N = 0;
  auto Key = [&](WORD K, bool Up) {
    In[N].type = INPUT_KEYBOARD;
    In[N].ki.wVk = K;
    In[N].ki.dwFlags = Up ? KEYEVENTF_KEYUP : 0;
    ++N;
  };
  if (Shift) Key(VK_SHIFT, false);
  Key(Vk, false);
  Key(Vk, true);
  if (Shift) Key(VK_SHIFT, true);
  SendInput(N, In, sizeof(INPUT));
  Pump(30);
}

void TypeText(const char* Text) {
  for (const char* p = Text; *p; ++p) {
    // The low byte is the virtual key and bit 0 of the high byte means Shift: on a US layout 'A'
    // gives 0x0141, key 0x41 with Shift.
    const SHORT Scan = VkKeyScanA(*p);
    SendKey(LOBYTE(Scan), (HIBYTE(Scan) & 1) != 0);
  }
}

void ClickAt(TPoint P, bool Right) {
  SetCursorPos(P.X, P.Y);
  INPUT In[2] = {};
  In[0].type = In[1].type = INPUT_MOUSE;
  In[0].mi.dwFlags = Right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
  In[1].mi.dwFlags = Right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
  SendInput(2, In, sizeof(INPUT));
}

TPoint CentreOf(TWinControl* C) {
  return C->ClientToScreen(TPoint(C->Width() / 2, C->Height() / 2));
}

void ShowInFront(TCustomForm* Form) {
  Form->Show();
  SetForegroundWindow(Form->Handle());
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Form->Handle(); }));
  Pump(50);
}

void FocusAndPump(TWinControl* C) {
  C->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == C->Handle(); }));
}

TChangeCounter::TChangeCounter(TKivValue* Value) {
  Watcher = Create<TKivValueController>(nullptr);
  Watcher->OnChange = TNotifyEvent::Bind<&TChangeCounter::OnChange>(this);
  Watcher->SetValue(Value);
}

TChangeCounter::~TChangeCounter() { TObject::Free(Watcher); }

}  // namespace ctltest
