// The mouse events, the clicks they make and the changes a handler may refuse, by real input
// on the dialog of input_fixtures/inputtest.dfm.
#include "input_test_form.h"

#include <commctrl.h>

#include "stream.h"

using namespace inputtest;

namespace {

String ShiftText(TShiftState S) {
  String T;
  const std::pair<TShiftStateFlag, char> Letters[] = {{ssShift, 'S'}, {ssCtrl, 'C'},
                                                      {ssAlt, 'A'},   {ssLeft, 'l'},
                                                      {ssRight, 'r'}, {ssMiddle, 'm'},
                                                      {ssDouble, 'D'}};
  for (const auto& L : Letters)
    if (S.Contains(L.first)) T += L.second;
  return "[" + T + "]";
}

const char* ButtonText(TMouseButton B) { return B == mbLeft ? "L" : B == mbRight ? "R" : "M"; }

String NameOf(TObject* Sender) { return static_cast<TComponent*>(Sender)->Name(); }

// What the handlers saw: the buttons and clicks in order, the moves apart.
struct TRecorder {
  std::vector<String> Log;
  struct TMove {
    TObject* Sender;
    TShiftState Shift;
    int X, Y;
  };
  std::vector<TMove> Moves;
  std::function<void(TObject*)> OnDown;  // run inside OnMouseDown

  void Down(TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
    Log.push_back("Down " + NameOf(S) + " " + ButtonText(B) + " " + ShiftText(Sh) + " " +
                  IntToStr(X) + "," + IntToStr(Y));
    if (OnDown) OnDown(S);
  }
  void Up(TObject* S, TMouseButton B, TShiftState Sh, int X, int Y) {
    Log.push_back("Up " + NameOf(S) + " " + ButtonText(B) + " " + ShiftText(Sh) + " " +
                  IntToStr(X) + "," + IntToStr(Y));
  }
  void Move(TObject* S, TShiftState Sh, int X, int Y) { Moves.push_back({S, Sh, X, Y}); }
  void Click(TObject* S) { Log.push_back("Click " + NameOf(S)); }
  void DblClick(TObject* S) { Log.push_back("DblClick " + NameOf(S)); }

  void Watch(TControl* C) {
    C->OnMouseDown = TMouseEvent::Bind<&TRecorder::Down>(this);
    C->OnMouseUp = TMouseEvent::Bind<&TRecorder::Up>(this);
    C->OnMouseMove = TMouseMoveEvent::Bind<&TRecorder::Move>(this);
    C->OnClick = TNotifyEvent::Bind<&TRecorder::Click>(this);
    C->OnDblClick = TNotifyEvent::Bind<&TRecorder::DblClick>(this);
  }
  int Count(const String& Prefix) const {
    int N = 0;
    for (const String& L : Log) N += L.compare(0, Prefix.size(), Prefix) == 0;
    return N;
  }
};

String Joined(const std::vector<String>& L) {
  String S;
  for (const String& E : L) S += (S.empty() ? "" : " | ") + E;
  return S;
}

struct TButtonFlags {
  TMouseButton Button;
  DWORD Down, Up;
};
const TButtonFlags Buttons[] = {{mbLeft, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP},
                                {mbRight, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP},
                                {mbMiddle, MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP}};

void ClickAt(TPoint P, DWORD Down = MOUSEEVENTF_LEFTDOWN, DWORD Up = MOUSEEVENTF_LEFTUP) {
  MoveTo(P);
  Button(Down);
  Button(Up);
}

void DoubleClickAt(TPoint P) {
  MoveTo(P);
  for (int I = 0; I < 2; ++I) {
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
  }
}

// Waits for N entries, then a little longer for any that should not come.
void AwaitLog(const TRecorder& R, size_t N) {
  PumpUntil([&] { return R.Log.size() >= N; });
  Pump(40);
}

class MouseForm : public InputForm {
protected:
  void SetUp() override {
    InputForm::SetUp();
    // No context menus: a right click would open one and wait.
    for (TControl* C : std::initializer_list<TControl*>{Form, Form->Panel1, Form->Label1})
      C->SetPopupMenu(nullptr);
    Form->ListBox1->SetDragMode(dmManual);
  }
  // A point of the form's client area with no control on it.
  TPoint FormSpot() { return TPoint(330, 290); }
};

}  // namespace

