// The standard and common controls on a dialog read from a form resource, driven by real
// input (SendInput) and by messages; timers and popup menus in modal loops.
#include <gtest/gtest.h>

#include "comctrls.h"
#include "extctrls.h"
#include "menus.h"
#include "stdctrls.h"
#include "ui_support.h"

#include <commctrl.h>

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

// A control of the program's own that answers its own accelerator: a link.
class TTestLink : public TCustomControl {
public:
  explicit TTestLink(TComponent* AOwner) : TCustomControl(AOwner) {}
  // Counts the accelerators this control has taken. The tests compare it before and after a key,
  // so a letter that was never offered to the control shows as an unchanged count.
  int Answered = 0;

protected:
  // Takes CM_DIALOGCHAR when the typed character matches the accelerator marked in Caption, and
  // sets Result to 1 to report it as answered. It returns without the inherited call in that case.
  // Anything else, including a CM_DIALOGCHAR for another letter, goes to TCustomControl, so
  // painting, focus and mouse handling are unaffected.
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == CM_DIALOGCHAR && IsAccel(Message.WParam, Caption())) {
      ++Answered;
      Message.Result = 1;
      return;
    }
    TCustomControl::Dispatch(Message);
  }
};

// ---------------------------------------------------------------------------------------------
// The dialog of ctl_fixtures/ctltest.dfm.
class TCtlTestForm : public TForm {
  KIV_CLASS(TCtlTestForm)
public:
  explicit TCtlTestForm(TComponent* AOwner) : TForm(AOwner) {}
  TCtlTestForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}

  // Nothing in this class assigns these pointers. They are bound by name through the KIV_FIELD
  // list below while the form is read, so a control must have the same name here, in that list and
  // in the resource. The tests use them directly after Create.
  TEdit* Edit1 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TListBox* ListBox1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TTrackBar* TrackBar1 = nullptr;
  TPageControl* PageControl1 = nullptr;
  TTabSheet* TabSheet1 = nullptr;
  TTabSheet* TabSheet2 = nullptr;
  TEdit* Edit2 = nullptr;
  TEdit* Edit3 = nullptr;
  TUpDown* UpDown1 = nullptr;
  TPanel* Panel1 = nullptr;
  TButton* btnOk = nullptr;
  TButton* btnCancel = nullptr;

  // Counts per hook name. Reading with operator[] inserts a zero entry, so a check that the map is
  // empty has to run before any count is looked up.
  std::map<String, int> Hits;
  void Edit1Change(TObject*) { ++Hits["Edit1Change"]; }
  void CheckBox1Click(TObject*) { ++Hits["CheckBox1Click"]; }
  void ListBox1Click(TObject*) { ++Hits["ListBox1Click"]; }
  void ComboBox1Change(TObject*) { ++Hits["ComboBox1Change"]; }
  void ComboBox1Click(TObject*) { ++Hits["ComboBox1Click"]; }
  // OnChange fires at every scroll notification; a move is a change of Position.
  void TrackBar1Change(TObject*) {
    // TrackBar1Moved is no handler but a second key kept here. Going from 20 to 21 raises both
    // counts; a further notification at 21 raises TrackBar1Change alone. The user input test waits
    // on the Moved key for that reason.
    ++Hits["TrackBar1Change"];
    if (TrackBar1->Position() != LastTrackPos) ++Hits["TrackBar1Moved"];
    LastTrackPos = TrackBar1->Position();
  }
  // Starts at the position stored in the resource, 20. With another start value the first
  // notification would count as a move even if the thumb had not left its place.
  int LastTrackPos = 20;
  void PageControl1Change(TObject*) { ++Hits["PageControl1Change"]; }
  void btnOkClick(TObject*) {
    ++Hits["btnOkClick"];
    // Records the modal result as it stands while the click handler runs. The modal test compares
    // it with what ShowModal returns, which proves that the button sets the result before it calls
    // OnClick.
    ResultInsideClick = ModalResult();
  }
  void btnCancelClick(TObject*) {
    ++Hits["btnCancelClick"];
    ResultInsideClick = ModalResult();
  }
  TModalResult ResultInsideClick = mrNone;
};

// Lists the fields and handlers that the form resource refers to by name. The test form assigns no
// event in code, so a handler missing from this list could not be found for its control and its
// count in Hits would stay at zero.
KIV_BEGIN_CLASS(TCtlTestForm, TForm)
  KIV_FIELD(Edit1)
  KIV_FIELD(CheckBox1)
  KIV_FIELD(ListBox1)
  KIV_FIELD(ComboBox1)
  KIV_FIELD(GroupBox1)
  KIV_FIELD(Label1)
  KIV_FIELD(TrackBar1)
  KIV_FIELD(PageControl1)
  KIV_FIELD(TabSheet1)
  KIV_FIELD(TabSheet2)
  KIV_FIELD(Edit2)
  KIV_FIELD(Edit3)
  KIV_FIELD(UpDown1)
  KIV_FIELD(Panel1)
  KIV_FIELD(btnOk)
  KIV_FIELD(btnCancel)
  KIV_METHOD(Edit1Change)
  KIV_METHOD(CheckBox1Click)
  KIV_METHOD(ListBox1Click)
  KIV_METHOD(ComboBox1Change)
  KIV_METHOD(ComboBox1Click)
  KIV_METHOD(TrackBar1Change)
  KIV_METHOD(PageControl1Change)
  KIV_METHOD(btnOkClick)
  KIV_METHOD(btnCancelClick)
KIV_END_CLASS

namespace {

using uitest::FreeDeleter;
using uitest::Owned;
using uitest::Pump;
using uitest::PumpUntil;

// Press and release go in with one SendInput call, so no other input can come between them. Vk is
// a virtual key, not a character: 'Z' without Shift types a small z. The key goes to whichever
// window has the keyboard focus, so the form must be in front first.
void SendKey(WORD Vk) {
  INPUT In[2] = {};
  In[0].type = In[1].type = INPUT_KEYBOARD;
  In[0].ki.wVk = In[1].ki.wVk = Vk;
  In[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, In, sizeof(INPUT));
}

// A key with modifiers held down around it.
void SendKeys(WORD Vk, std::vector<WORD> Modifiers) {
  std::vector<INPUT> In;
  auto Add = [&](WORD K, DWORD Flags) {
    INPUT I = {};
    I.type = INPUT_KEYBOARD;
    I.ki.wVk = K;
    I.ki.dwFlags = Flags;
    In.push_back(I);
  };
  // Modifiers go down in the given order and come up in reverse around the key. VK_TAB with
  // {VK_CONTROL, VK_SHIFT} gives six events: Ctrl down, Shift down, Tab down, Tab up, Shift up,
  // Ctrl up. A modifier left down would change the meaning of every later key, in later tests too.
  for (WORD M : Modifiers) Add(M, 0);
  Add(Vk, 0);
  Add(Vk, KEYEVENTF_KEYUP);
  for (auto It = Modifiers.rbegin(); It != Modifiers.rend(); ++It) Add(*It, KEYEVENTF_KEYUP);
  SendInput(static_cast<UINT>(In.size()), In.data(), sizeof(INPUT));
}

// P is in screen coordinates. The button events carry no movement, so they land where SetCursorPos
// has just put the cursor. The target has to be visible and uncovered there, or another window
// gets the click.
void ClickAt(TPoint P) {
  SetCursorPos(P.X, P.Y);
  INPUT In[2] = {};
  In[0].type = In[1].type = INPUT_MOUSE;
  In[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  In[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, In, sizeof(INPUT));
}

TPoint CentreOf(TWinControl* C) { return C->ClientToScreen(TPoint(C->Width() / 2, C->Height() / 2)); }

// While it lives, the edit takes the focus back when it is left, as a validating edit does on
// CM_EXIT.
class TFocusKeeper {
public:
  // Puts Proc in front of the edit's own window procedure. From here on the edit holds a pointer
  // to this object, so the keeper must be destroyed before the edit. In the tests it is a local,
  // which goes before TearDown frees the form.
  explicit TFocusKeeper(TEdit* E) : FEdit(E) {
    E->WindowProc = MakeMethod<&TFocusKeeper::Proc>(this);
  }
  ~TFocusKeeper() { FEdit->WindowProc = MakeMethod<&TEdit::WndProc>(FEdit); }
  // A copy would not be the object the edit's WindowProc points to, and its destructor would
  // unhook the edit while the first keeper was still meant to work.
  TFocusKeeper(const TFocusKeeper&) = delete;
  TFocusKeeper& operator=(const TFocusKeeper&) = delete;

private:
  void Proc(TMessage& M) {
    // WndProc is called directly. Going through WindowProc would come back to this method without
    // end. The edit handles CM_EXIT first and the focus is taken back afterwards, so the control
    // sees a complete exit before it is entered again.
    FEdit->WndProc(M);
    if (M.Msg == CM_EXIT) FEdit->SetFocus();
  }
  TEdit* FEdit;
};

class CtlDialog : public ::testing::Test {
protected:
  void SetUp() override {
    // Reads the form from its resource. No window exists yet, which lets a test change properties
    // or add controls before ShowInFront.
    Form = Create<TCtlTestForm>(nullptr);
  }
  void TearDown() override {
    // Freeing the form frees the controls it owns. The messages still queued are then handled
    // here, so that they do not run in the middle of the next test.
    TObject::Free(Form);
    Application->ProcessMessages();
  }
  // Shows the dialog in the foreground and waits until it is active.
  void ShowInFront() {
    // Real input goes to the foreground window, so tests that use SendKey, SendKeys or ClickAt
    // call this first. The wait is needed because activation arrives by messages; the extra 50 ms
    // let painting and focus changes settle. A failed ASSERT leaves this helper, not the test that
    // called it.
    Form->Show();
    SetForegroundWindow(Form->Handle());
    ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == Form->Handle(); }));
    Pump(50);
  }
  // Waits until the window really has the focus, since a key sent earlier would go to the control
  // focused before.
  void FocusAndPump(TWinControl* C) {
    C->SetFocus();
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == C->Handle(); }));
  }
  TCtlTestForm* Form = nullptr;
};

