// The viewers' focus and key events under real input: OnEnter and OnExit as the focus moves,
// the validating edit's own exit steps around OnExit, the key events and keys that handlers
// take or change, and handlers that free their viewer or raise.
#include "controls_test_support.h"
#include "freed_memory.h"

#include <string>
#include <vector>

using namespace ctltest;

namespace {

// Edit (any 'x' is invalid, and the focus may not leave it then), Check, Group [Radio], List,
// Combo (with an edit), Corners; in that tab order.
struct TViewers {
  // Form owns every viewer, Radio included, so freeing Form in the destructor also frees whichever
  // viewers a test has not already freed.
  TForm* Form;
  TKivEdit* Edit;
  TKivCheckBox* Check;
  TGroupBox* Group;
  TKivRadioButton* Radio;
  TKivListBox* List;
  TKivComboBox* Combo;
  TKivCorners* Corners;

  // Owner and parent differ on purpose. Radio is owned by Form but parented to Group, so its 8, 20
  // counts from the group box's corner, not from the form's.
  template <class T> T* Add(TWinControl* Parent, const char* Name, int L, int T_, int W, int H) {
    T* C = Create<T>(Form);
    C->SetName(Name);
    C->SetParent(Parent);
    C->SetBounds(L, T_, W, H);
    return C;
  }
  TViewers() {
    Form = CreateNew<TForm>(nullptr);
    Form->SetName("Form");
    Form->SetBounds(60, 60, 360, 240);
    Form->SetCaption("Viewers");
    Edit = Add<TKivEdit>(Form, "Edit", 8, 8, 100, 21);
    Edit->SetInvalidityAllowed(iaInsideOnly);
    // The event keeps this object's address, so a TViewers has to stay where it was built and must
    // not be copied or moved.
    Edit->OnValidateOrChange = TValidateOrChangeEvent::Bind<&TViewers::Judge>(this);
    Check = Add<TKivCheckBox>(Form, "Check", 8, 40, 100, 17);
    Check->SetCaption("Check");
    Group = Add<TGroupBox>(Form, "Group", 8, 64, 150, 60);
    Radio = Add<TKivRadioButton>(Group, "Radio", 8, 20, 100, 17);
    Radio->SetCaption("Radio");
    // Radio is not checked here, and the case that tabs from Check expects the focus to land on
    // it, so its tab stop is set explicitly.
    Radio->SetTabStop(true);
    List = Add<TKivListBox>(Form, "List", 180, 8, 100, 60);
    for (const char* S : {"a", "b", "c"}) List->Items()->Add(S);
    Combo = Add<TKivComboBox>(Form, "Combo", 180, 80, 100, 21);
    // This style gives the combo an edit of its own, which the cases that type into it and read
    // back its Text depend on.
    Combo->SetStyle(csDropDown);
    Corners = Add<TKivCorners>(Form, "Corners", 180, 110, 100, 80);
    Corners->SetTabStop(true);
  }
  // Messages still queued after the form is gone are handled here, so they do not run into the
  // next case's form.
  ~TViewers() {
    TObject::Free(Form);
    Application->ProcessMessages();
  }
  // Valid is only ever cleared. "1x" makes it false, while "1" or an empty text leaves whatever
  // the caller passed in.
  void Judge(TObject*, String& Text, bool& Valid) {
    if (Text.find('x') != String::npos) Valid = false;
  }
  // Returns null one past the last viewer, which ends the loop that binds the log. A new viewer
  // needs both an entry in the array and a higher bound than 7.
  TWinControl* All(int I) const {
    TWinControl* C[] = {Edit, Check, Group, Radio, List, Combo, Corners};
    return I < 7 ? C[I] : nullptr;
  }
};

// A null sender, or one that is not a component, gives "?", so a wrong sender shows up as a log
// mismatch instead of a crash.
String NameOf(TObject* Sender) {
  TComponent* C = dynamic_cast<TComponent*>(Sender);
  return C ? C->Name() : String("?");
}

// Keeps one line per event in order of arrival. Hooks run after the line is written, so the log
// shows the key as it arrived: an 'x' that a hook turns into '1' is still logged as "Press Edit
// x".
struct TLog {
  std::vector<std::string> Lines;
  std::function<void(TObject*, WORD&)> DownHook;
  std::function<void(TObject*, char&)> PressHook;
  void Enter(TObject* S) { Lines.push_back("Enter " + NameOf(S)); }
  void Exit(TObject* S) { Lines.push_back("Exit " + NameOf(S)); }
  // Keys are logged as decimal virtual key codes: 'A' is 65, Tab is 9 and the down arrow is 40.
  // The press event logs the character itself.
  void Down(TObject* S, WORD& K, TShiftState) {
    Lines.push_back("Down " + NameOf(S) + " " + std::to_string(K));
    if (DownHook) DownHook(S, K);
  }
  void Up(TObject* S, WORD& K, TShiftState) {
    Lines.push_back("Up " + NameOf(S) + " " + std::to_string(K));
  }
  void Press(TObject* S, char& K) {
    Lines.push_back("Press " + NameOf(S) + " " + std::string(1, K));
    if (PressHook) PressHook(S, K);
  }
  void Bind(TWinControl* C) {
    C->OnEnter = TNotifyEvent::Bind<&TLog::Enter>(this);
    C->OnExit = TNotifyEvent::Bind<&TLog::Exit>(this);
    C->OnKeyDown = TKeyEvent::Bind<&TLog::Down>(this);
    C->OnKeyPress = TKeyPressEvent::Bind<&TLog::Press>(this);
    C->OnKeyUp = TKeyEvent::Bind<&TLog::Up>(this);
  }
};

// The second test is needed for the combo box, whose focus sits in its inner edit window. It also
// makes Group count as focused while Radio is.
bool HasFocus(TWinControl* C) {
  return GetFocus() == C->Handle() || IsChild(C->Handle(), GetFocus());
}

// A failed assertion leaves only this function, and the calling test goes on. The extra pump lets
// trailing focus messages arrive before the caller clears its log or sends input.
void FocusOn(TWinControl* C) {
  C->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return HasFocus(C); }));
  Pump(20);
}