// Each button, plain and with Shift or Ctrl, on a windowed control, a windowless one and the
// form where no control is: the client coordinates, the buttons held, the modifiers, and a
// click from the left button only.
TEST_F(MouseForm, ButtonsReachTheControlUnderThePointerWithTheirShiftState) {
  ShowInFront();
  TRecorder R;
  struct Target {
    TControl* Control;
    TPoint At;  // in its client area
  };
  const Target Targets[] = {
      {Form->Panel1, TPoint(6, 5)}, {Form->Label1, TPoint(6, 5)}, {Form, FormSpot()}};
  struct Modifier {
    WORD Vk;
    const char* Letter;
  };
  const Modifier Modifiers[] = {{0, ""}, {VK_SHIFT, "S"}, {VK_CONTROL, "C"}};
  for (const Target& T : Targets) {
    R.Watch(T.Control);
    for (const Modifier& M : Modifiers) {
      // The buttons take turns, so that no two presses of one button make a double click.
      for (const TButtonFlags& B : Buttons) {
        SCOPED_TRACE(T.Control->Name() + " " + ButtonText(B.Button) + " " + M.Letter);
        R.Log.clear();
        if (M.Vk) SendKey(M.Vk, false);
        ClickAt(T.Control->ClientToScreen(T.At), B.Down, B.Up);
        if (M.Vk) KeyUp(M.Vk);
        const String Where = IntToStr(T.At.X) + "," + IntToStr(T.At.Y);
        const String Held = B.Button == mbLeft ? "l" : B.Button == mbRight ? "r" : "m";
        std::vector<String> Want{"Down " + T.Control->Name() + " " + ButtonText(B.Button) +
                                 " [" + M.Letter + Held + "] " + Where};
        if (B.Button == mbLeft) Want.push_back("Click " + T.Control->Name());
        Want.push_back("Up " + T.Control->Name() + " " + ButtonText(B.Button) + " [" +
                       M.Letter + "] " + Where);
        AwaitLog(R, Want.size());
        EXPECT_EQ(Joined(R.Log), Joined(Want));
      }
    }
    ASSERT_FALSE(R.Moves.empty()) << "no move reached it";
    EXPECT_EQ(R.Moves.back().Sender, T.Control);
    EXPECT_EQ(R.Moves.back().X, T.At.X);
    EXPECT_EQ(R.Moves.back().Y, T.At.Y);
    R.Moves.clear();
  }
  EXPECT_EQ(GetCapture(), nullptr) << "the mouse was not let go";
}

// A click and a double click on each control that takes clicks, in the platform's order.
TEST_F(MouseForm, ClicksAndDoubleClicksComeInThePlatformsOrder) {
  ShowInFront();
  TRecorder R;
  struct Target {
    TControl* Control;
    TPoint At;
  };
  const Target Targets[] = {{Form->Label1, TPoint(5, 4)},    {Form->Panel1, TPoint(30, 30)},
                            {Form->GroupBox1, TPoint(90, 30)}, {Form->Edit1, TPoint(30, 8)},
                            {Form->Memo1, TPoint(30, 8)},     {Form, FormSpot()}};
  for (const Target& T : Targets) {
    SCOPED_TRACE(T.Control->Name());
    R.Watch(T.Control);
    const String N = T.Control->Name();
    const TPoint P = T.Control->ClientToScreen(T.At);
    const String Where = IntToStr(T.At.X) + "," + IntToStr(T.At.Y);
    R.Log.clear();
    DoubleClickAt(P);
    const std::vector<String> Double{"Down " + N + " L [l] " + Where, "Click " + N,
                                     "Up " + N + " L [] " + Where,   "DblClick " + N,
                                     "Down " + N + " L [lD] " + Where, "Up " + N + " L [] " + Where};
    AwaitLog(R, Double.size());
    EXPECT_EQ(Joined(R.Log), Joined(Double));
    // Away from the double click, so that it is a click of its own.
    R.Log.clear();
    const TPoint Q = T.Control->ClientToScreen(TPoint(T.At.X + 10, T.At.Y + 2));
    ClickAt(Q);
    const String There = IntToStr(T.At.X + 10) + "," + IntToStr(T.At.Y + 2);
    const std::vector<String> Single{"Down " + N + " L [l] " + There, "Click " + N,
                                     "Up " + N + " L [] " + There};
    AwaitLog(R, Single.size());
    EXPECT_EQ(Joined(R.Log), Joined(Single));
  }
}