// ---------------------------------------------------------------------------------------------
TEST_F(CtlDialog, ReadsEveryControlFromTheResourceWithoutMakingWindows) {
  // The window checks come first because asking a control for its Handle can create the window,
  // which would hide whether reading the resource made one.
  EXPECT_FALSE(Form->HandleAllocated());
  EXPECT_FALSE(Form->Edit1->HandleAllocated());
  EXPECT_EQ(Form->Edit1->Text(), "abc");
  EXPECT_EQ(Form->CheckBox1->State(), cbChecked);
  EXPECT_EQ(Form->CheckBox1->Caption(), "&Check");
  TFont* Font = Form->CheckBox1->Font();
  EXPECT_EQ(Font->Charset(), ANSI_CHARSET);
  EXPECT_EQ(Font->Color(), clRed);
  EXPECT_EQ(Font->Height(), -13);
  EXPECT_EQ(Font->Name(), "Arial");
  EXPECT_EQ(Font->Style(), (TFontStyles{fsBold, fsItalic}));
  EXPECT_EQ(Form->Edit1->Font()->Name(), "MS Sans Serif");
  // Asserted, not just expected: Strings(2) on a shorter list throws.
  ASSERT_EQ(Form->ListBox1->Items()->Count(), 3);
  EXPECT_EQ(Form->ListBox1->Items()->Strings(2), "three");
  EXPECT_EQ(Form->ComboBox1->Items()->Count(), 2);
  EXPECT_EQ(Form->ComboBox1->Style(), csDropDownList);
  EXPECT_EQ(Form->Label1->Parent(), Form->GroupBox1);
  EXPECT_EQ(Form->TrackBar1->Min(), 1);
  EXPECT_EQ(Form->TrackBar1->Max(), 120);
  EXPECT_EQ(Form->TrackBar1->Position(), 20);
  EXPECT_EQ(Form->PageControl1->PageCount(), 2);
  // The second page is the active one. Several tests rely on this start: Edit3 lies on the shown
  // page, while Edit2 lies on the hidden one and has no window until its page comes forward.
  EXPECT_EQ(Form->PageControl1->ActivePage(), Form->TabSheet2);
  EXPECT_TRUE(Form->TabSheet2->Visible());
  EXPECT_FALSE(Form->TabSheet1->Visible());
  EXPECT_EQ(Form->UpDown1->Associate(), Form->Edit3);
  EXPECT_EQ(Form->UpDown1->Position(), 5);
  EXPECT_EQ(Form->Panel1->Color(), clAqua);
  EXPECT_EQ(Form->Panel1->BevelOuter(), bvNone);
  EXPECT_TRUE(Form->btnOk->Default());
  EXPECT_TRUE(Form->btnCancel->Cancel());
  EXPECT_EQ(Form->btnCancel->ModalResult(), mrCancel);
  // Has to run before any Hits[name] lookup in this test, because a lookup would add an entry. It
  // shows that loading text, check state, positions and the active page called none of the
  // handlers.
  EXPECT_TRUE(Form->Hits.empty()) << "reading reports nothing";
}

TEST(PublishedProperties, CaptionAndTextArePublishedWhereThePlatformPublishesThem) {
  struct Case {
    const TMetaClass* Class;
    bool Caption, Text;
  };
  // One row per class with what GetPropInfo must find. Having a method is not the same as
  // publishing a property: TMemo has Text() in code, yet its row expects neither name to be
  // published.
  const Case Cases[] = {
      {TLabel::StaticClass(), true, false},       {TButton::StaticClass(), true, false},
      {TCheckBox::StaticClass(), true, false},    {TRadioButton::StaticClass(), true, false},
      {TGroupBox::StaticClass(), true, false},    {TPanel::StaticClass(), true, false},
      {TTabSheet::StaticClass(), true, false},    {TEdit::StaticClass(), false, true},
      {TComboBox::StaticClass(), false, true},    {TListBox::StaticClass(), false, false},
      {TMemo::StaticClass(), false, false},       {TTrackBar::StaticClass(), false, false},
      {TUpDown::StaticClass(), false, false},     {TPageControl::StaticClass(), false, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Class->ClassName());
    const TPropInfo* Cap = GetPropInfo(C.Class, "Caption");
    const TPropInfo* Txt = GetPropInfo(C.Class, "Text");
    EXPECT_EQ(Cap != nullptr, C.Caption);
    EXPECT_EQ(Txt != nullptr, C.Text);
    // The lookup gives null for a name that is not published, which is the expected result for
    // many rows, so Kind is read only when something was found.
    if (Cap) {
      EXPECT_EQ(Cap->Kind, tkString);
    }
    if (Txt) {
      EXPECT_EQ(Txt->Kind, tkString);
    }
  }
}

TEST_F(CtlDialog, SetStrPropOnACaptionGoesThroughTheSetter) {
  ShowInFront();
  // The width is the witness. Writing the string straight into the caption's storage would change
  // Caption() but leave the label's size alone; a wider label shows that the setter and its
  // auto-sizing ran.
  const int W = Form->Label1->Width();
  SetStrProp(Form->Label1, "Caption", "A much longer caption");
  EXPECT_EQ(Form->Label1->Caption(), "A much longer caption");
  EXPECT_GT(Form->Label1->Width(), W) << "an auto-sized label follows its caption";
}

