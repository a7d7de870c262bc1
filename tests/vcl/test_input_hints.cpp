// Hints by real input: the short hint after the pause, which controls show one (their own
// ShowHint or their parent's), what makes it go, moving between hinted controls, the window
// on the screen's edge, and that it never takes the activation. Freed blocks are filled and
// kept (freed_memory.h), so a freed control that the hint still touched would be found.
#include "input_test_form.h"

#include "freed_memory.h"

using namespace inputtest;

namespace {

// The hint window of this thread, when one is shown.
HWND ShownHint() {
  // A local struct because C++ has no local functions, and EnumThreadWindows needs a plain
  // CALLBACK function; the result comes back through the LPARAM.
  struct TFind {
    static BOOL CALLBACK Each(HWND Wnd, LPARAM Found) {
      char Name[64] = "";
      GetClassNameA(Wnd, Name, sizeof Name);
      // A hint window that exists but is hidden counts as not shown, so the tests don't depend on
      // whether hiding destroys it.
      if (lstrcmpA(Name, "KivLayerHintWindow") == 0 && IsWindowVisible(Wnd)) {
        *reinterpret_cast<HWND*>(Found) = Wnd;
        // FALSE ends the enumeration at the first match; without one Found stays null.
        return FALSE;
      }
      return TRUE;
    }
  };
  HWND Found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), &TFind::Each, reinterpret_cast<LPARAM>(&Found));
  return Found;
}

// With no hint the result is "(none)", which equals none of the expected texts and reads well in a
// failure message.
String HintText() {
  HWND Wnd = ShownHint();
  if (!Wnd) return "(none)";
  int Len = GetWindowTextLengthA(Wnd);
  // One character more than the text, for the terminator GetWindowTextA writes; resize then cuts
  // to what was copied. "Own hint" has Len 8: a buffer of 9, a result of 8.
  String S(static_cast<size_t>(Len) + 1, '\0');
  S.resize(static_cast<size_t>(GetWindowTextA(Wnd, &S[0], Len + 1)));
  return S;
}

// All zeros when no hint shows, so assert that one is there before trusting the numbers.
RECT HintRect() {
  RECT R{0, 0, 0, 0};
  if (HWND Wnd = ShownHint()) GetWindowRect(Wnd, &R);
  return R;
}

// A form made in code: the form itself shows no hints; a panel does and its edit inherits
// that; the rest set their own.
class Hints : public ::testing::Test {
protected:
  void SetUp() override {
    // Parks the pointer outside the form at 120,120, so that no control is under it when the form
    // appears.
    MoveTo(TPoint(2, 2));
    Form = CreateNew<TForm>(nullptr);
    Form->SetBounds(120, 120, 420, 300);
    Form->SetCaption("Hints");
    // This and FormProc add to the same counter, so one loss of activation may count several
    // times; only a total of zero is meaningful.
    Form->OnDeactivate = TNotifyEvent::Bind<&Hints::Deactivated>(this);
    Form->WindowProc = TWndMethod::Bind<&Hints::FormProc>(this);
    Own = Make<TEdit>(Form, 10, 10, "Own hint|the long part");
    Own->SetShowHint(true);
    Other = Make<TEdit>(Form, 10, 40, "Other hint");
    Other->SetShowHint(true);
    Lines = Make<TEdit>(Form, 10, 70, "First line\r\nSecond line\r\nThird line");
    Lines->SetShowHint(true);
    NoShow = Make<TEdit>(Form, 10, 100, "Never shown");
    Label = Make<TLabel>(Form, 10, 130, "Label hint|long");
    Label->SetCaption("A label with a hint");
    Label->SetShowHint(true);
    LongOnly = Make<TEdit>(Form, 10, 160, "|only a long hint");
    LongOnly->SetShowHint(true);
    Panel = Make<TPanel>(Form, 200, 10, "");
    Panel->SetBounds(200, 10, 200, 120);
    Panel->SetShowHint(true);
    // ShowHint is not set here, which is the point: it must come from Panel, its parent. Its owner
    // is still the form.
    Inherited = Make<TEdit>(Panel, 10, 10, "Inherited hint");
    Inherited->SetWidth(150);
    Plain = Make<TEdit>(Form, 200, 160, "");
    Plain->SetShowHint(true);
    Form->Show();
    SetForegroundWindow(Form->Handle());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Form->Handle(); }));
    Own->SetFocus();
    Pump(50);
  }
  void TearDown() override {
    // Releases the button in case a test stopped between press and release; a button left down
    // would carry into the next test.
    Button(MOUSEEVENTF_LEFTUP);
    TObject::Free(Form);
    Application->ProcessMessages();
  }
  // The owner is the fixture's Form whatever the parent, so Form must exist first, and the
  // controls must not be used once it is freed.
  template <class T> T* Make(TWinControl* Parent, int X, int Y, const char* Hint) {
    T* C = new T(Form);
    C->SetParent(Parent);
    C->SetLeft(X);
    C->SetTop(Y);
    C->SetHint(Hint);
    return C;
  }
  void Deactivated(TObject*) { ++Deactivations; }
  // What a saver's panel ends its run on: any of the deactivation messages.
  void FormProc(TMessage& M) {
    // For WM_ACTIVATE only the low word tells the state, the high word being the minimized flag: a
    // WParam of 0x10000 is still a deactivation. The other two carry a plain BOOL.
    if ((M.Msg == WM_ACTIVATE || M.Msg == WM_ACTIVATEAPP || M.Msg == WM_NCACTIVATE) &&
        LOWORD(M.WParam) == 0)
      ++Deactivations;
    // Every message must go on to WndProc, counted or not, since this procedure stands in for the
    // form's own.
    Form->WndProc(M);
  }

