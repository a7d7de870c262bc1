// OnEnter, OnExit, OnKeyDown, OnKeyPress and OnKeyUp under real input (SendInput on real
// windows): the order of the focus events as the focus moves between nested containers, the
// keys that the dialog handling takes first, the form's preview and keys that handlers take.
#include "input_test_form.h"
#include "stream.h"

#include <string>
#include <vector>

using namespace inputtest;

namespace {

// A dialog made in code: a group box and a page control to move into and out of.
//   EditA  Label "&Name" (focuses EditG)
//   Group [Radio, EditG]      Pages [Page1: EditP1 | Page2: EditP2]
//   List  Combo (with an edit)  Btn "&Go"
struct TDialog {
  TForm* Form;
  TEdit *EditA, *EditG, *EditP1, *EditP2;
  TLabel* Label;
  TGroupBox* Group;
  TRadioButton* Radio;
  TPageControl* Pages;
  TTabSheet *Page1, *Page2;
  TListBox* List;
  TComboBox* Combo;
  TButton* Btn;

  // The form owns each control whatever its parent is, so freeing the form frees them all. The
  // name is the one that the event lines will show.
  template <class T> T* Add(TWinControl* Parent, const char* Name, int L, int T_, int W, int H) {
    T* C = new T(Form);
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBounds(L, T_, W, H);
    return C;
  }
  // The order of creation matters: the cases expect Tab to go from EditA to Group, then to Pages,
  // then to List. A control added in between would change the lines they want.
  TDialog() {
    Form = CreateNew<TForm>(nullptr);
    Form->SetName("Form");
    Form->SetBounds(40, 40, 440, 300);
    Form->SetCaption("Focus and keys");
    EditA = Add<TEdit>(Form, "EditA", 8, 8, 100, 21);
    Label = Add<TLabel>(Form, "Label", 120, 10, 60, 13);
    Label->SetCaption("&Name");
    Group = Add<TGroupBox>(Form, "Group", 8, 40, 200, 90);
    Radio = Add<TRadioButton>(Group, "Radio", 8, 20, 100, 17);
    // The cases tab onto this button, which is not checked, so it is made a tab stop explicitly.
    Radio->SetTabStop(true);
    EditG = Add<TEdit>(Group, "EditG", 8, 50, 100, 21);
    // The label cannot take the focus itself: Alt+N goes to EditG, inside the group box, so the
    // mnemonic also crosses into a container.
    Label->SetFocusControl(EditG);
    Pages = Add<TPageControl>(Form, "Pages", 220, 40, 200, 120);
    Page1 = Add<TTabSheet>(Pages, "Page1", 0, 0, 0, 0);
    Page1->SetCaption("One");
    Page1->SetPageControl(Pages);
    EditP1 = Add<TEdit>(Page1, "EditP1", 8, 8, 100, 21);
    Page2 = Add<TTabSheet>(Pages, "Page2", 0, 0, 0, 0);
    Page2->SetCaption("Two");
    Page2->SetPageControl(Pages);
    EditP2 = Add<TEdit>(Page2, "EditP2", 8, 8, 100, 21);
    // With Page1 in front EditP2 cannot be reached, so Tab from EditP1 leaves the page control and
    // goes on to List.
    Pages->SetActivePage(Page1);
    List = Add<TListBox>(Form, "List", 8, 140, 100, 60);
    for (const char* S : {"a", "b", "c"}) List->Items()->Add(S);
    Combo = Add<TComboBox>(Form, "Combo", 120, 170, 100, 21);
    // This style has an edit window inside the combo box, and that window holds the focus. The
    // focus checks therefore accept a child of the control's window as well.
    Combo->SetStyle(csDropDown);
    Btn = Add<TButton>(Form, "Btn", 8, 220, 75, 25);
    Btn->SetCaption("&Go");
  }
  ~TDialog() { TObject::Free(Form); }
  // The windowed controls that the tests listen to, by index. Null past the last one ends the
  // callers' loops, so the 10 must follow the length of the array. Page2 and EditP2 are left out
  // and would not be heard.
  TWinControl* All(int I) const {
    TWinControl* C[] = {EditA, Group, Radio, EditG, Pages, Page1, EditP1, List, Combo, Btn};
    return I < 10 ? C[I] : nullptr;
  }
};

String NameOf(TObject* Sender) {
  TComponent* C = dynamic_cast<TComponent*>(Sender);
  // The cast gives null for a null Sender as well as for an object that is no component, and both
  // are written as "?".
  return C ? C->Name() : String("?");
}

// Writes down every focus and key event, as "Enter EditA", "Down EditA 65 +Shift",
// "Press EditA a"; the hooks let a case change the key or move the focus.
struct TLog {
  std::vector<std::string> Lines;
  // Drops the lines of Shift, Ctrl and Alt themselves; the other keys keep their +Shift, +Ctrl or
  // +Alt.
  bool IgnoreModifiers = false;
  std::function<void(TObject*)> ExitHook;
  std::function<void(TObject*, WORD&)> DownHook;
  std::function<void(TObject*, char&)> PressHook;