// Each user edit, by real input, reaches the control's hook exactly once.
TEST_F(CtlDialog, EachControlReportsAUserEditOnce) {
  ShowInFront();
  struct Step {
    const char* Hook;
    std::function<void()> Act;
    std::function<bool()> Done;
  };
  // The lambdas capture this local pointer by value, which keeps them independent of the fixture's
  // member.
  TCtlTestForm* F = Form;
  const Step Steps[] = {
      {"Edit1Change",
       [F] {
         // The click focuses the edit, End puts the caret after the loaded "abc", and the
         // unshifted key adds a small z. One keystroke changes the text once, hence one change
         // report.
         ClickAt(CentreOf(F->Edit1));
         SendKey(VK_END);
         SendKey('Z');
       },
       [F] { return F->Edit1->Text() == "abcz"; }},
      {"CheckBox1Click", [F] { ClickAt(CentreOf(F->CheckBox1)); },
       [F] { return F->CheckBox1->State() == cbUnchecked; }},
      {"ListBox1Click",
       [F] {
         RECT R;
         // The rectangle of item 1, the second row, is asked of the list itself, in its client
         // coordinates. The click then hits the row whatever the font height.
         SendMessageA(F->ListBox1->Handle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&R));
         ClickAt(F->ListBox1->ClientToScreen(TPoint(R.left + 5, (R.top + R.bottom) / 2)));
       },
       [F] { return F->ListBox1->ItemIndex() == 1; }},
      {"ComboBox1Change",
       [F] {
         // The list is closed and nothing is selected, so Down moves the selection from -1 to 0.
         // This reports both a change and a click; the click is checked after the loop.
         F->ComboBox1->SetFocus();
         SendKey(VK_DOWN);
       },
       [F] { return F->ComboBox1->ItemIndex() == 0; }},
      {"TrackBar1Moved",
       [F] {
         F->TrackBar1->SetFocus();
         SendKey(VK_RIGHT);
       },
       [F] { return F->TrackBar1->Position() == 21; }},
      {"PageControl1Change",
       [F] {
         RECT R;
         // Tab 0 belongs to TabSheet1, the page that is not active. A click on the active tab
         // would change nothing.
         SendMessageA(F->PageControl1->Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&R));
         ClickAt(F->PageControl1->ClientToScreen(TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2)));
       },
       [F] { return F->PageControl1->ActivePage() == F->TabSheet1; }},
  };
  for (const Step& S : Steps) {
    SCOPED_TRACE(S.Hook);
    // A copy taken before the action. Steps can touch more than one hook, so the count is compared
    // with its own earlier value instead of with a fixed number.
    const std::map<String, int> Before = Form->Hits;
    S.Act();
    EXPECT_TRUE(PumpUntil(S.Done));
    // Done turns true at the first sign of success. The further 100 ms let a second report arrive,
    // which is what makes the exact count below mean once and not at least once.
    Pump(100);
    // Before is const, so operator[] cannot be used on it. A hook that has no entry yet must end
    // at 1, any other at its old count plus one.
    EXPECT_EQ(Form->Hits[S.Hook], Before.count(S.Hook) ? Before.at(S.Hook) + 1 : 1);
  }
  EXPECT_EQ(Form->Hits["ComboBox1Click"], 1);
  // The page brought forward gets its windows now; the other one is hidden.
  EXPECT_TRUE(Form->Edit2->HandleAllocated());
  EXPECT_FALSE(Form->TabSheet2->Visible());
}

TEST_F(CtlDialog, ProgrammaticChangesFollowThePlatformRules) {
  // A check box clicks at every state change, with or without a window; nothing else does
  // without a real change, and a programmatic selection gives no notice.
  Form->CheckBox1->SetChecked(false);
  // The resource loads the box checked, so the first SetChecked(false) is a real change and
  // clicks. The second finds the same state and must leave the count at 1.
  EXPECT_EQ(Form->Hits["CheckBox1Click"], 1);
  Form->CheckBox1->SetChecked(false);
  EXPECT_EQ(Form->Hits["CheckBox1Click"], 1);
  ShowInFront();
  Form->CheckBox1->SetState(cbGrayed);
  EXPECT_EQ(Form->Hits["CheckBox1Click"], 2);
  EXPECT_EQ(SendMessageA(Form->CheckBox1->Handle(), BM_GETCHECK, 0, 0), BST_INDETERMINATE);
  // Selecting by code sends the list and the combo no selection notice, so the three counts below
  // stay zero. The pump gives a wrongly posted notice time to arrive.
  Form->ListBox1->SetItemIndex(2);
  Form->ComboBox1->SetItemIndex(1);
  Pump(50);
  EXPECT_EQ(Form->ListBox1->ItemIndex(), 2);
  EXPECT_EQ(Form->ComboBox1->Text(), "minutes");
  EXPECT_EQ(Form->Hits["ListBox1Click"], 0);
  EXPECT_EQ(Form->Hits["ComboBox1Change"], 0);
  EXPECT_EQ(Form->Hits["ComboBox1Click"], 0);
  Form->TrackBar1->SetPosition(50);
  Form->TrackBar1->SetPosition(50);
  // Of two calls with the same value the first moves 20 to 50 and reports; the second finds 50
  // already set.
  EXPECT_EQ(Form->Hits["TrackBar1Change"], 1);
  EXPECT_EQ(SendMessageA(Form->TrackBar1->Handle(), TBM_GETPOS, 0, 0), 50);
  Form->Edit1->SetText("new");
  Pump(20);
  EXPECT_EQ(Form->Hits["Edit1Change"], 1);
  EXPECT_EQ(Form->Edit1->Text(), "new");
}