public:
  // Rests the pointer on C until its hint shows (false when none shows within Ms).
  bool RestOn(TControl* C, DWORD Ms = 1500) {
    MoveTo(CentreOf(C));
    // Any visible hint satisfies this, even one left from another control, so let an earlier hint
    // go before calling it.
    return PumpUntil([] { return ShownHint() != nullptr; }, Ms);
  }

  TForm* Form = nullptr;
  TEdit *Own, *Other, *Lines, *NoShow, *LongOnly, *Inherited, *Plain;
  TLabel* Label;
  TPanel* Panel;
  int Deactivations = 0;
};

}  // namespace

TEST_F(Hints, TheShortHintShowsBelowThePointerAfterThePauseAndTheFormStaysActive) {
  const TPoint P = CentreOf(Own);
  MoveTo(P);
  const DWORD Start = GetTickCount();
  ASSERT_TRUE(PumpUntil([] { return ShownHint() != nullptr; }, 1500)) << "no hint";
  // Unsigned subtraction stays right even if the tick count wraps between the two readings.
  const DWORD Waited = GetTickCount() - Start;
  EXPECT_GE(Waited, 400u) << "shown before the pause";
  EXPECT_EQ(HintText(), "Own hint");
  const RECT R = HintRect();
  EXPECT_GE(R.top, P.Y) << "below the pointer";
  EXPECT_LE(R.top, P.Y + 40);
  EXPECT_NEAR(R.left, P.X, 2);

  HWND Hint = ShownHint();
  // Masking both bits checks at once that the window is a popup and that it is not a child.
  EXPECT_EQ(GetWindowLongA(Hint, GWL_STYLE) & (WS_POPUP | WS_CHILD), WS_POPUP);
  const LONG Ex = GetWindowLongA(Hint, GWL_EXSTYLE);
  EXPECT_TRUE(Ex & WS_EX_TOOLWINDOW);
  EXPECT_TRUE(Ex & WS_EX_TOPMOST);
  EXPECT_EQ(GetForegroundWindow(), Form->Handle());
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
  EXPECT_EQ(GetFocus(), Own->Handle());
  // Sends what a click on the hint would cause: the answer must refuse activation, or clicking the
  // hint would take it from the form.
  EXPECT_EQ(SendMessageA(Hint, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(Form->Handle()),
                         MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
            MA_NOACTIVATE);

  // In the system's tooltip colours; a single line in the status font.
  HDC DC = GetDC(Hint);
  EXPECT_EQ(GetPixel(DC, 1, 1), GetSysColor(COLOR_INFOBK));
  ReleaseDC(Hint, DC);
  NONCLIENTMETRICSA M{};
  // The size ends after lfMessageFont, leaving out the padded border field of newer headers, which
  // older systems reject in cbSize.
  M.cbSize = static_cast<UINT>(offsetof(NONCLIENTMETRICSA, lfMessageFont) + sizeof(LOGFONTA));
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, M.cbSize, &M, 0));
  HFONT Font = CreateFontIndirectA(&M.lfStatusFont);
  HDC Screen = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(Screen, Font);
  TEXTMETRICA TM;
  GetTextMetricsA(Screen, &TM);
  // The font must be out of the DC before DeleteObject.
  SelectObject(Screen, Old);
  ReleaseDC(nullptr, Screen);
  DeleteObject(Font);
  // With a text height of 13 and a border of 1 this is 13 + 2 + 2 = 17.
  EXPECT_EQ(R.bottom - R.top, TM.tmHeight + 2 + 2 * GetSystemMetrics(SM_CYBORDER));

  // Hidden after the hide pause, and not again while the pointer stays on the control.
  ASSERT_TRUE(PumpUntil([] { return ShownHint() == nullptr; }, 3500)) << "never hidden";
  // Counted from the move, so both times add up: at least 400 ms until it shows and 2500 ms on the
  // screen.
  EXPECT_GE(GetTickCount() - Start, 2500u + 400u);
  MoveTo(TPoint(P.X + 3, P.Y + 1));
  Pump(800);
  EXPECT_EQ(ShownHint(), nullptr);
  EXPECT_EQ(Deactivations, 0);
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
}