// The control that got the press keeps the mouse until the release: the moves and the release
// outside it come to it, in its coordinates, and make no click; nothing reaches what is under
// the pointer.
TEST_F(MouseForm, TheControlPressedHoldsTheMouseUntilTheRelease) {
  ShowInFront();
  TRecorder R, Others;
  Others.Watch(Form);
  Others.Watch(Form->GroupBox1);
  Others.Watch(Form->Memo1);
  for (TControl* C : std::initializer_list<TControl*>{Form->Panel1, Form->Label1}) {
    SCOPED_TRACE(C->Name());
    R.Log.clear();
    R.Moves.clear();
    Others.Log.clear();
    R.Watch(C);
    MoveTo(C->ClientToScreen(TPoint(3, 3)));
    Button(MOUSEEVENTF_LEFTDOWN);
    const TPoint Out(C->Width() + 60, C->Height() + 40);  // over the form or another control
    MoveTo(C->ClientToScreen(TPoint(C->Width() + 20, C->Height() + 10)));
    MoveTo(C->ClientToScreen(Out));
    ASSERT_TRUE(PumpUntil([&] { return !R.Moves.empty() && R.Moves.back().X == Out.X; }))
        << "the moves outside did not come to it";
    EXPECT_EQ(R.Moves.back().Sender, C);
    EXPECT_EQ(R.Moves.back().Y, Out.Y);
    EXPECT_EQ(ShiftText(R.Moves.back().Shift), "[l]");
    Button(MOUSEEVENTF_LEFTUP);
    AwaitLog(R, 2);
    const String Where = IntToStr(Out.X) + "," + IntToStr(Out.Y);
    EXPECT_EQ(Joined(R.Log), "Down " + C->Name() + " L [l] 3,3 | Up " + C->Name() + " L [] " + Where);
    EXPECT_TRUE(Others.Log.empty()) << Joined(Others.Log);
    EXPECT_EQ(GetCapture(), nullptr);
    // Moves after the release go to what is under the pointer again.
    R.Moves.clear();
    MoveTo(C->ClientToScreen(TPoint(Out.X + 2, Out.Y)));
    Pump(50);
    EXPECT_TRUE(R.Moves.empty());
  }
}

// Controls whose clicks come from the window's notifications click once, between the press
// and the release; a simple combo box's double click on its list is its OnDblClick.
TEST_F(MouseForm, NotificationClicksComeOnceBesideTheMouseEvents) {
  ShowInFront();
  struct Target {
    TWinControl* Control;
    TPoint At;
    bool InOrder;  // a list box clicks at the press, the others at the release
  };
  const Target Targets[] = {{Form->Button1, TPoint(20, 10), true},
                            {Form->CheckBox1, TPoint(8, 8), true},
                            {Form->RadioButton1, TPoint(8, 8), true},
                            {Form->ListBox1, TPoint(20, 5), false}};
  TRecorder R;
  for (const Target& T : Targets) {
    SCOPED_TRACE(T.Control->Name());
    R.Log.clear();
    R.Watch(T.Control);
    ClickAt(T.Control->ClientToScreen(T.At));
    AwaitLog(R, 3);
    const String N = T.Control->Name();
    const String Where = IntToStr(T.At.X) + "," + IntToStr(T.At.Y);
    if (T.InOrder) {
      EXPECT_EQ(Joined(R.Log), "Down " + N + " L [l] " + Where + " | Click " + N + " | Up " + N +
                                   " L [] " + Where);
    } else {
      EXPECT_EQ(R.Count("Click"), 1) << Joined(R.Log);
      EXPECT_EQ(R.Count("Down"), 1) << Joined(R.Log);
      EXPECT_EQ(R.Count("Up"), 1) << Joined(R.Log);
    }
    Pump(GetDoubleClickTime() + 20);
  }
  TComboBox* Combo = Form->ComboBox1;
  Combo->SetStyle(csSimple);
  Combo->SetHeight(90);
  R.Log.clear();
  Combo->OnDblClick = TNotifyEvent::Bind<&TRecorder::DblClick>(&R);
  Combo->OnClick = TNotifyEvent::Bind<&TRecorder::Click>(&R);
  Pump(30);
  // The first item of the list, below the edit.
  DoubleClickAt(Combo->ClientToScreen(TPoint(30, Combo->ItemHeight() + 14)));
  AwaitLog(R, 2);
  EXPECT_EQ(R.Count("DblClick"), 1) << Joined(R.Log);
}