// ---------------------------------------------------------------------------------------------
// Enter and Escape reach the default and cancel buttons through the form's dialog keys; the
// modal result is set inside the click. The keys are sent from a timer tick, so the timer must
// tick inside the modal loop.
TEST_F(CtlDialog, DefaultAndCancelButtonsAnswerEnterAndEscape) {
  struct Case {
    const char* Name;
    // A function of the form and not a stored control, because each case below makes a new form. A
    // pointer taken from the old one would be dangling by then.
    TWinControl* (*Target)(TCtlTestForm*);
    WORD Key;
    TModalResult Result;
    const char* Hook;
  };
  const Case Cases[] = {
      {"Enter in an edit", [](TCtlTestForm* F) -> TWinControl* { return F->Edit1; }, VK_RETURN,
       mrOk, "btnOkClick"},
      {"Escape in an edit", [](TCtlTestForm* F) -> TWinControl* { return F->Edit1; }, VK_ESCAPE,
       mrCancel, "btnCancelClick"},
      {"Enter on the focused cancel button",
       [](TCtlTestForm* F) -> TWinControl* { return F->btnCancel; }, VK_RETURN, mrCancel,
       "btnCancelClick"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // A new form gives each case empty Hits, no recorded result and no modal result left over.
    // Form is set again at once, so TearDown frees the last one.
    TObject::Free(Form);
    Form = Create<TCtlTestForm>(nullptr);
    struct Driver {
      TCtlTestForm* F;
      TWinControl* Target;
      WORD Key;
      int Ticks = 0;
      void Tick(TObject*) {
        ++Ticks;
        // ShowModal does not return until the form closes, so the steps run from ticks about 10 ms
        // apart. Tick 3 brings the form forward and sets the focus, and tick 6 sends the key; the
        // gap lets the activation take effect first.
        if (Ticks == 3) {
          SetForegroundWindow(F->Handle());
          Target->SetFocus();
        } else if (Ticks == 6) {
          SendKey(Key);
        } else if (Ticks > 300) {
          // Ends the modal loop after about three seconds if the key had no effect. The result -1
          // matches no case, so the test fails instead of hanging.
          F->SetModalResult(-1);  // the key never arrived
        }
      }
    } D{Form, C.Target(Form), C.Key};
    // Declared after the driver, so the timer is destroyed first and cannot tick into a driver
    // that is gone.
    Owned<TTimer> T(new TTimer(nullptr));
    T->SetInterval(10);
    T->SetOnTimer(MakeMethod<&Driver::Tick>(&D));
    const int R = Form->ShowModal();
    EXPECT_GE(D.Ticks, 6);
    EXPECT_EQ(R, C.Result);
    EXPECT_EQ(Form->Hits[C.Hook], 1);
    EXPECT_EQ(Form->ResultInsideClick, C.Result);
  }
}

// ---------------------------------------------------------------------------------------------
// List and combo boxes: every Items change is a message through the control's own WndProc.
template <class Base> class TSpy : public Base {
public:
  explicit TSpy(TComponent* AOwner) : Base(AOwner) {}
  void WndProc(TMessage& Message) override {
    // Recorded before the base handles it, so the order is that of arrival, and messages sent from
    // inside the handling come after the one that caused them. A control without a window can
    // still call its own WndProc, so these are recorded as well.
    Seen.push_back(Message.Msg);
    Base::WndProc(Message);
  }
  int CountOf(UINT Msg) const {
    int N = 0;
    for (UINT M : Seen) N += M == Msg;
    return N;
  }
  std::vector<UINT> Seen;
};

struct ListKind {
  const char* Name;
  // Printed as its name: the test list shows the case so, and CTest names the test after it.
  friend void PrintTo(const ListKind& K, std::ostream* Os) { *Os << K.Name; }
  // Factory and accessor are function pointers because the two spies have no common base that
  // holds Seen. Both pointers of a row must be built for the same control type.
  TCustomListControl* (*Make)(TComponent*);
  std::vector<UINT>& (*SeenOf)(TCustomListControl*);
  // The message numbers that differ between a list box and a combo box. Add and Reset are looked
  // for in the spy's record; Count and CurSel are sent to the window to ask what it really holds.
  UINT Add, Reset, Count, CurSel;
};

template <class T> TCustomListControl* MakeSpy(TComponent* O) { return new TSpy<T>(O); }
template <class T> std::vector<UINT>& SeenOf(TCustomListControl* L) {
  // The cast is unchecked. It is valid because MakeSpy<T> in the same row created L as a TSpy<T>.
  return static_cast<TSpy<T>*>(L)->Seen;
}

class ListMessages : public ::testing::TestWithParam<ListKind> {
protected:
  void SetUp() override {
    Form = CreateNew<TForm>(nullptr);
    Form->SetBounds(20, 20, 300, 200);
    List = GetParam().Make(Form);
    List->SetParent(Form);
  }
  // The form owns the spy, so freeing the form frees the list as well.
  void TearDown() override { TObject::Free(Form); }
  std::vector<UINT>& Seen() { return GetParam().SeenOf(List); }
  int CountOf(UINT Msg) {
    int N = 0;
    for (UINT M : Seen()) N += M == Msg;
    return N;
  }
  TForm* Form = nullptr;
  TCustomListControl* List = nullptr;
};

TEST_P(ListMessages, ItemsChangesAreMessagesWithOrWithoutAWindow) {
  const ListKind& K = GetParam();
  // The same checks run twice on the same control. The first pass has no window, so the messages
  // can come from nowhere but the control's own WndProc; the second pass runs with the window made
  // by Show.
  for (int Pass = 0; Pass < 2; ++Pass) {
    SCOPED_TRACE(Pass ? "with a window" : "without a window");
    if (Pass) {
      Form->Show();
      ASSERT_TRUE(List->HandleAllocated());
    }
    // Creating and showing the window has sent messages of its own, which must not be counted.
    Seen().clear();
    List->Items()->Clear();  // an empty list still gets the reset
    EXPECT_EQ(CountOf(K.Reset), 1);
    List->Items()->Add("a");
    List->Items()->Add("b");
    EXPECT_EQ(CountOf(K.Add), 2);
    List->Items()->BeginUpdate();
    List->Items()->BeginUpdate();
    List->Items()->EndUpdate();
    List->Items()->EndUpdate();
    // WM_SETREDRAW is expected twice: once when the outer BeginUpdate turns drawing off and once
    // when the outer EndUpdate turns it on. If the inner pair sent it too, there would be four.
    std::vector<UINT> Redraw;
    for (UINT M : Seen())
      if (M == WM_SETREDRAW) Redraw.push_back(M);
    EXPECT_EQ(Redraw.size(), 2u) << "only the outermost bracket";
    EXPECT_EQ(List->Items()->Count(), 2);
    EXPECT_EQ(List->Items()->Strings(1), "b");
    EXPECT_THROW(List->Items()->Strings(5), EListError);
    // Leaves the list empty, so that the first Clear of the second pass again meets an empty list.
    List->Items()->Clear();
  }
}

TEST_P(ListMessages, ItemsAndSelectionSurviveWindowRecreationUnreported) {
  const ListKind& K = GetParam();
  List->Items()->Add("one");
  List->Items()->Add("two");
  List->Items()->Add("three");
  List->SetItemIndex(1);
  EXPECT_EQ(List->ItemIndex(), 1);
  // The three additions above are recorded in Seen, so the record is emptied before the window is
  // made. After that, any Add message would come from creating the window.
  Seen().clear();
  Form->Show();
  ASSERT_TRUE(List->HandleAllocated());
  // Asks the window, not the Items object, which shows that the strings and the selection were
  // carried into the control that Windows draws.
  EXPECT_EQ(SendMessageA(List->Handle(), K.Count, 0, 0), 3);
  EXPECT_EQ(SendMessageA(List->Handle(), K.CurSel, 0, 0), 1);
  EXPECT_EQ(CountOf(K.Add), 0) << "making the window is not an edit";
  // The contents must survive losing the old window. The queue is run before the checks so that
  // anything posted by the remaking is done. Count and Strings then read what the new window was
  // given.
  List->RecreateWnd();
  Application->ProcessMessages();
  ASSERT_TRUE(List->HandleAllocated());
  EXPECT_EQ(List->Items()->Count(), 3);
  EXPECT_EQ(List->Items()->Strings(2), "three");
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(CountOf(K.Add), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, ListMessages,
    ::testing::Values(ListKind{"ListBox", &MakeSpy<TListBox>, &SeenOf<TListBox>, LB_ADDSTRING, LB_RESETCONTENT,
                               LB_GETCOUNT, LB_GETCURSEL},
                      ListKind{"ComboBox", &MakeSpy<TComboBox>, &SeenOf<TComboBox>, CB_ADDSTRING, CB_RESETCONTENT,
                               CB_GETCOUNT, CB_GETCURSEL}));

// ---------------------------------------------------------------------------------------------
TEST(TrackBar, SetPosGoesThroughItsOwnWndProcOnlyWithAWindow) {
  Owned<TForm> F(CreateNew<TForm>(nullptr));
  auto* T = new TSpy<TTrackBar>(F.get());
  T->SetParent(F.get());
  T->SetMax(100);
  T->SetPosition(5);
  // Without a window the position is only stored. The stored 5 is sent when the window is made,
  // and that is the single message counted after Show.
  EXPECT_EQ(T->CountOf(TBM_SETPOS), 0);
  F->Show();
  ASSERT_TRUE(T->HandleAllocated());
  EXPECT_EQ(T->CountOf(TBM_SETPOS), 1) << "once more at creation";
  T->SetPosition(7);
  EXPECT_EQ(T->CountOf(TBM_SETPOS), 2);
  EXPECT_EQ(SendMessageA(T->Handle(), TBM_GETPOS, 0, 0), 7);
  // Bounds clamp the position, and a bound that crosses the other moves it along.
  T->SetMax(6);
  // Position 7 lies outside the new upper bound 6 and is pulled down to it. The window is told,
  // which is the third TBM_SETPOS.
  EXPECT_EQ(T->Position(), 6);
  EXPECT_EQ(T->CountOf(TBM_SETPOS), 3);
  // The new minimum 10 lies above the maximum 6, so the maximum is raised to 10 and the position
  // follows. The range is now the single value 10, and therefore -3 below also ends at 10.
  T->SetMin(10);
  EXPECT_EQ(T->Max(), 10);
  EXPECT_EQ(T->Position(), 10);
  T->SetPosition(-3);
  EXPECT_EQ(T->Position(), 10);
  EXPECT_EQ(SendMessageA(T->Handle(), TBM_GETRANGEMAX, 0, 0), 10);
}

TEST_F(CtlDialog, UpDownWritesItsPositionToTheBuddyButNotWhenCreated) {
  ShowInFront();
  ASSERT_TRUE(Form->UpDown1->HandleAllocated());
  // The resource gives the edit the text "x" and the up-down the position 5. Had creation written
  // the position, the edit would read "5".
  EXPECT_EQ(Form->Edit3->Text(), "x") << "creating the up-down writes no text";
  Form->UpDown1->SetPosition(7);
  EXPECT_EQ(Form->Edit3->Text(), "7");
  Form->Edit3->SetText("typed");
  Form->UpDown1->SetPosition(7);  // unchanged: the buddy keeps its text
  EXPECT_EQ(Form->Edit3->Text(), "typed");
  Form->UpDown1->SetPosition(99);  // clamped into the range
  // The resource's upper bound is 50, so 99 becomes 50.
  EXPECT_EQ(Form->UpDown1->Position(), 50);
  Form->UpDown1->SetMax(100000);  // 16 bits
  EXPECT_EQ(Form->UpDown1->Max(), 32767);
}

TEST_F(CtlDialog, PageChangeIsRefusedWhileTheFocusStaysOnThePage) {
  ShowInFront();
  EXPECT_EQ(Form->TabSheet2->BoundsRect(), Form->PageControl1->DisplayRect()) << "pages fill the display area";
  EXPECT_FALSE(Form->Edit2->HandleAllocated()) << "the hidden page's controls have no window yet";
  FocusAndPump(Form->Edit3);
  // The click on the other tab tries to take the focus from Edit3, the edit gets CM_EXIT, and the
  // keeper takes the focus back. With the focus still on the page the page control must refuse the
  // change.
  TFocusKeeper Keeper(Form->Edit3);
  RECT R;
  SendMessageA(Form->PageControl1->Handle(), TCM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&R));
  ClickAt(Form->PageControl1->ClientToScreen(TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2)));
  // A fixed wait, since there is no event to wait for when the right outcome is that nothing
  // happens.
  Pump(300);
  EXPECT_EQ(Form->PageControl1->ActivePage(), Form->TabSheet2);
  // The tab drawn as selected must agree with ActivePage. A control that refused the page but let
  // the tab move would show 0 here.
  EXPECT_EQ(SendMessageA(Form->PageControl1->Handle(), TCM_GETCURSEL, 0, 0), 1);
  EXPECT_EQ(Form->Hits["PageControl1Change"], 0);
  EXPECT_EQ(GetFocus(), Form->Edit3->Handle());
}