TEST_F(Hints, WhichControlsShowAHint) {
  const struct {
    const char* Name;
    TControl* Control;
    const char* Text;  // null: none shows
  } Rows[] = {
      {"its own ShowHint", Other, "Other hint"},
      {"the parent's ShowHint", Inherited, "Inherited hint"},
      {"a windowless label", Label, "Label hint"},
      {"no ShowHint (the form's)", NoShow, nullptr},
      {"only a long hint", LongOnly, nullptr},
      {"an empty hint on a form without one", Plain, nullptr},
  };
  for (const auto& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    MoveTo(TPoint(Form->Left() + 5, Form->Top() + 5));  // the caption: no hint
    Pump(100);
    // Without this a hint left from the previous row would make RestOn succeed at once.
    ASSERT_EQ(ShownHint(), nullptr);
    const bool Shown = RestOn(Row.Control, Row.Text ? 1500 : 1000);
    EXPECT_EQ(Shown, Row.Text != nullptr);
    if (Row.Text) {
      EXPECT_EQ(HintText(), Row.Text);
    }
  }
}

TEST_F(Hints, ALineBreakMakesAnotherLine) {
  ASSERT_TRUE(RestOn(Own));
  const RECT One = HintRect();
  MoveTo(TPoint(Form->Left() + 5, Form->Top() + 5));
  ASSERT_TRUE(PumpUntil([] { return ShownHint() == nullptr; }));
  Pump(100);
  ASSERT_TRUE(RestOn(Lines));
  EXPECT_EQ(HintText(), "First line\r\nSecond line\r\nThird line");
  const RECT Three = HintRect();
  const int Frame = 2 + 2 * GetSystemMetrics(SM_CYBORDER);
  // With a text height of 13 and a border of 1, Frame is 4, one line is 17 high and three are 43:
  // 39 = 3 * 13.
  EXPECT_EQ(Three.bottom - Three.top - Frame, 3 * (One.bottom - One.top - Frame));
  EXPECT_GT(Three.bottom - Three.top, One.bottom - One.top);
}

TEST_F(Hints, MovingToAnotherHintedControlShowsItsHintAtOnce) {
  ASSERT_TRUE(RestOn(Own));
  MoveTo(CentreOf(Other));
  // The limit of 300 ms is below the 400 ms pause checked in the first test, so passing means that
  // no new pause was waited for. The text is compared because the old hint may still be up.
  ASSERT_TRUE(PumpUntil([] { return HintText() == "Other hint"; }, 300)) << HintText();
  MoveTo(CentreOf(Label));
  ASSERT_TRUE(PumpUntil([] { return HintText() == "Label hint"; }, 300)) << HintText();
  // Through a control without a hint the next one waits for the pause again.
  MoveTo(CentreOf(NoShow));
  ASSERT_TRUE(PumpUntil([] { return ShownHint() == nullptr; }, 300));
  MoveTo(CentreOf(Other));
  Pump(250);
  EXPECT_EQ(ShownHint(), nullptr);
  EXPECT_TRUE(PumpUntil([] { return ShownHint() != nullptr; }, 1000));
}

TEST_F(Hints, TheHintGoes) {
  struct TRow {
    const char* Name;
    bool AtOnce;  // a call, not input: the hint is gone when it returns
    std::function<void(Hints&)> Do;
  };
  const TRow Rows[] = {
      {"leaving for a control without a hint", false,
       [](Hints& T) { MoveTo(CentreOf(T.NoShow)); }},
      {"leaving the form (seen by the look at the pointer)", false,
       [](Hints& T) {
         MoveTo(TPoint(T.Form->Left() + T.Form->Width() + 40, T.Form->Top() + 20));
       }},
      {"a click", false,
       [](Hints&) {
         Button(MOUSEEVENTF_LEFTDOWN);
         Button(MOUSEEVENTF_LEFTUP);
       }},
      {"a key", false, [](Hints&) { SendKey(VK_SHIFT); }},
      {"the control hidden", true, [](Hints& T) { T.Own->Hide(); }},
      {"its parent hidden", true, [](Hints& T) { T.Panel->Hide(); }},
      {"its form hidden", true, [](Hints& T) { T.Form->Hide(); }},
      {"the control freed", true, [](Hints& T) { TObject::Free(T.Own); }},
  };
  for (const TRow& Row : Rows) {
    SCOPED_TRACE(Row.Name);
    // Rows hide or free what they act on, so each gets a fresh form, with the pointer parked again
    // by SetUp.
    TearDown();
    SetUp();
    // Chosen by the row's name, so keep the two texts equal: Own is not on Panel, and its hint
    // would not test the hiding of a parent.
    TControl* On = std::string(Row.Name) == "its parent hidden" ? static_cast<TControl*>(Inherited)
                                                                 : Own;
    ASSERT_TRUE(RestOn(On));
    // Taken once the hint shows, so that the comparison below covers just the action and what
    // follows it.
    const int Writes = freedmem::WritesAfterFree();
    Row.Do(*this);
    // No messages are pumped before this check, so the call itself must have removed the hint.
    if (Row.AtOnce)
      EXPECT_EQ(ShownHint(), nullptr) << "still shown";
    else
      EXPECT_TRUE(PumpUntil([] { return ShownHint() == nullptr; }, 400)) << "still shown";
    // Not back while the pointer rests.
    Pump(800);
    EXPECT_EQ(ShownHint(), nullptr);
    EXPECT_EQ(freedmem::WritesAfterFree(), Writes);
    if (Form->Visible()) {
      EXPECT_EQ(GetActiveWindow(), Form->Handle());
    }
  }
}