using TLines = std::vector<std::string>;

}  // namespace

TEST(ViewerEvents, FocusAndKeyEventsFireOnTheViewers) {
  // Start picks the viewer focused first, Input sends the real input, and Want is the whole
  // expected log, so a surplus event fails as well as a missing one. Check may be null when the
  // log says enough.
  struct TCase {
    const char* Name;
    std::function<TWinControl*(TViewers&)> Start;
    std::function<void(TViewers&, TLog&)> Input;
    TLines Want;
    std::function<void(TViewers&)> Check;
  };
  const TCase Cases[] = {
      {"Tab from the edit to the check box", [](TViewers& V) { return V.Edit; },
       [](TViewers&, TLog&) { SendKey(VK_TAB); }, {"Exit Edit", "Enter Check", "Up Check 9"},
       [](TViewers& V) { EXPECT_TRUE(HasFocus(V.Check)); }},
      {"Tab into the radio button's group box", [](TViewers& V) { return V.Check; },
       [](TViewers&, TLog&) { SendKey(VK_TAB); },
       {"Exit Check", "Enter Group", "Enter Radio", "Up Radio 9"},
       [](TViewers& V) { EXPECT_TRUE(HasFocus(V.Radio)); }},
      {"a click from the group box to the list", [](TViewers& V) { return V.Radio; },
       [](TViewers& V, TLog&) { ClickAt(V.List->ClientToScreen(TPoint(20, 5))); },
       {"Exit Radio", "Exit Group", "Enter List"},
       [](TViewers& V) { EXPECT_TRUE(HasFocus(V.List)); }},
      {"a click on the combo box's edit", [](TViewers& V) { return V.List; },
       [](TViewers& V, TLog&) { ClickAt(V.Combo->ClientToScreen(TPoint(20, 10))); },
       {"Exit List", "Enter Combo"}, [](TViewers& V) { EXPECT_TRUE(HasFocus(V.Combo)); }},
      {"Tab to the corners picker", [](TViewers& V) { return V.Combo; },
       [](TViewers&, TLog&) { SendKey(VK_TAB); }, {"Exit Combo", "Enter Corners", "Up Corners 9"},
       [](TViewers& V) { EXPECT_TRUE(HasFocus(V.Corners)); }},
      // The edit's exit runs OnExit, then finds its text invalid and takes the focus back.
      {"an invalid edit keeps the focus", [](TViewers& V) { return V.Edit; },
       [](TViewers&, TLog& L) {
         TypeText("1x");
         // Drops the events of typing "1x", so the expected lines begin at the Tab.
         L.Lines.clear();
         // Tab moves the focus without a key down event, and its release goes to whoever holds the
         // focus by then. Here that is the edit again, hence "Up Edit 9"; Check never logs an
         // entry.
         SendKey(VK_TAB);
       },
       {"Exit Edit", "Enter Edit", "Up Edit 9"},
       [](TViewers& V) { EXPECT_TRUE(HasFocus(V.Edit)); }},
      {"a letter in the edit", [](TViewers& V) { return V.Edit; },
       [](TViewers&, TLog&) { SendKey('A'); }, {"Down Edit 65", "Press Edit a", "Up Edit 65"},
       [](TViewers& V) { EXPECT_EQ(V.Edit->Text(), "a"); }},
      {"a key press that turns a letter into a digit", [](TViewers& V) { return V.Edit; },
       [](TViewers&, TLog& L) {
         // The replaced character is what reaches the text, so the validation sees "1" and the
         // edit stays valid.
         L.PressHook = [](TObject*, char& K) {
           if (K == 'x') K = '1';
         };
         SendKey('X');
       },
       {"Down Edit 88", "Press Edit x", "Up Edit 88"},
       [](TViewers& V) {
         EXPECT_EQ(V.Edit->Text(), "1");
         EXPECT_TRUE(V.Edit->Valid());
       }},
      {"a key press set to 0 in the edit", [](TViewers& V) { return V.Edit; },
       [](TViewers&, TLog& L) {
         // Zero swallows the character, leaving the text empty, but the key's release is still
         // reported.
         L.PressHook = [](TObject*, char& K) { K = 0; };
         SendKey('A');
       },
       {"Down Edit 65", "Press Edit a", "Up Edit 65"},
       [](TViewers& V) { EXPECT_EQ(V.Edit->Text(), ""); }},
      {"an arrow on the list set to 0", [](TViewers& V) { return V.List; },
       [](TViewers& V, TLog& L) {
         // Starts on the first entry, so an arrow that got through would move to index 1. Staying
         // at 0 shows that it was swallowed.
         V.List->SetItemIndex(0);
         L.DownHook = [](TObject*, WORD& K) { K = 0; };
         SendKey(VK_DOWN);
       },
       {"Down List 40", "Up List 40"}, [](TViewers& V) { EXPECT_EQ(V.List->ItemIndex(), 0); }},
      {"a letter on the check box", [](TViewers& V) { return V.Check; },
       [](TViewers&, TLog&) { SendKey('A'); }, {"Down Check 65", "Press Check a", "Up Check 65"},
       nullptr},
      {"a letter on the radio button", [](TViewers& V) { return V.Radio; },
       [](TViewers&, TLog&) { SendKey('A'); }, {"Down Radio 65", "Press Radio a", "Up Radio 65"},
       nullptr},
      {"a letter in the combo box's edit", [](TViewers& V) { return V.Combo; },
       [](TViewers&, TLog&) { SendKey('A'); }, {"Down Combo 65", "Press Combo a", "Up Combo 65"},
       [](TViewers& V) { EXPECT_EQ(V.Combo->Text(), "a"); }},
      {"a letter on the corners picker", [](TViewers& V) { return V.Corners; },
       [](TViewers&, TLog&) { SendKey('A'); },
       {"Down Corners 65", "Press Corners a", "Up Corners 65"}, nullptr},
  };
  for (const TCase& C : Cases) {
    SCOPED_TRACE(C.Name);
    // Viewers and log are new for each case, so no text, focus or hook carries over.
    TViewers V;
    TLog Log;
    for (int I = 0; V.All(I); ++I) Log.Bind(V.All(I));
    ShowInFront(V.Form);
    FocusOn(C.Start(V));
    // Showing the form and setting the first focus log events too, and these are not part of Want.
    Log.Lines.clear();
    C.Input(V, Log);
    // A fixed wait rather than a wait for the expected count, so that late or unwanted events are
    // also in the log when it is compared.
    Pump(100);
    EXPECT_EQ(Log.Lines, C.Want);
    if (C.Check) C.Check(V);
  }
}