TEST_F(CtlDialog, MnemonicsFocusToggleAndClickAsOnThePlatform) {
  Form->Label1->SetFocusControl(Form->TrackBar1);
  // Moves the mnemonic to N, so that Alt+C belongs to the check box alone. With a shared letter
  // the focus would move without toggling anything.
  Form->btnCancel->SetCaption("Ca&ncel");
  ShowInFront();
  FocusAndPump(Form->Edit1);
  ASSERT_EQ(Form->CheckBox1->State(), cbChecked);

  SendKeys('L', {VK_MENU});  // the label's mnemonic reaches its FocusControl
  EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Form->TrackBar1->Handle(); }));
  SendKeys('C', {VK_MENU});  // the check box takes the focus and toggles
  EXPECT_TRUE(PumpUntil([&] { return Form->CheckBox1->State() == cbUnchecked; }));
  EXPECT_EQ(GetFocus(), Form->CheckBox1->Handle());
  EXPECT_EQ(Form->Hits["CheckBox1Click"], 1);
  SendKeys('N', {VK_MENU});  // the button clicks
  EXPECT_TRUE(PumpUntil([&] { return Form->Hits["btnCancelClick"] == 1; }));
  SendKeys('X', {VK_MENU});  // no control's mnemonic: nothing happens
  Pump(200);
  EXPECT_EQ(Form->Hits["CheckBox1Click"], 1);
  EXPECT_EQ(Form->Hits["btnCancelClick"], 1);
}