// BeginDrag called from OnMouseDown starts a drag that the release drops; the press then
// makes no click.
TEST_F(MouseForm, ADragBegunInOnMouseDownDropsAtTheRelease) {
  ShowInFront();
  TRecorder R;
  for (TControl* C : std::initializer_list<TControl*>{Form->Panel1, Form->Label1}) {
    SCOPED_TRACE(C->Name());
    Form->Events.clear();
    R.Log.clear();
    R.Watch(C);
    R.OnDown = [](TObject* S) { static_cast<TControl*>(S)->BeginDrag(false); };
    MoveTo(C->ClientToScreen(TPoint(3, 3)));
    Button(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(PumpUntil([&] { return C->Dragging(); })) << "no drag";
    const TPoint Target = CentreOf(Form->Edit1);
    MoveTo(TPoint(Target.X - 10, Target.Y));
    MoveTo(Target);
    Pump(30);
    Button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([&] { return Form->Count("EndDrag") > 0; }));
    Pump(30);
    ASSERT_EQ(Form->Count("DragDrop"), 1);
    EXPECT_EQ(Form->Last("DragDrop")->Sender, Form->Edit1);
    EXPECT_EQ(Form->Last("DragDrop")->Other, C);
    EXPECT_EQ(Form->Last("EndDrag")->Sender, C);
    EXPECT_EQ(Form->Last("EndDrag")->Other, Form->Edit1);
    EXPECT_EQ(R.Count("Click"), 0) << Joined(R.Log);
    EXPECT_FALSE(C->Dragging());
    EXPECT_EQ(GetCapture(), nullptr);
    Pump(GetDoubleClickTime() + 20);
  }
}

namespace {

struct TChanging {
  bool Allow;
  int Asked = 0, Clicks = 0, Changes = 0;
  void Changing(TObject*, bool& AllowChange) {
    ++Asked;
    EXPECT_TRUE(AllowChange) << "asked with the change refused";
    AllowChange = Allow;
  }
  void UDClick(TObject*, TUDBtnType) { ++Clicks; }
  void Change(TObject*) { ++Changes; }
};

}  // namespace