  void Enter(TObject* S) { Lines.push_back("Enter " + NameOf(S)); }
  void Exit(TObject* S) {
    Lines.push_back("Exit " + NameOf(S));
    // The hook runs after the line is written, so what it causes is listed behind the exit. A hook
    // that gives EditA the focus back yields "Exit EditA", then "Enter EditA".
    if (ExitHook) ExitHook(S);
  }
  // Writes the virtual key code in decimal, which is the same for both cases of a letter: A with
  // Shift held gives "Down EditA 65 +Shift", and only the Press line tells "a" from "A".
  void Key(const char* What, TObject* S, WORD Key, TShiftState Shift) {
    if (IgnoreModifiers && (Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU)) return;
    std::string L = std::string(What) + " " + NameOf(S) + " " + std::to_string(Key);
    if (Shift.Contains(ssShift)) L += " +Shift";
    if (Shift.Contains(ssCtrl)) L += " +Ctrl";
    if (Shift.Contains(ssAlt)) L += " +Alt";
    Lines.push_back(L);
  }
  // The key is written before the hook may change it, so a key set to 0 still appears with the
  // code that it arrived with.
  void Down(TObject* S, WORD& K, TShiftState Shift) {
    Key("Down", S, K, Shift);
    if (DownHook) DownHook(S, K);
  }
  void Up(TObject* S, WORD& K, TShiftState Shift) { Key("Up", S, K, Shift); }
  // Written before the hook as in Down: when the hook turns "a" into "b", the line says "a" and
  // the edit's text says "b".
  void Press(TObject* S, char& K) {
    Lines.push_back("Press " + NameOf(S) + " " + std::string(1, K));
    if (PressHook) PressHook(S, K);
  }

  void BindFocus(TWinControl* C) {
    C->OnEnter = TNotifyEvent::Bind<&TLog::Enter>(this);
    C->OnExit = TNotifyEvent::Bind<&TLog::Exit>(this);
  }
  void BindKeys(TWinControl* C) {
    C->OnKeyDown = TKeyEvent::Bind<&TLog::Down>(this);
    C->OnKeyPress = TKeyPressEvent::Bind<&TLog::Press>(this);
    C->OnKeyUp = TKeyEvent::Bind<&TLog::Up>(this);
  }
};

// Real keys go to the foreground window, so no test may send input before this wait has ended. A
// timeout fails the test but leaves only this function.
void ShowInFront(TForm* F) {
  F->Show();
  SetForegroundWindow(F->Handle());
  ASSERT_TRUE(PumpUntil([&] { return GetForegroundWindow() == F->Handle(); }));
  Pump(50);
}

void FocusOn(TWinControl* C) {
  C->SetFocus();
  // For a combo box the focus is in its inner edit, which is a child of the control's window and
  // not that window itself.
  ASSERT_TRUE(PumpUntil(
      [&] { return GetFocus() == C->Handle() || IsChild(C->Handle(), GetFocus()); }));
  Pump(20);
}

// The modifier is held down around the whole press of the other key, so that key goes up with the
// modifier still set. For Shift and A the order is 16 down, 65 down, 65 up, 16 up.
void ShiftKey(WORD Modifier, WORD Vk) {
  SendKey(Modifier, false);
  SendKey(Vk);
  KeyUp(Modifier);
}

void ClickAt(TPoint P) {
  MoveTo(P);
  Button(MOUSEEVENTF_LEFTDOWN);
  Button(MOUSEEVENTF_LEFTUP);
}

using TLines = std::vector<std::string>;

}  // namespace