TEST_F(CtlDialog, CtrlTabTurnsThePagesAndTheDefaultLookFollowsTheFocus) {
  ShowInFront();
  auto DefaultLook = [](TButton* B) {
    // The button kind is a number in the low four bits of the style, not a single flag, so it is
    // masked out and compared as a whole.
    return (GetWindowLongA(B->Handle(), GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON;
  };
  FocusAndPump(Form->Edit3);
  EXPECT_TRUE(DefaultLook(Form->btnOk));
  // From the second page Ctrl+Shift+Tab goes back to the first, and Ctrl+Tab then returns to the
  // second: two page changes in all.
  SendKeys(VK_TAB, {VK_CONTROL, VK_SHIFT});
  EXPECT_TRUE(PumpUntil([&] { return Form->PageControl1->ActivePage() == Form->TabSheet1; }));
  SendKeys(VK_TAB, {VK_CONTROL});
  EXPECT_TRUE(PumpUntil([&] { return Form->PageControl1->ActivePage() == Form->TabSheet2; }));
  EXPECT_EQ(Form->Hits["PageControl1Change"], 2);
  FocusAndPump(Form->Edit1);  // outside it Ctrl+Tab turns the form's only page control
  SendKeys(VK_TAB, {VK_CONTROL});
  EXPECT_TRUE(PumpUntil([&] { return Form->PageControl1->ActivePage() == Form->TabSheet1; }));
  EXPECT_EQ(GetFocus(), Form->Edit1->Handle());

  FocusAndPump(Form->btnCancel);
  EXPECT_TRUE(DefaultLook(Form->btnCancel)) << "the focused button looks like the default one";
  EXPECT_FALSE(DefaultLook(Form->btnOk));
  FocusAndPump(Form->Edit1);
  EXPECT_TRUE(DefaultLook(Form->btnOk)) << "no button focused: the default button again";
  EXPECT_FALSE(DefaultLook(Form->btnCancel));
}

// ---------------------------------------------------------------------------------------------
TEST(Memo, SelectionCollapsedAtTheCaretTakesAppendedLines) {
  Owned<TForm> F(CreateNew<TForm>(nullptr));
  TMemo* M = new TMemo(F.get());
  M->SetParent(F.get());
  M->SetAlign(alClient);
  for (const char* Line : {"first", "second"}) {
    M->SetSelStart(-1);  // makes the window when there is none
    M->SetSelLength(0);
    // The selection is empty, so setting its text inserts the line at the caret, which then stands
    // behind it for the next round.
    M->SetSelText(String(Line) + "\r\n");
  }
  EXPECT_TRUE(M->HandleAllocated());
  EXPECT_EQ(M->Text(), "first\r\nsecond\r\n");
  // The text ends with a line break, yet the empty rest after it does not count as a third line.
  ASSERT_EQ(M->Lines()->Count(), 2);
  EXPECT_EQ(M->Lines()->Strings(1), "second");
  // Positions count from 0: start 2 and length 3 in "first" cover "rst". Replacing them with "X"
  // leaves "fiX".
  M->SetSelStart(2);
  M->SetSelLength(3);
  EXPECT_EQ(M->SelText(), "rst");
  M->SetSelText("X");
  EXPECT_EQ(M->Lines()->Strings(0), "fiX");
}

TEST(Label, AutoSizeFollowsTheCaptionAndKeepsTheRightEdgeWhenRightJustified) {
  Owned<TForm> F(CreateNew<TForm>(nullptr));
  TLabel* L = new TLabel(F.get());
  L->SetParent(F.get());
  L->SetBounds(100, 10, 10, 10);
  L->SetCaption("Number");
  const int W = L->Width();
  EXPECT_GT(W, 10);
  EXPECT_GT(L->Height(), 5);
  L->SetAlignment(taRightJustify);
  // The right edge is taken after the alignment is set. A longer caption must then grow the label
  // to the left: Left falls by as much as Width rises.
  const int Right = L->Left() + L->Width();
  L->SetCaption("Number of pelms");
  EXPECT_GT(L->Width(), W);
  EXPECT_EQ(L->Left() + L->Width(), Right);
  L->SetAutoSize(false);
  L->SetBounds(0, 0, 40, 13);
  L->SetCaption("A caption much longer than forty pixels");
  EXPECT_EQ(L->Width(), 40);
  EXPECT_EQ(L->Height(), 13);
}

// ---------------------------------------------------------------------------------------------
TEST(RadioButton, CheckingOneUnchecksItsSiblingsAndClicksOnce) {
  Owned<TForm> F(CreateNew<TForm>(nullptr));
  struct Probe {
    std::vector<TObject*> Clicked;
    void Click(TObject* Sender) { Clicked.push_back(Sender); }
  } P;
  TRadioButton* R[3];
  for (int i = 0; i < 3; ++i) {
    R[i] = new TRadioButton(F.get());
    R[i]->SetParent(F.get());
    R[i]->SetBounds(8, 8 + 20 * i, 100, 17);
    R[i]->OnClick = MakeMethod<&Probe::Click>(&P);
  }
  // Checked before any window exists, and it still clicks: this is the first of the two recorded
  // clicks. The second comes from R[2] after Show, when R[0] goes off silently.
  R[0]->SetChecked(true);
  F->Show();
  R[2]->SetChecked(true);
  EXPECT_FALSE(R[0]->Checked());
  EXPECT_TRUE(R[2]->Checked());
  // Reads the check marks from the windows, since Checked() alone could agree while the screen
  // showed two dots.
  EXPECT_EQ(SendMessageA(R[0]->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(SendMessageA(R[2]->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  ASSERT_EQ(P.Clicked.size(), 2u);  // unchecking reports nothing
  EXPECT_EQ(P.Clicked[1], R[2]);
}

TEST_F(CtlDialog, EditAndPanelColoursArePainted) {
  ShowInFront();
  // The edit's colour answers the reflected WM_CTLCOLOREDIT that its parent receives.
  Form->Edit1->SetColor(clRed);
  HDC DC = GetDC(Form->Edit1->Handle());
  // Sends the form the message that Windows sends before an edit is drawn. The form has to pass it
  // back to the edit, which returns its brush and sets the background colour in DC; both are
  // checked.
  const LRESULT Brush = SendMessageA(Form->Handle(), WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(DC),
                                     reinterpret_cast<LPARAM>(Form->Edit1->Handle()));
  EXPECT_EQ(Brush, reinterpret_cast<LRESULT>(Form->Edit1->Brush()->Handle()));
  EXPECT_EQ(GetBkColor(DC), ColorToRGB(clRed));
  ReleaseDC(Form->Edit1->Handle(), DC);
  // The panel fills itself with its colour.
  Form->Panel1->Repaint();
  Pump(50);
  HDC PDC = GetDC(Form->Panel1->Handle());
  // A point near the corner, away from a caption in the middle. The panel has no outer bevel, so
  // its own colour reaches this far.
  EXPECT_EQ(GetPixel(PDC, 3, 3), ColorToRGB(clAqua));
  ReleaseDC(Form->Panel1->Handle(), PDC);
}

// ---------------------------------------------------------------------------------------------
struct TimerProbe {
  int Ticks = 0;
  bool Raise = false;
  void Tick(TObject*) {
    // Counted before the throw, so a tick that fails is counted as well.
    ++Ticks;
    if (Raise) throw Exception("tick failed");
  }
  int Errors = 0;
  String LastError;
  void OnError(TObject*, Exception* E) {
    ++Errors;
    // Copies the text, so the test can read it after the exception object is gone.
    LastError = E->Message;
  }
};

TEST(Timer, RunsOnlyWhenEnabledWithAnIntervalAndAHandler) {
  TimerProbe P;
  Owned<TTimer> T(new TTimer(nullptr));
  ASSERT_NE(T->WindowHandle(), nullptr);
  EXPECT_TRUE(T->Enabled());
  EXPECT_EQ(T->Interval(), 1000u);
  T->SetInterval(10);
  Pump(100);
  T->SetOnTimer(MakeMethod<&TimerProbe::Tick>(&P));
  EXPECT_TRUE(PumpUntil([&] { return P.Ticks >= 3; }));
  T->SetEnabled(false);
  int Stopped = P.Ticks;
  Pump(100);
  // One more tick is allowed, because a timer message may already be on its way when the timer is
  // stopped. A running timer would add about ten in 100 ms.
  EXPECT_LE(P.Ticks, Stopped + 1);
  T->SetEnabled(true);
  // An interval of 0 stops the timer although Enabled is true and a handler is set.
  T->SetInterval(0);
  Stopped = P.Ticks;
  Pump(100);
  EXPECT_LE(P.Ticks, Stopped + 1);
}

TEST(Timer, AnExceptionInTheHandlerIsHandledAndTheTimerGoesOn) {
  TimerProbe P;
  P.Raise = true;
  // Application is shared by all tests, so its handler is kept and put back. The timer lives in an
  // inner scope and is gone before the handler is restored, so no failing tick can reach the
  // restored one.
  TExceptionEvent Saved = Application->OnException;
  Application->OnException = MakeMethod<&TimerProbe::OnError>(&P);
  {
    Owned<TTimer> T(new TTimer(nullptr));
    T->SetInterval(10);
    T->SetOnTimer(MakeMethod<&TimerProbe::Tick>(&P));
    // The second tick matters: it can come only if the exception from the first did not stop the
    // timer or leave the message loop.
    EXPECT_TRUE(PumpUntil([&] { return P.Ticks >= 2; }));
  }
  Application->OnException = Saved;
  EXPECT_GE(P.Errors, 2);
  EXPECT_EQ(P.LastError, "tick failed");
}

// A timer tick inside the menu's own loop chooses the second entry with the keyboard.
TEST(PopupMenu, TheChosenItemClicksFromThePostedCommand) {
  Owned<TForm> F(CreateNew<TForm>(nullptr));
  F->SetBounds(100, 100, 200, 150);
  F->Show();
  TPopupMenu* Menu = new TPopupMenu(F.get());
  struct Probe {
    std::vector<TObject*> Clicked;
    int Ticks = 0;
    void Click(TObject* Sender) { Clicked.push_back(Sender); }
    void Tick(TObject*) {
      ++Ticks;
      // Popup does not return while the menu is open, so the keys come from timer ticks. The first
      // Down marks "Now", the second "Never", and Enter chooses it. The gaps give the menu time to
      // open and follow. Escape at tick 300 closes a menu that did not react, so the test cannot
      // hang.
      if (Ticks == 5) SendKey(VK_DOWN);
      if (Ticks == 7) SendKey(VK_DOWN);
      if (Ticks == 9) SendKey(VK_RETURN);
      if (Ticks == 300) SendKey(VK_ESCAPE);
    }
  } P;
  TMenuItem* Items[3];
  const char* Captions[] = {"Now", "Never", "Default"};
  const int Tags[] = {89, 78, 45};
  for (int i = 0; i < 3; ++i) {
    Items[i] = new TMenuItem(F.get());
    Items[i]->SetCaption(Captions[i]);
    Items[i]->SetTag(Tags[i]);
    Items[i]->OnClick = MakeMethod<&Probe::Click>(&P);
    Menu->Items()->Add(Items[i]);
  }
  // Checked in advance to show later that choosing another item does not clear it.
  Items[2]->SetChecked(true);
  Owned<TTimer> T(new TTimer(nullptr));
  T->SetInterval(10);
  T->SetOnTimer(MakeMethod<&Probe::Tick>(&P));
  Menu->Popup(150, 150);
  EXPECT_GE(P.Ticks, 9) << "the timer ticks inside the menu's loop";
  EXPECT_TRUE(P.Clicked.empty()) << "the command is posted, not run inside Popup";
  // The chosen command is waiting in the queue. Running the queue delivers it and calls OnClick on
  // the chosen item.
  Application->ProcessMessages();
  ASSERT_EQ(P.Clicked.size(), 1u);
  EXPECT_EQ(P.Clicked[0], Items[1]);
  EXPECT_EQ(static_cast<TMenuItem*>(P.Clicked[0])->Tag(), 78);
  EXPECT_TRUE(Items[2]->Checked());
}

TEST(PopupMenu, FreeingItemsDetachesThemAndAStaleCommandIsIgnored) {
  Owned<TForm> F(CreateNew<TForm>(nullptr));
  TPopupMenu* Menu = new TPopupMenu(F.get());
  TMenuItem* A = new TMenuItem(F.get());
  Menu->Items()->Add(A);
  // Kept as a number, because A cannot be asked once it is freed.
  const UINT Cmd = A->Command();
  EXPECT_EQ(TMenuItem::FindCommand(Cmd), A);
  // The item already has a parent, so a second Add is refused. The item stays where it is, and
  // freeing it must then take it out of the menu.
  EXPECT_THROW(Menu->Items()->Add(A), EInvalidOperation);
  TObject::Free(A);
  EXPECT_EQ(Menu->Items()->Count(), 0);
  EXPECT_EQ(TMenuItem::FindCommand(Cmd), nullptr);
  // Imitates a command that was posted just before its item was freed. The number no longer finds
  // an item, so nothing may run.
  PostMessageA(PopupListWindow(), WM_COMMAND, Cmd, 0);
  Application->ProcessMessages();  // nothing to run, nothing crashes
}

// ---------------------------------------------------------------------------------------------
// Dialog keys: Ctrl+Tab on the pages, an edit entered by the keyboard, mnemonics.

TEST_F(CtlDialog, CtrlTabFromInsideAPageFocusesTheFirstTabStopOfTheNewPage) {
  ShowInFront();
  TCtlTestForm* F = Form;
  struct Case {
    const char* What;
    TWinControl* From;
    std::vector<WORD> Modifiers;
    bool Edit2TabStop;
    TTabSheet* Page;
    TWinControl* Focus;
  };
  // The order of the rows matters: each starts on the page where the one before it ended. The
  // first goes from the second page to the first, the next one back, and the last forward again
  // with Edit2 taken out of the tab order, so that the page control itself must take the focus.
  const Case Cases[] = {
      {"Ctrl+Tab", F->Edit3, {VK_CONTROL}, true, F->TabSheet1, F->Edit2},
      {"Ctrl+Shift+Tab", F->Edit2, {VK_CONTROL, VK_SHIFT}, true, F->TabSheet2, F->Edit3},
      {"a page without a tab stop", F->Edit3, {VK_CONTROL}, false, F->TabSheet1, F->PageControl1},
  };
  int Changes = 0;
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    F->Edit2->SetTabStop(C.Edit2TabStop);
    FocusAndPump(C.From);
    SendKeys(VK_TAB, C.Modifiers);
    EXPECT_TRUE(PumpUntil([&] { return F->PageControl1->ActivePage() == C.Page; }));
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == C.Focus->Handle(); }))
        << "the focus is on " << (FindControl(GetFocus()) ? FindControl(GetFocus())->Name() : "?");
    EXPECT_TRUE(IsWindowVisible(GetFocus())) << "the focus stays on a control the user sees";
    EXPECT_EQ(F->ActiveControl(), C.Focus);
    // Changes rises by one per row, so a key press that turned two pages or reported twice would
    // fail here.
    EXPECT_EQ(F->Hits["PageControl1Change"], ++Changes);
  }
}

TEST_F(CtlDialog, CtrlTabFromOutsideTurnsTheOnlyPageControlButNotOneOfSeveral) {
  ShowInFront();
  FocusAndPump(Form->btnOk);
  SendKeys(VK_TAB, {VK_CONTROL});
  EXPECT_TRUE(PumpUntil([&] { return Form->PageControl1->ActivePage() == Form->TabSheet1; }));
  SendKeys(VK_TAB, {VK_CONTROL, VK_SHIFT});
  EXPECT_TRUE(PumpUntil([&] { return Form->PageControl1->ActivePage() == Form->TabSheet2; }));
  EXPECT_EQ(GetFocus(), Form->btnOk->Handle()) << "the focus stays where it was";
  EXPECT_EQ(Form->Hits["PageControl1Change"], 2);

  // With a second page control the focus must be inside the one that turns.
  TPageControl* Other = new TPageControl(Form);
  Other->SetBounds(280, 210, 120, 60);
  Other->SetParent(Form);
  for (int I = 0; I < 2; ++I) (new TTabSheet(Form))->SetPageControl(Other);
  Other->SetActivePageIndex(0);
  Pump(50);
  FocusAndPump(Form->btnOk);
  SendKeys(VK_TAB, {VK_CONTROL});
  // Nothing should turn, so the test waits a fixed time and then checks that both page controls
  // stand where they were.
  Pump(300);
  EXPECT_EQ(Form->PageControl1->ActivePage(), Form->TabSheet2);
  EXPECT_EQ(Other->ActivePageIndex(), 0);
  // Edit3 lies inside PageControl1, which settles which of the two turns; the other one must keep
  // its page 0.
  FocusAndPump(Form->Edit3);
  SendKeys(VK_TAB, {VK_CONTROL});
  EXPECT_TRUE(PumpUntil([&] { return Form->PageControl1->ActivePage() == Form->TabSheet1; }));
  EXPECT_EQ(Other->ActivePageIndex(), 0);
}

TEST_F(CtlDialog, ARefusedCtrlTabKeepsThePageAndFiresNoChange) {
  ShowInFront();
  FocusAndPump(Form->Edit3);
  TFocusKeeper Keeper(Form->Edit3);
  // With two pages both directions lead to the same other page, so both have to be refused in the
  // same way.
  const std::vector<WORD> Keys[] = {{VK_CONTROL}, {VK_CONTROL, VK_SHIFT}};
  for (const std::vector<WORD>& Modifiers : Keys) {
    SendKeys(VK_TAB, Modifiers);
    Pump(300);
    EXPECT_EQ(Form->PageControl1->ActivePage(), Form->TabSheet2);
    EXPECT_EQ(SendMessageA(Form->PageControl1->Handle(), TCM_GETCURSEL, 0, 0), 1);
    EXPECT_EQ(GetFocus(), Form->Edit3->Handle());
  }
  EXPECT_EQ(Form->Hits["PageControl1Change"], 0);
}

TEST_F(CtlDialog, AnEditEnteredByTheKeyboardHasItsTextSelectedAClickPlacesTheCaret) {
  Form->Label1->SetFocusControl(Form->Edit1);
  ShowInFront();
  TEdit* E = Form->Edit1;
  ASSERT_EQ(E->Text(), "abc");
  struct Case {
    const char* What;
    TWinControl* From;
    WORD Key;
    std::vector<WORD> Modifiers;
    bool AutoSelect;
  };
  const Case Cases[] = {
      {"Tab", Form->btnCancel, VK_TAB, {}, true},  // the last tab stop: Tab wraps to the edit
      {"Shift+Tab", Form->CheckBox1, VK_TAB, {VK_SHIFT}, true},
      {"the label's mnemonic", Form->ListBox1, 'L', {VK_MENU}, true},
      {"Tab, AutoSelect off", Form->btnCancel, VK_TAB, {}, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    E->SetAutoSelect(C.AutoSelect);
    FocusAndPump(C.From);
    // Puts the caret at 1 beforehand, which makes the two outcomes distinct. With AutoSelect the
    // edit ends at start 0 and length 3, all of "abc"; without it the caret stays at 1 with
    // nothing selected.
    E->SetSelStart(1);
    SendKeys(C.Key, C.Modifiers);
    ASSERT_TRUE(PumpUntil([&] { return GetFocus() == E->Handle(); }));
    Pump(50);
    EXPECT_EQ(E->SelStart(), C.AutoSelect ? 0 : 1);
    EXPECT_EQ(E->SelLength(), C.AutoSelect ? 3 : 0);
  }
  E->SetAutoSelect(true);
  FocusAndPump(Form->CheckBox1);
  E->SetSelStart(1);
  // The caret was set to 1 and AutoSelect is on, so the 3 expected below can come neither from the
  // old caret nor from a selection of the whole text.
  ClickAt(CentreOf(E));  // past the end of the text
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == E->Handle(); }));
  Pump(100);
  EXPECT_EQ(E->SelLength(), 0) << "a click places the caret";
  EXPECT_EQ(E->SelStart(), 3);
}