// OnChanging of the up-down (its arrow clicked) and of the page control (a tab clicked,
// Ctrl+Tab) may refuse: the position or the page stays and no OnClick or OnChange follows.
TEST_F(MouseForm, OnChangingMayRefuseTheUpDownsAndThePageControlsChange) {
  for (TTabSheet* P : {new TTabSheet(Form), new TTabSheet(Form)}) P->SetPageControl(Form->PageControl1);
  Form->PageControl1->Pages(0)->SetCaption("One");
  Form->PageControl1->Pages(1)->SetCaption("Two");
  ShowInFront();
  for (bool Allow : {false, true}) {
    SCOPED_TRACE(Allow ? "allowed" : "refused");
    TChanging H{Allow};
    TUpDown* U = Form->UpDown1;
    U->SetPosition(5);
    U->OnChanging = TUDChangingEvent::Bind<&TChanging::Changing>(&H);
    U->OnClick = TUDClickEvent::Bind<&TChanging::UDClick>(&H);
    ClickAt(U->ClientToScreen(TPoint(U->Width() / 2, 4)));  // the upper arrow
    ASSERT_TRUE(PumpUntil([&] { return H.Asked > 0; })) << "the up-down never asked";
    Pump(50);
    EXPECT_EQ(U->Position(), Allow ? 6 : 5);
    EXPECT_EQ(Form->Edit2->Text(), Allow ? "6" : "5");
    EXPECT_EQ(H.Clicks, Allow ? 1 : 0);

    TPageControl* PC = Form->PageControl1;
    struct Turn {
      const char* Name;
      std::function<void()> Input;
    };
    const Turn Turns[] = {
        {"a tab clicked",
         [&] {
           RECT Tab{};
           SendMessageA(PC->Handle(), TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&Tab));
           ClickAt(PC->ClientToScreen(TPoint((Tab.left + Tab.right) / 2, (Tab.top + Tab.bottom) / 2)));
         }},
        {"Ctrl+Tab",
         [&] {
           PC->SetFocus();
           PumpUntil([&] { return GetFocus() == PC->Handle(); });
           SendKey(VK_CONTROL, false);
           SendKey(VK_TAB);
           KeyUp(VK_CONTROL);
         }},
    };
    for (const Turn& T : Turns) {
      SCOPED_TRACE(T.Name);
      PC->SetActivePage(PC->Pages(0));
      TChanging P{Allow};
      PC->OnChanging = TTabChangingEvent::Bind<&TChanging::Changing>(&P);
      PC->OnChange = TNotifyEvent::Bind<&TChanging::Change>(&P);
      T.Input();
      ASSERT_TRUE(PumpUntil([&] { return P.Asked > 0; })) << "the page control never asked";
      Pump(50);
      EXPECT_EQ(P.Asked, 1);
      EXPECT_EQ(PC->ActivePage(), PC->Pages(Allow ? 1 : 0));
      EXPECT_EQ(SendMessageA(PC->Handle(), TCM_GETCURSEL, 0, 0), Allow ? 1 : 0)
          << "the tab shown is not the page's";
      EXPECT_EQ(P.Changes, Allow ? 1 : 0);
      PC->OnChanging = nullptr;
      PC->OnChange = nullptr;
      Pump(GetDoubleClickTime() + 20);
    }
    U->OnChanging = nullptr;
    U->OnClick = nullptr;
  }
}

namespace {

class TChangingRoot : public TComponent {
  KIV_CLASS(TChangingRoot)
public:
  explicit TChangingRoot(TComponent* AOwner) : TComponent(AOwner) {}
  void Refuse(TObject*, bool& AllowChange) { AllowChange = false; }
  void Notified(TObject*) {}
};
KIV_BEGIN_CLASS(TChangingRoot, TComponent)
  KIV_METHOD(Refuse)
  KIV_METHOD(Notified)
KIV_END_CLASS

}  // namespace

// A resource binds a refusing handler to OnChanging; a notify-shaped one is a clear error.
TEST(ChangingEvents, AResourceBindsOnlyAHandlerOfTheirShape) {
  for (const char* Class : {"TUpDown", "TPageControl"}) {
    SCOPED_TRACE(Class);
    Owned<TChangingRoot> Root(Create<TChangingRoot>(nullptr));
    const String Head = String("object Root: TChangingRoot\n  object C: ") + Class + "\n";
    ReadComponentText(Root.get(), Head + "    OnChanging = Refuse\n  end\nend\n", "TESTRES");
    ASSERT_EQ(Root->ComponentCount(), 1);
    Owned<TChangingRoot> Other(Create<TChangingRoot>(nullptr));
    try {
      ReadComponentText(Other.get(), Head + "    OnChanging = Notified\n  end\nend\n", "TESTRES");
      ADD_FAILURE() << "a notify handler was bound";
    } catch (EReadError& E) {
      EXPECT_NE(E.Message.find("C.OnChanging"), String::npos) << E.Message;
      EXPECT_NE(E.Message.find("Method Notified does not fit the event"), String::npos)
          << E.Message;
    }
  }
}

// A control without csDoubleClicks takes a double click's second press as a press: two
// clicks, no OnDblClick.
TEST_F(MouseForm, AControlWithoutDoubleClicksTakesTheSecondPressAsAPress) {
  ShowInFront();
  TRecorder R;
  TPanel* P = Form->Panel1;
  P->SetControlStyle(P->ControlStyle().Exclude(csDoubleClicks));
  R.Watch(P);
  DoubleClickAt(P->ClientToScreen(TPoint(10, 10)));
  AwaitLog(R, 6);
  const String Click = "Down Panel1 L [l] 10,10 | Click Panel1 | Up Panel1 L [] 10,10";
  EXPECT_EQ(Joined(R.Log), Click + " | " + Click);
}