// Each focus move sends the exits innermost first up to the parent that the two controls
// share, then the entries outermost first down to the control.
TEST(FocusEvents, EnterAndExitFollowTheFocusThroughItsContainers) {
  // Start names the control that has the focus before Input runs, and End the one that must have
  // it afterwards. They are functions of the dialog because each case makes a new one, whose
  // controls do not exist yet when the table is built.
  struct TCase {
    const char* Name;
    std::function<TWinControl*(TDialog&)> Start;
    std::function<void(TDialog&, TLog&)> Input;
    TLines Want;
    std::function<TWinControl*(TDialog&)> End;
  };
  const TCase Cases[] = {
      {"Tab into a group box", [](TDialog& D) { return D.EditA; },
       [](TDialog&, TLog&) { SendKey(VK_TAB); },
       {"Exit EditA", "Enter Group", "Enter Radio"}, [](TDialog& D) { return D.Radio; }},
      {"Tab inside a group box", [](TDialog& D) { return D.Radio; },
       [](TDialog&, TLog&) { SendKey(VK_TAB); }, {"Exit Radio", "Enter EditG"},
       [](TDialog& D) { return D.EditG; }},
      {"Shift+Tab out of a group box", [](TDialog& D) { return D.Radio; },
       [](TDialog&, TLog&) { ShiftKey(VK_SHIFT, VK_TAB); },
       {"Exit Radio", "Exit Group", "Enter EditA"}, [](TDialog& D) { return D.EditA; }},
      {"Tab from a group box to a page control", [](TDialog& D) { return D.EditG; },
       [](TDialog&, TLog&) { SendKey(VK_TAB); }, {"Exit EditG", "Exit Group", "Enter Pages"},
       [](TDialog& D) { return D.Pages; }},
      {"Tab from a page control into its page", [](TDialog& D) { return D.Pages; },
       [](TDialog&, TLog&) { SendKey(VK_TAB); }, {"Enter Page1", "Enter EditP1"},
       [](TDialog& D) { return D.EditP1; }},
      {"Tab out of a page", [](TDialog& D) { return D.EditP1; },
       [](TDialog&, TLog&) { SendKey(VK_TAB); },
       {"Exit EditP1", "Exit Page1", "Exit Pages", "Enter List"},
       [](TDialog& D) { return D.List; }},
      {"click from a page into a group box", [](TDialog& D) { return D.EditP1; },
       [](TDialog& D, TLog&) { ClickAt(CentreOf(D.EditG)); },
       {"Exit EditP1", "Exit Page1", "Exit Pages", "Enter Group", "Enter EditG"},
       [](TDialog& D) { return D.EditG; }},
      {"a label's mnemonic into a group box", [](TDialog& D) { return D.EditA; },
       [](TDialog&, TLog&) { ShiftKey(VK_MENU, 'N'); },
       {"Exit EditA", "Enter Group", "Enter EditG"}, [](TDialog& D) { return D.EditG; }},
      {"click on a combo box's edit", [](TDialog& D) { return D.EditA; },
       [](TDialog& D, TLog&) { ClickAt(D.Combo->ClientToScreen(TPoint(20, 10))); },
       {"Exit EditA", "Enter Combo"}, [](TDialog& D) { return D.Combo; }},
      {"an exit that takes the focus back", [](TDialog& D) { return D.EditA; },
       [](TDialog& D, TLog& L) {
         // The exit comes while Tab is moving the focus to Radio. Taking it back here must leave
         // Group and Radio without an enter, and EditA with one exit and one enter.
         L.ExitHook = [&D](TObject* S) {
           if (S == D.EditA) D.EditA->SetFocus();
         };
         SendKey(VK_TAB);
       },
       {"Exit EditA", "Enter EditA"}, [](TDialog& D) { return D.EditA; }},
      {"to another form and back", [](TDialog& D) { return D.EditG; },
       [](TDialog& D, TLog&) {
         // The second form lives until the end of this step, when the first is in front again. Its
         // edit is not bound to the log; the empty list wanted says that leaving and coming back
         // fires nothing on the first form's controls.
         Owned<TForm> Other(CreateNew<TForm>(nullptr));
         Other->SetBounds(300, 300, 200, 100);
         TEdit* E = new TEdit(Other.get());
         E->SetParent(Other.get());
         ShowInFront(Other.get());
         EXPECT_TRUE(PumpUntil([&] { return GetFocus() == E->Handle(); }));
         ShowInFront(D.Form);
         EXPECT_TRUE(PumpUntil([&] { return GetFocus() == D.EditG->Handle(); }));
       },
       {}, [](TDialog& D) { return D.EditG; }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDialog D;
    TLog Log;
    for (int I = 0; D.All(I); ++I) Log.BindFocus(D.All(I));
    ShowInFront(D.Form);
    FocusOn(C.Start(D));
    // Showing the form and setting the first focus fire events of their own, which are no part of
    // the case.
    Log.Lines.clear();
    C.Input(D, Log);
    // Leaves time for events that should not come, as the lists are compared whole and in order.
    Pump(100);
    EXPECT_EQ(Log.Lines, C.Want);
    TWinControl* End = C.End(D);
    // The form's own record of the focus and the system's are checked apart, as one could be right
    // without the other.
    EXPECT_EQ(D.Form->FocusedControl(), End);
    EXPECT_TRUE(GetFocus() == End->Handle() || IsChild(End->Handle(), GetFocus()));
  }
}

// The message loop's dialog keys and mnemonics come first; then the form's events when it
// previews keys, then the control's. A key set to 0 never reaches the window.
TEST(KeyEvents, KeysReachTheFormsPreviewThenTheControlUnlessTaken) {
  // Setup and Check may be null and are then skipped. Want holds what the handlers heard, Check
  // what the key did to the controls in the end.
  struct TCase {
    const char* Name;
    std::function<TWinControl*(TDialog&)> Start;
    std::function<void(TDialog&, TLog&)> Setup;
    std::function<void()> Input;
    TLines Want;
    std::function<void(TDialog&)> Check;
  };
  auto Letter = [] { SendKey('A'); };
  // When the message loop takes a key, only its release is heard, by the control that has the
  // focus by then. Tab in EditA moves to Radio and gives just "Up Radio 9"; Enter clicks the
  // default button while the focus stays, and gives just "Up EditA 13".
  const TCase Cases[] = {
      {"a typed letter", [](TDialog& D) { return D.EditA; }, nullptr, Letter,
       {"Down EditA 65", "Press EditA a", "Up EditA 65"},
       [](TDialog& D) { EXPECT_EQ(D.EditA->Text(), "a"); }},
      {"Shift and a letter", [](TDialog& D) { return D.EditA; }, nullptr,
       [] { ShiftKey(VK_SHIFT, 'A'); },
       {"Down EditA 16 +Shift", "Down EditA 65 +Shift", "Press EditA A", "Up EditA 65 +Shift",
        "Up EditA 16"},
       [](TDialog& D) { EXPECT_EQ(D.EditA->Text(), "A"); }},
      {"a key press set to 0", [](TDialog& D) { return D.EditA; },
       [](TDialog&, TLog& L) { L.PressHook = [](TObject*, char& K) { K = 0; }; }, Letter,
       {"Down EditA 65", "Press EditA a", "Up EditA 65"},
       [](TDialog& D) { EXPECT_EQ(D.EditA->Text(), ""); }},
      {"a key press changed", [](TDialog& D) { return D.EditA; },
       [](TDialog&, TLog& L) { L.PressHook = [](TObject*, char& K) { K = 'b'; }; }, Letter,
       {"Down EditA 65", "Press EditA a", "Up EditA 65"},
       [](TDialog& D) { EXPECT_EQ(D.EditA->Text(), "b"); }},
      {"an arrow on a list box", [](TDialog& D) { return D.List; },
       [](TDialog& D, TLog&) { D.List->SetItemIndex(0); }, [] { SendKey(VK_DOWN); },
       {"Down List 40", "Up List 40"},
       [](TDialog& D) { EXPECT_EQ(D.List->ItemIndex(), 1); }},
      {"an arrow on a list box set to 0", [](TDialog& D) { return D.List; },
       [](TDialog& D, TLog& L) {
         // The selection starts at the first item, so an arrow that got through would show as
         // index 1.
         D.List->SetItemIndex(0);
         // Only the key going down is taken. The release is a message of its own and is still
         // heard.
         L.DownHook = [](TObject*, WORD& K) { K = 0; };
       },
       [] { SendKey(VK_DOWN); }, {"Down List 40", "Up List 40"},
       [](TDialog& D) { EXPECT_EQ(D.List->ItemIndex(), 0); }},
      {"the form previews", [](TDialog& D) { return D.EditA; },
       [](TDialog& D, TLog& L) {
         // The form is not among the controls of All, so its events are bound here, and together
         // with the preview they come before the control's.
         D.Form->SetKeyPreview(true);
         L.BindKeys(D.Form);
       },
       Letter,
       {"Down Form 65", "Down EditA 65", "Press Form a", "Press EditA a", "Up Form 65",
        "Up EditA 65"},
       [](TDialog& D) { EXPECT_EQ(D.EditA->Text(), "a"); }},
      {"the form's preview takes a key press", [](TDialog& D) { return D.EditA; },
       [](TDialog& D, TLog& L) {
         D.Form->SetKeyPreview(true);
         L.BindKeys(D.Form);
         // The hook is called for the form and for the edit, so it has to ask which one it is.
         // Only the press is taken at the form: EditA gets no Press line and no text, while down
         // and up still reach both.
         L.PressHook = [&D](TObject* S, char& K) {
           if (S == D.Form) K = 0;
         };
       },
       Letter, {"Down Form 65", "Down EditA 65", "Press Form a", "Up Form 65", "Up EditA 65"},
       [](TDialog& D) { EXPECT_EQ(D.EditA->Text(), ""); }},
      {"the form's events without a preview", [](TDialog& D) { return D.EditA; },
       [](TDialog& D, TLog& L) { L.BindKeys(D.Form); }, Letter,
       {"Down EditA 65", "Press EditA a", "Up EditA 65"}, nullptr},
      {"Tab moves on before an edit sees it", [](TDialog& D) { return D.EditA; }, nullptr,
       [] { SendKey(VK_TAB); }, {"Up Radio 9"},
       [](TDialog& D) { EXPECT_EQ(D.Form->FocusedControl(), D.Radio); }},
      {"an arrow moves on from a radio button before it sees the key",
       [](TDialog& D) { return D.Radio; }, nullptr, [] { SendKey(VK_DOWN); }, {"Up EditG 40"},
       [](TDialog& D) { EXPECT_EQ(D.Form->FocusedControl(), D.EditG); }},
      {"Enter clicks the default button first", [](TDialog& D) { return D.EditA; },
       [](TDialog& D, TLog&) {
         // The button's modal result makes the click visible: clicking it sets the form's
         // ModalResult, which Check reads.
         D.Btn->SetDefault(true);
         D.Btn->SetModalResult(mrOk);
       },
       [] { SendKey(VK_RETURN); }, {"Up EditA 13"},
       [](TDialog& D) { EXPECT_EQ(D.Form->ModalResult(), mrOk) << "the button was not clicked"; }},
      {"Alt and a letter", [](TDialog& D) { return D.EditA; },
       [](TDialog&, TLog& L) { L.IgnoreModifiers = true; }, [] { ShiftKey(VK_MENU, 'X'); },
       {"Down EditA 88 +Alt", "Up EditA 88 +Alt"},
       [](TDialog& D) { EXPECT_EQ(D.EditA->Text(), ""); }},
      {"a letter in a combo box's edit", [](TDialog& D) { return D.Combo; }, nullptr, Letter,
       {"Down Combo 65", "Press Combo a", "Up Combo 65"},
       [](TDialog& D) { EXPECT_EQ(D.Combo->Text(), "a"); }},
      {"a key press set to 0 in a combo box's edit", [](TDialog& D) { return D.Combo; },
       [](TDialog&, TLog& L) { L.PressHook = [](TObject*, char& K) { K = 0; }; }, Letter,
       {"Down Combo 65", "Press Combo a", "Up Combo 65"},
       [](TDialog& D) { EXPECT_EQ(D.Combo->Text(), ""); }},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    TDialog D;
    TLog Log;
    // The containers are bound as well, so a key that went to a group box or a page instead of the
    // control would add a line and fail the case.
    for (int I = 0; D.All(I); ++I) Log.BindKeys(D.All(I));
    // Setup comes after the binding and before the form is shown, so selections, preview and hooks
    // are in place when the first key arrives.
    if (C.Setup) C.Setup(D, Log);
    ShowInFront(D.Form);
    FocusOn(C.Start(D));
    Log.Lines.clear();
    C.Input();
    Pump(100);
    EXPECT_EQ(Log.Lines, C.Want);
    if (C.Check) C.Check(D);
  }
}

// The focus events where the platform's controls publish them, the key events on the controls
// that take keys, and the form's key events and preview without focus events of its own.
TEST(PublishedProperties, FocusAndKeyEventsArePublishedWhereThePlatformPublishesThem) {
  // Focus stands for OnEnter and OnExit, Keys for the three key events; each group is published as
  // a whole or not at all.
  struct TCase {
    const TMetaClass* Class;
    bool Focus, Keys;
  };
  const TCase Cases[] = {
      {TEdit::StaticClass(), true, true},        {TMemo::StaticClass(), true, true},
      {TListBox::StaticClass(), true, true},     {TComboBox::StaticClass(), true, true},
      {TButton::StaticClass(), true, true},      {TCheckBox::StaticClass(), true, true},
      {TRadioButton::StaticClass(), true, true}, {TTrackBar::StaticClass(), true, true},
      {TGroupBox::StaticClass(), true, false},   {TPanel::StaticClass(), true, false},
      {TPageControl::StaticClass(), true, false}, {TTabSheet::StaticClass(), true, false},
      {TUpDown::StaticClass(), true, false},     {TLabel::StaticClass(), false, false},
      {TForm::StaticClass(), false, true},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Class->ClassName());
    // GetPropInfo gives null for a name that is not published. Comparing with the flag checks both
    // ways: an event published where it should not be fails too.
    for (const char* P : {"OnEnter", "OnExit"})
      EXPECT_EQ(GetPropInfo(C.Class, P) != nullptr, C.Focus) << P;
    for (const char* P : {"OnKeyDown", "OnKeyPress", "OnKeyUp"})
      EXPECT_EQ(GetPropInfo(C.Class, P) != nullptr, C.Keys) << P;
  }
  EXPECT_NE(GetPropInfo(TForm::StaticClass(), "KeyPreview"), nullptr);
}