TEST_F(CtlDialog, MnemonicsOfHiddenOrDisabledControlsAreNotAnswered) {
  Form->Label1->SetFocusControl(Form->Edit1);
  ShowInFront();
  TCtlTestForm* F = Form;
  struct Case {
    const char* What;
    WORD Key;
    std::function<void(bool)> Reach;  // false: the control or a parent is hidden or disabled
    std::function<bool()> Answered;
  };
  auto OnEdit = [F] { return GetFocus() == F->Edit1->Handle(); };
  const Case Cases[] = {
      {"a hidden label", 'L', [F](bool R) { F->Label1->SetVisible(R); }, OnEdit},
      {"a label in a hidden group box", 'L', [F](bool R) { F->GroupBox1->SetVisible(R); }, OnEdit},
      {"a label in a disabled group box", 'L', [F](bool R) { F->GroupBox1->SetEnabled(R); },
       OnEdit},
      {"a disabled check box", 'C', [F](bool R) { F->CheckBox1->SetEnabled(R); },
       [F] { return GetFocus() == F->CheckBox1->Handle(); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    FocusAndPump(F->ListBox1);
    // Read again for each row, because the last row's second key toggles the box.
    const TCheckBoxState State = F->CheckBox1->State();
    C.Reach(false);
    SendKeys(C.Key, {VK_MENU});
    // The wrong answer would be a focus move or a toggle, so both are checked after a fixed wait.
    // The same key is then sent once more with the control reachable, which proves that the letter
    // itself was right.
    Pump(200);
    EXPECT_EQ(GetFocus(), F->ListBox1->Handle()) << "not answered";
    EXPECT_EQ(F->CheckBox1->State(), State);
    C.Reach(true);
    SendKeys(C.Key, {VK_MENU});
    EXPECT_TRUE(PumpUntil(C.Answered)) << "answered once reachable";
  }
}

TEST_F(CtlDialog, ASharedMnemonicMovesTheFocusWithoutActingAUniqueOneActs) {
  Form->CheckBox1->SetCaption("&Alpha");
  Form->btnCancel->SetCaption("&Also");
  ShowInFront();
  FocusAndPump(Form->Edit1);
  const TCheckBoxState State = Form->CheckBox1->State();
  // From the edit the shared letter goes to the check box, then to the button, then round to the
  // check box again.
  TWinControl* const Order[] = {Form->CheckBox1, Form->btnCancel, Form->CheckBox1};
  for (TWinControl* Next : Order) {
    SCOPED_TRACE(Next->Name());
    SendKeys('A', {VK_MENU});
    EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Next->Handle(); }));
    Pump(100);
    EXPECT_EQ(Form->CheckBox1->State(), State) << "a shared letter toggles nothing";
    EXPECT_EQ(Form->Hits["CheckBox1Click"], 0);
    EXPECT_EQ(Form->Hits["btnCancelClick"], 0) << "a shared letter clicks nothing";
  }
  // A disabled control no longer shares the letter. The button is left as its one owner, so the
  // same key now clicks instead of just moving the focus.
  Form->CheckBox1->SetEnabled(false);  // the letter is now Cancel's alone
  SendKeys('A', {VK_MENU});
  EXPECT_TRUE(PumpUntil([&] { return Form->Hits["btnCancelClick"] == 1; }));
}