// A viewer's handler that frees the viewer or raises: nothing of the freed viewer is written
// afterwards, the error reaches the application once, and the form still takes input.
TEST(ViewerEvents, AFocusOrKeyHandlerMayFreeItsViewerOrRaise) {
  // Key and Char only adapt the event signatures to Notify. Calls is raised before the free or the
  // throw, so the test can tell that the handler ran either way.
  struct THandler {
    bool Free;
    int Calls = 0;
    void Notify(TObject* Sender) {
      ++Calls;
      if (Free)
        TObject::Free(Sender);
      else
        throw Exception("The handler failed");
    }
    void Key(TObject* S, WORD&, TShiftState) { Notify(S); }
    void Char(TObject* S, char&) { Notify(S); }
  };
  struct TCase {
    const char* Name;
    std::function<TWinControl*(TViewers&)> Control;
    std::function<void(TWinControl*, THandler*)> Bind;
    std::function<void(TViewers&)> Input;
  };
  const TCase Cases[] = {
      {"the edit's exit", [](TViewers& V) { return V.Edit; },
       [](TWinControl* C, THandler* H) { C->OnExit = TNotifyEvent::Bind<&THandler::Notify>(H); },
       [](TViewers& V) {
         // The exit event needs the focus to be inside first. The edit is still empty and so
         // valid, and its validation does not hold the focus back.
         FocusOn(V.Edit);
         SendKey(VK_TAB);
       }},
      {"the check box's entry", [](TViewers& V) { return V.Check; },
       [](TWinControl* C, THandler* H) { C->OnEnter = TNotifyEvent::Bind<&THandler::Notify>(H); },
       [](TViewers& V) { ClickAt(CentreOf(V.Check)); }},
      {"the list's key down", [](TViewers& V) { return V.List; },
       [](TWinControl* C, THandler* H) { C->OnKeyDown = TKeyEvent::Bind<&THandler::Key>(H); },
       [](TViewers& V) {
         FocusOn(V.List);
         SendKey(VK_DOWN);
       }},
      {"the combo box's key press", [](TViewers& V) { return V.Combo; },
       [](TWinControl* C, THandler* H) {
         C->OnKeyPress = TKeyPressEvent::Bind<&THandler::Char>(H);
       },
       [](TViewers& V) {
         FocusOn(V.Combo);
         SendKey('A');
       }},
  };
  for (const TCase& C : Cases) {
    for (bool Free : {true, false}) {
      SCOPED_TRACE(std::string(C.Name) + (Free ? ", freed" : ", raising"));
      TViewers V;
      std::vector<std::string> Errors;
      // Stands in for the application's exception handler during the input, so a raised error is
      // collected for comparison.
      struct TCatch {
        std::vector<std::string>* E;
        void Catch(TObject*, Exception* X) { E->push_back(X->Message); }
      } Catcher{&Errors};
      TExceptionEvent Saved = Application->OnException;
      Application->OnException = TExceptionEvent::Bind<&TCatch::Catch>(&Catcher);
      THandler H{Free};
      TWinControl* Control = C.Control(V);
      C.Bind(Control, &H);
      ShowInFront(V.Form);
      // The counter is compared with its value just before the input, so only writes made from
      // here on count.
      const int Written = freedmem::WritesAfterFree();
      C.Input(V);
      EXPECT_TRUE(PumpUntil([&] { return H.Calls > 0; })) << "the handler never ran";
      // Time for the rest of the message handling, where a late write into the freed viewer or a
      // second report of the error would happen.
      Pump(50);
      Application->OnException = Saved;
      EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into a freed block";
      // Control may dangle by now, so only its address is passed on. It must be freed in the
      // freeing run and alive in the raising run.
      EXPECT_EQ(freedmem::IsFreed(Control), Free);
      // One message is expected per handler call, so one call that raised gives exactly one entry,
      // and the freeing run gives none.
      EXPECT_EQ(Errors, std::vector<std::string>(Free ? 0 : H.Calls, "The handler failed"));
      // The form still takes input.
      TWinControl* Other = Control == V.Edit ? static_cast<TWinControl*>(V.Combo) : V.Edit;
      // The focus goes to a viewer the handler was not bound to, which therefore still exists: the
      // combo box in the edit's case, the edit in the others.
      FocusOn(Other);
      SendKey('Z');
      // Nothing was typed into this viewer before, so its text must be exactly "z".
      EXPECT_TRUE(PumpUntil([&] { return Other->Text() == "z"; })) << "no key reached it";
    }
  }
}