namespace {
// A form whose edit and handlers can be named in a text resource. The handlers pass everything on
// to a TLog, so the lines look as they do in the tests above.
class TKeyHandlersForm : public TForm {
  KIV_CLASS(TKeyHandlersForm)
public:
  explicit TKeyHandlersForm(TComponent* AOwner) : TForm(AOwner) {}
  TKeyHandlersForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}
  // Null until a resource with an object named E has been read; the test uses it only after that.
  TEdit* E = nullptr;
  TLog Log;
  void AnyEnter(TObject* S) { Log.Enter(S); }
  void AnyKeyDown(TObject* S, WORD& K, TShiftState Shift) { Log.Down(S, K, Shift); }
  void AnyKeyPress(TObject* S, char& K) { Log.Press(S, K); }
  void AnyKeyUp(TObject* S, WORD& K, TShiftState Shift) { Log.Up(S, K, Shift); }
};
}  // namespace

// The names that the resource text uses, E and the handlers, are registered here. A handler added
// to the class for a resource to bind needs its line here too.
KIV_BEGIN_CLASS(TKeyHandlersForm, TForm)
  KIV_FIELD(E)
  KIV_METHOD(AnyEnter)
  KIV_METHOD(AnyKeyDown)
  KIV_METHOD(AnyKeyPress)
  KIV_METHOD(AnyKeyUp)