// Where no button or label has the letter, every reachable control is asked for its own.
TEST_F(CtlDialog, AControlsOwnAcceleratorIsAnsweredWhereReachable) {
  TTestLink* Link = new TTestLink(Form);
  Link->SetParent(Form->Panel1);
  Link->SetBounds(4, 4, 40, 12);
  Link->SetCaption("Lin&k");
  ShowInFront();
  TCtlTestForm* F = Form;
  struct Case {
    const char* What;
    std::function<void(bool)> Reach;  // false: the link or its parent is hidden or disabled
  };
  const Case Cases[] = {
      {"a hidden link", [Link](bool R) { Link->SetVisible(R); }},
      {"a disabled link", [Link](bool R) { Link->SetEnabled(R); }},
      {"a link in a hidden panel", [F](bool R) { F->Panel1->SetVisible(R); }},
      {"a link in a disabled panel", [F](bool R) { F->Panel1->SetEnabled(R); }},
  };
  FocusAndPump(F->Edit1);
  // Shows first that the link answers at all. Otherwise the rows below, where it must stay silent,
  // would pass for a link that never hears its letter.
  SendKeys('K', {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return Link->Answered == 1; }));
  SendKeys('Q', {VK_MENU});  // not its letter
  Pump(100);
  EXPECT_EQ(Link->Answered, 1);
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    const int Before = Link->Answered;
    C.Reach(false);
    // The focus is set after the change of reach, so the key starts from the same edit whatever
    // hiding or disabling did to it.
    FocusAndPump(F->Edit1);
    SendKeys('K', {VK_MENU});
    Pump(150);
    EXPECT_EQ(Link->Answered, Before) << "not asked";
    C.Reach(true);
    SendKeys('K', {VK_MENU});
    EXPECT_TRUE(PumpUntil([&] { return Link->Answered == Before + 1; })) << "asked once reachable";
  }
}

// The radio button's letter focuses it and checks it, which clicks it; a checked one is not
// clicked again.
TEST_F(CtlDialog, ARadioButtonsLetterFocusesChecksAndClicksIt) {
  TRadioButton* Red = new TRadioButton(Form);
  TRadioButton* Blue = new TRadioButton(Form);
  int BlueClicks = 0;
  struct TCount {
    int* N;
    void Hit(TObject*) { ++*N; }
  } Count{&BlueClicks};
  Blue->OnClick = MakeMethod<&TCount::Hit>(&Count);
  Red->SetParent(Form->Panel1);
  Blue->SetParent(Form->Panel1);
  Red->SetBounds(4, 4, 60, 17);
  Blue->SetBounds(4, 22, 60, 17);
  Red->SetCaption("&Red");
  Blue->SetCaption("&Blue");
  // One button of the pair is checked in advance, so the letter has to move the check and not just
  // set it.
  Red->SetChecked(true);
  ShowInFront();
  FocusAndPump(Form->Edit1);
  SendKeys('B', {VK_MENU});
  ASSERT_TRUE(PumpUntil([&] { return Blue->GetChecked(); }));
  EXPECT_EQ(GetFocus(), Blue->Handle());
  EXPECT_FALSE(Red->GetChecked());
  EXPECT_EQ(SendMessageA(Blue->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(BlueClicks, 1);
  // Blue is checked already, so the second key brings no change of state and the count stays at 1.
  SendKeys('B', {VK_MENU});
  Pump(100);
  EXPECT_TRUE(Blue->GetChecked());
  EXPECT_EQ(BlueClicks, 1);
}

// Ctrl+Tab from a button turns the form's page control when every other one is out of reach.
TEST_F(CtlDialog, CtrlTabFromAButtonIgnoresPageControlsOutOfReach) {
  TPageControl* Other = new TPageControl(Form);
  Other->SetParent(Form);
  Other->SetBounds(300, 200, 80, 60);
  TTabSheet* Sheets[2] = {new TTabSheet(Form), new TTabSheet(Form)};
  for (TTabSheet* S : Sheets) S->SetPageControl(Other);
  struct Case {
    const char* What;
    std::function<void(bool)> Reach;
  };
  const Case Cases[] = {
      {"a hidden page control", [Other](bool R) { Other->SetVisible(R); }},
      {"a disabled page control", [Other](bool R) { Other->SetEnabled(R); }},
  };
  ShowInFront();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.What);
    C.Reach(false);
    FocusAndPump(Form->btnCancel);
    // The loop turns the page control once per row, so the starting page differs between rows. The
    // test compares with the page found here instead of naming one.
    TTabSheet* const Before = Form->PageControl1->ActivePage();
    SendKeys(VK_TAB, {VK_CONTROL});
    EXPECT_TRUE(PumpUntil([&] { return Form->PageControl1->ActivePage() != Before; }));
    EXPECT_EQ(GetFocus(), Form->btnCancel->Handle());
    // Brings the second page control back within reach. The focus lies in neither, so the key has
    // no single page control to turn and both stay.
    C.Reach(true);
    const TTabSheet* const Now = Form->PageControl1->ActivePage();
    FocusAndPump(Form->btnCancel);
    SendKeys(VK_TAB, {VK_CONTROL});  // two page controls within reach: neither turns
    Pump(150);
    EXPECT_EQ(Form->PageControl1->ActivePage(), Now);
  }
}

// Without an Associate the up-down follows its arrows: its Position moves and OnClick fires
// with the arrow.
TEST_F(CtlDialog, AnUpDownWithoutAssociateFollowsItsArrows) {
  TUpDown* U = new TUpDown(Form);
  U->SetParent(Form);
  U->SetBounds(300, 200, 17, 40);
  U->SetMax(50);
  U->SetPosition(5);
  std::vector<TUDBtnType> Clicks;
  struct TLog {
    std::vector<TUDBtnType>* Log;
    void Click(TObject*, TUDBtnType B) { Log->push_back(B); }
  } Log{&Clicks};
  U->OnClick = MakeMethod<&TLog::Click>(&Log);
  ShowInFront();
  // Taken after the form is shown, when the screen position is final. The control is 40 pixels
  // high, so 8 lies in the upper arrow and 32 in the lower one.
  const TPoint Up = U->ClientToScreen(TPoint(8, 8)), Down = U->ClientToScreen(TPoint(8, 32));
  const struct {
    TPoint At;
    int Position;
    // The position runs 5, 6, 7, 6. Two steps up and one down show that each arrow moves by one
    // from the current value and names its own button.
    TUDBtnType Button;
  } Steps[] = {{Up, 6, btNext}, {Up, 7, btNext}, {Down, 6, btPrev}};
  for (const auto& S : Steps) {
    SCOPED_TRACE(S.Position);
    const size_t Before = Clicks.size();
    ClickAt(S.At);
    ASSERT_TRUE(PumpUntil([&] { return Clicks.size() == Before + 1; }));
    EXPECT_EQ(Clicks.back(), S.Button);
    EXPECT_EQ(U->Position(), S.Position);
    // The position is in the low word of the answer and the high word carries an error flag, so
    // the low word alone is compared. It confirms that the window and Position() agree.
    EXPECT_EQ(LOWORD(SendMessageA(U->Handle(), UDM_GETPOS, 0, 0)), S.Position);
  }
}

}  // namespace