TEST_F(Hints, AControlFreedOrItsFormHiddenDuringThePauseShowsNothing) {
  MoveTo(CentreOf(Own));
  // Well inside the pause: the hint is pending but not yet shown when the control is freed. The
  // 900 ms after that run past the moment it was due.
  Pump(150);
  const int Writes = freedmem::WritesAfterFree();
  TObject::Free(Own);
  Pump(900);
  EXPECT_EQ(ShownHint(), nullptr);
  EXPECT_EQ(freedmem::WritesAfterFree(), Writes);

  MoveTo(CentreOf(Other));
  Pump(150);
  Form->Hide();
  Pump(900);
  EXPECT_EQ(ShownHint(), nullptr);
}

TEST_F(Hints, TheFormFreedWithItsHintShowing) {
  ASSERT_TRUE(RestOn(Label));
  const int Writes = freedmem::WritesAfterFree();
  TObject::Free(Form);
  // The other control pointers still refer to the freed form's controls and must not be used from
  // here on.
  Form = CreateNew<TForm>(nullptr);  // for TearDown
  EXPECT_EQ(ShownHint(), nullptr);
  Pump(800);
  EXPECT_EQ(ShownHint(), nullptr);
  EXPECT_EQ(freedmem::WritesAfterFree(), Writes);
}

TEST_F(Hints, AtTheScreensEdgesTheHintStaysOnTheScreenAndAHugeOneFits) {
  const int SW = GetSystemMetrics(SM_CXSCREEN), SH = GetSystemMetrics(SM_CYSCREEN);
  Other->SetHint("A hint long enough to run past the right edge of the screen\n2\n3\n4\n5\n6");
  // The form sits in the bottom right corner: on a 1024 by 768 screen at 864,688, leaving little
  // room below or to the right of the pointer.
  Form->SetBounds(SW - 160, SH - 80, 160, 80);
  Other->SetBounds(10, 0, 140, 21);
  Pump(100);
  const TPoint P = Other->ClientToScreen(TPoint(130, 10));
  MoveTo(P);
  ASSERT_TRUE(PumpUntil([] { return ShownHint() != nullptr; }, 1500));
  RECT R = HintRect();
  // Guards the test itself: with a small font the hint might fit below, and the check for a place
  // above the pointer would not apply.
  ASSERT_GT(P.Y + 20 + (R.bottom - R.top), SH) << "the case needs a hint with no room below";
  EXPECT_LE(R.right, SW);
  EXPECT_GE(R.left, 0);
  EXPECT_LE(R.bottom, P.Y) << "above the pointer where there is no room below";
  EXPECT_GE(R.top, 0);

  // A huge hint, without a break and with thousands of lines, is kept to the screen.
  String Huge(200000, 'W');
  // The first 100000 characters stay one unbroken line; the rest gets 5000 breaks, 20 apart, which
  // tests the width and the height together.
  for (size_t I = 100000; I < Huge.size(); I += 20) Huge[I] = '\n';
  Own->SetHint(Huge);
  Form->SetBounds(100, 100, 420, 300);
  Own->SetBounds(10, 10, 121, 21);
  MoveTo(TPoint(2, 2));
  // The earlier hint must be gone first, or RestOn would return at once and the old window would
  // be measured.
  ASSERT_TRUE(PumpUntil([] { return ShownHint() == nullptr; }));
  ASSERT_TRUE(RestOn(Own, 3000));
  R = HintRect();
  EXPECT_GE(R.left, 0);
  EXPECT_GE(R.top, 0);
  EXPECT_LE(R.right, SW);
  EXPECT_LE(R.bottom, SH);
  EXPECT_EQ(GetActiveWindow(), Form->Handle());
}