KIV_END_CLASS

// A resource binds the events by name and they fire; one that binds a handler of another
// shape gets the reader's error.
TEST(KeyEvents, AResourceBindsTheHandlersAndRefusesOnesOfAnotherShape) {
  // The text stops inside object E, so each use adds the edit's events and closes both objects
  // with its two "end" lines. The form itself binds only OnKeyPress.
  const String Head =
      "object F: TKeyHandlersForm\n  Left = 60\n  Top = 60\n  ClientWidth = 200\n"
      "  ClientHeight = 80\n  KeyPreview = True\n  OnKeyPress = AnyKeyPress\n"
      "  object E: TEdit\n    Left = 8\n    Top = 8\n    Width = 100\n    Height = 21\n";
  {
    Owned<TKeyHandlersForm> F(CreateNew<TKeyHandlersForm>(nullptr));
    ReadComponentText(F.get(), Head +
                                   "    OnEnter = AnyEnter\n    OnKeyDown = AnyKeyDown\n"
                                   "    OnKeyPress = AnyKeyPress\n    OnKeyUp = AnyKeyUp\n"
                                   "  end\nend\n",
                      "KEYS");
    EXPECT_TRUE(F->KeyPreview());
    ShowInFront(F.get());
    FocusOn(F->E);
    SendKey('A');
    Pump(100);
    // The log is not cleared after the focus is set, so "Enter E" comes first. The form previews
    // keys but has only OnKeyPress bound, so it adds the single line "Press F a", ahead of the
    // edit's own press.
    EXPECT_EQ(F->Log.Lines,
              (TLines{"Enter E", "Down E 65", "Press F a", "Press E a", "Up E 65"}));
  }
  Owned<TKeyHandlersForm> F(CreateNew<TKeyHandlersForm>(nullptr));
  try {
    // AnyKeyDown takes a WORD and a shift state, while OnKeyPress hands over a char. The name is
    // found, but the handler's parameters do not match, and reading must stop with an error.
    ReadComponentText(F.get(), Head + "    OnKeyPress = AnyKeyDown\n  end\nend\n", "KEYS");
    // Reached only when reading raised nothing, which would otherwise pass unnoticed.
    ADD_FAILURE() << "no error";
  } catch (EReadError& E) {
    // Only the parts that matter are looked for: the component and property at fault, and the
    // reason.
    EXPECT_NE(E.Message.find("property E.OnKeyPress"), String::npos) << E.Message;
    EXPECT_NE(E.Message.find("does not fit the event"), String::npos) << E.Message;
  }
}
