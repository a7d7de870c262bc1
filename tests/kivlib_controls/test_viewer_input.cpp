// The viewers' mouse events, clicks and refusable up-down changes, by real input on the bound
// dialog of fixtures/bound.dfm.
#include "controls_test_support.h"

#include <commctrl.h>

using namespace ctltest;

namespace {

String NameOf(TObject* Sender) { return static_cast<TComponent*>(Sender)->Name(); }

struct TRecorder {
  std::vector<String> Log;
  void Down(TObject* S, TMouseButton, TShiftState Sh, int X, int Y) {
    Log.push_back("Down " + NameOf(S) + (Sh.Contains(ssDouble) ? " double " : " ") + IntToStr(X) +
                  "," + IntToStr(Y));
  }
  void Up(TObject* S, TMouseButton, TShiftState, int X, int Y) {
    Log.push_back("Up " + NameOf(S) + " " + IntToStr(X) + "," + IntToStr(Y));
  }
  void Click(TObject* S) { Log.push_back("Click " + NameOf(S)); }
  void DblClick(TObject* S) { Log.push_back("DblClick " + NameOf(S)); }
  void Watch(TControl* C) {
    C->OnMouseDown = TMouseEvent::Bind<&TRecorder::Down>(this);
    C->OnMouseUp = TMouseEvent::Bind<&TRecorder::Up>(this);
    C->OnClick = TNotifyEvent::Bind<&TRecorder::Click>(this);
    C->OnDblClick = TNotifyEvent::Bind<&TRecorder::DblClick>(this);
  }
  String Joined() const {
    String S;
    for (const String& E : Log) S += (S.empty() ? "" : " | ") + E;
    return S;
  }
};

void Mouse(DWORD Flag) {
  INPUT In = {};
  In.type = INPUT_MOUSE;
  In.mi.dwFlags = Flag;
  SendInput(1, &In, sizeof(INPUT));
}

void DoubleClickAt(TPoint P) {
  ClickAt(P);
  Mouse(MOUSEEVENTF_LEFTDOWN);
  Mouse(MOUSEEVENTF_LEFTUP);
}

// Without the hot-corner service the picker opens no menu, so its clicks are its own.
class ViewerInput : public ::testing::Test {
protected:
  void SetUp() override {
    SetEnvironmentVariableA("KIV_STUB_HOTS", "0");
    Form = Create<TBoundForm>(nullptr);
  }
  void TearDown() override {
    TObject::Free(Form);
    Application->ProcessMessages();
  }
  TBoundForm* Form = nullptr;
};

}  // namespace

// The edit and the corners picker take clicks and double clicks from the mouse in the
// platform's order; the check box clicks once, from its notification.
TEST_F(ViewerInput, TheViewersMouseEventsAndClicksComeInThePlatformsOrder) {
  ShowInFront(Form);
  TRecorder R;
  struct Target {
    TControl* Control;
    TPoint At;
    bool Double;  // a double click makes its OnDblClick
  };
  const Target Targets[] = {{Form->ePasswordDelay, TPoint(10, 6), true},
                            {Form->corCorners, TPoint(80, 60), true},
                            {Form->cbErase, TPoint(6, 6), false}};
  for (const Target& T : Targets) {
    SCOPED_TRACE(T.Control->Name());
    R.Log.clear();
    R.Watch(T.Control);
    const String N = T.Control->Name();
    const String Where = IntToStr(T.At.X) + "," + IntToStr(T.At.Y);
    ClickAt(T.Control->ClientToScreen(T.At));
    PumpUntil([&] { return R.Log.size() >= 3; });
    Pump(40);
    EXPECT_EQ(R.Joined(), "Down " + N + " " + Where + " | Click " + N + " | Up " + N + " " + Where);
    Pump(GetDoubleClickTime() + 20);
    if (!T.Double) continue;
    R.Log.clear();
    DoubleClickAt(T.Control->ClientToScreen(T.At));
    PumpUntil([&] { return R.Log.size() >= 6; });
    Pump(40);
    EXPECT_EQ(R.Joined(), "Down " + N + " " + Where + " | Click " + N + " | Up " + N + " " + Where +
                              " | DblClick " + N + " | Down " + N + " double " + Where + " | Up " +
                              N + " " + Where);
    Pump(GetDoubleClickTime() + 20);
  }
}

namespace {

struct TChanging {
  bool Allow;
  int Asked = 0, Clicks = 0;
  void Changing(TObject*, bool& AllowChange) {
    ++Asked;
    AllowChange = Allow;
  }
  void UDClick(TObject*, TUDBtnType) { ++Clicks; }
};

}  // namespace

// The bound up-down's OnChanging may refuse an arrow's change: the edit keeps its text and the
// value its number.
TEST_F(ViewerInput, TheUpDownsOnChangingMayRefuseTheArrowsChange) {
  ShowInFront(Form);
  TKivUpDown* U = Form->udPasswordDelay;
  for (bool Allow : {false, true}) {
    SCOPED_TRACE(Allow ? "allowed" : "refused");
    TChanging H{Allow};
    U->OnChanging = TUDChangingEvent::Bind<&TChanging::Changing>(&H);
    U->OnClick = TUDClickEvent::Bind<&TChanging::UDClick>(&H);
    const String Text = Form->ePasswordDelay->Text();
    const int Value = Form->Delay->GetValue();
    const int Position = U->Position();
    ClickAt(U->ClientToScreen(TPoint(U->Width() / 2, 4)));  // the upper arrow
    ASSERT_TRUE(PumpUntil([&] { return H.Asked > 0; })) << "the up-down never asked";
    Pump(80);
    EXPECT_EQ(U->Position() != Position, Allow);
    EXPECT_EQ(Form->ePasswordDelay->Text() != Text, Allow) << Form->ePasswordDelay->Text();
    EXPECT_EQ(Form->Delay->GetValue() != Value, Allow);
    EXPECT_EQ(H.Clicks, Allow ? 1 : 0);
    U->OnChanging = nullptr;
    U->OnClick = nullptr;
    Pump(GetDoubleClickTime() + 20);
  }
}

// The bound edit's window made again on the shown dialog (its Ctl3D changed): the up-down is
// attached to the new window, its arrow writes there and the value follows.
TEST_F(ViewerInput, TheUpDownFollowsItsEditsWindowMadeAgain) {
  ShowInFront(Form);
  TKivUpDown* U = Form->udPasswordDelay;
  TKivEdit* E = Form->ePasswordDelay;
  const HWND Old = E->Handle();
  E->SetCtl3D(!E->Ctl3D());
  Pump(20);
  ASSERT_NE(E->Handle(), Old);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(U->Handle(), UDM_GETBUDDY, 0, 0)), E->Handle());
  const String Text = E->Text();
  const int Value = Form->Delay->GetValue();
  const int Position = U->Position();
  ClickAt(U->ClientToScreen(TPoint(U->Width() / 2, 4)));  // the upper arrow
  ASSERT_TRUE(PumpUntil([&] { return Form->Delay->GetValue() != Value; })) << "the value stayed";
  Pump(50);
  EXPECT_NE(E->Text(), Text);
  EXPECT_GT(U->Position(), Position);
  EXPECT_EQ(E->Text(), IntToStr(U->Position()));
}
