// Event handlers that free their sender, release its form or raise, run by real input. Freed
// blocks are filled and kept (freed_memory.h), so a write into a freed control or form is found.
#include "input_test_form.h"

#include "freed_memory.h"

using namespace inputtest;

namespace {

// What the application's exception handling is given, and for which sender.
struct TErrors {
  // Catch appends to both lists together, so entry N of Messages and entry N of Senders describe
  // the same error.
  std::vector<std::string> Messages;
  std::vector<TObject*> Senders;
  // Member initialisers run before the constructor's body, so this holds the earlier handler by
  // the time the body replaces it. The destructor puts it back, also when a failed ASSERT leaves
  // the test early.
  TExceptionEvent Saved = Application->OnException;
  TErrors() { Application->OnException = TExceptionEvent::Bind<&TErrors::Catch>(this); }
  ~TErrors() { Application->OnException = Saved; }
  void Catch(TObject* Sender, Exception* E) {
    Messages.push_back(E->Message);
    Senders.push_back(Sender);
  }
};

// The handlers read these differently: THandler frees the sender for dFree, TTimerHandler frees
// its ToFree, and TFormHandler's Close answers caFree.
enum TDoing { dFree, dRelease, dRaise, dAbort };
// Indexed by TDoing, so the order must follow the enum: dRaise is 2 and gives "raises".
const char* const DoingNames[] = {"frees its sender", "releases the form", "raises", "aborts"};

// One handler for every notification: counts its calls and does what the case asks.
struct THandler {
  TInputTestForm* Form;
  TDoing Doing;
  int Calls = 0;
  void Notify(TObject* Sender) {
    // Counted before acting, because two of the cases leave by an exception. The tests wait on
    // this count, and the handler lives on the test's stack, so it can still be read after the
    // form is gone.
    ++Calls;
    switch (Doing) {
      // Sender dangles from here on, so nothing after the switch may touch it.
      case dFree: TObject::Free(Sender); break;
      case dRelease: Form->Release(); break;
      case dRaise: throw Exception("The handler failed");
      // Abort raises the VCL's silent exception, which ends the event like any other error but is
      // not meant to be shown. It does not return, so no break is needed.
      case dAbort: Abort();
    }
  }
  // This and the next four only adapt the other event signatures to Notify; the mouse, key and
  // shift arguments play no part.
  void Mouse(TObject* Sender, TMouseButton, TShiftState, int, int) { Notify(Sender); }
  void MouseMove(TObject* Sender, TShiftState, int, int) { Notify(Sender); }
  // The flag is left as it came in, so the handler itself does not refuse the change.
  void Changing(TObject* Sender, bool&) { Notify(Sender); }
  void Key(TObject* Sender, WORD&, TShiftState) { Notify(Sender); }
  void Char(TObject* Sender, char&) { Notify(Sender); }
};

TNotifyEvent NotifyOf(THandler* H) { return TNotifyEvent::Bind<&THandler::Notify>(H); }
TMouseEvent MouseOf(THandler* H) { return TMouseEvent::Bind<&THandler::Mouse>(H); }
TMouseMoveEvent MouseMoveOf(THandler* H) { return TMouseMoveEvent::Bind<&THandler::MouseMove>(H); }
TTabChangingEvent ChangingOf(THandler* H) { return TTabChangingEvent::Bind<&THandler::Changing>(H); }
TKeyEvent KeyOf(THandler* H) { return TKeyEvent::Bind<&THandler::Key>(H); }
TKeyPressEvent CharOf(THandler* H) { return TKeyPressEvent::Bind<&THandler::Char>(H); }
// An unchecked cast: the caller must pass a control that really has a window, as the rows using
// OnEnter, OnExit and the key events do.
TWinControl* Windowed(TControl* C) { return static_cast<TWinControl*>(C); }

void Press(WORD Vk) {
  // Leaves SendKey's second argument at its default. Callers that hold a key down pass false
  // instead and pair it with KeyUp.
  SendKey(Vk);
}

void ClickAt(TPoint P) {
  // Takes screen coordinates. The cursor has to be moved first, since the button events carry no
  // position of their own.
  MoveTo(P);
  Button(MOUSEEVENTF_LEFTDOWN);
  Button(MOUSEEVENTF_LEFTUP);
}

void FocusOn(TControl* Control) {
  TWinControl* C = static_cast<TWinControl*>(Control);
  C->SetFocus();
  // Compares with the window Windows itself reports as focused, because that is where the key
  // input that follows will go. ASSERT_TRUE needs a function returning void, so this one reports
  // nothing to its caller.
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == C->Handle(); }));
}

// The control of a case, its event, and the input that fires the event.
struct TSource {
  const char* Name;
  // Runs before the form is shown, so a row can also set up captions, styles or pages here. The
  // control it returns is the one the handler is bound to and the one expected to be freed.
  std::function<TControl*(TInputTestForm*)> Control;
  // Runs after the form has been shown, so that events raised by the showing itself are not
  // counted as the handler's calls.
  std::function<void(TControl*, THandler*)> Bind;
  // Sends real input and does not wait for the event; the test pumps messages until the handler
  // has been called.
  std::function<void(TControl*)> Input;
};

void ClickOn(TControl* C) { ClickAt(CentreOf(C)); }
void DoubleClickOn(TControl* C) {
  // Moved once for both clicks, so that the second press falls on the same spot and Windows can
  // take the pair as a double click.
  MoveTo(CentreOf(C));
  for (int I = 0; I < 2; ++I) {
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
  }
}
void MoveOnto(TControl* C) { MoveTo(CentreOf(C)); }
void SpaceOn(TControl* C) {
  // Space acts on whichever control has the focus, so the focus must have arrived before the key
  // is sent.
  FocusOn(C);
  Press(VK_SPACE);
}

// The form's page control with two pages.
TControl* WithPages(TInputTestForm* F) {
  for (const char* Caption : {"One", "Two"}) {
    // The form owns the page, while SetPageControl below is what places it in the page control.
    // Two pages are needed so that there is another one to turn to.
    TTabSheet* Page = new TTabSheet(F);
    Page->SetCaption(Caption);
    Page->SetPageControl(F->PageControl1);
  }
  return F->PageControl1;
}

// Each row gives a name, the control with its preparation, the binding of the event and the input.
// The test runs every row once for each TDoing on a newly created form.
const TSource SourceTable[] = {
    {"button by the mouse", [](TInputTestForm* F) { return F->Button1; },
     [](TControl* C, THandler* H) { static_cast<TButton*>(C)->OnClick = NotifyOf(H); }, ClickOn},
    {"button by Space", [](TInputTestForm* F) { return F->Button1; },
     [](TControl* C, THandler* H) { static_cast<TButton*>(C)->OnClick = NotifyOf(H); }, SpaceOn},
    {"default button by Enter",
     [](TInputTestForm* F) {
       // The row never focuses the button, so Enter has to reach it through its being the default
       // one.
       F->Button1->SetDefault(true);
       return F->Button1;
     },
     [](TControl* C, THandler* H) { static_cast<TButton*>(C)->OnClick = NotifyOf(H); },
     [](TControl*) {
       Press(VK_RETURN);
     }},
    {"button by its mnemonic",
     [](TInputTestForm* F) {
       // The ampersand makes G the mnemonic, which the input below types as Alt+G.
       F->Button1->SetCaption("&Go");
       return F->Button1;
     },
     [](TControl* C, THandler* H) { static_cast<TButton*>(C)->OnClick = NotifyOf(H); },
     [](TControl*) {
       // Alt goes down and stays down while G is pressed, then is let go. Left down, it would turn
       // the keys of later cases into menu keys.
       SendKey(VK_MENU, false);
       Press('G');
       KeyUp(VK_MENU);
     }},
    {"check box by the mouse", [](TInputTestForm* F) { return F->CheckBox1; },
     [](TControl* C, THandler* H) { static_cast<TCheckBox*>(C)->OnClick = NotifyOf(H); }, ClickOn},
    {"check box by Space", [](TInputTestForm* F) { return F->CheckBox1; },
     [](TControl* C, THandler* H) { static_cast<TCheckBox*>(C)->OnClick = NotifyOf(H); }, SpaceOn},
    {"radio button by the mouse", [](TInputTestForm* F) { return F->RadioButton1; },
     [](TControl* C, THandler* H) { static_cast<TRadioButton*>(C)->OnClick = NotifyOf(H); }, ClickOn},
    {"edit changed by a key", [](TInputTestForm* F) { return F->Edit1; },
     [](TControl* C, THandler* H) { static_cast<TEdit*>(C)->OnChange = NotifyOf(H); },
     [](TControl* C) {
       FocusOn(C);
       Press('A');
     }},
    {"list box clicked",
     [](TInputTestForm* F) {
       // With automatic dragging a press on the list would begin a drag instead of a plain click,
       // so it is switched off for this row.
       F->ListBox1->SetDragMode(dmManual);
       return F->ListBox1;
     },
     [](TControl* C, THandler* H) { static_cast<TListBox*>(C)->OnClick = NotifyOf(H); },
     [](TControl* C) { ClickAt(C->ClientToScreen(TPoint(20, 5))); }},
    {"combo box changed by a key", [](TInputTestForm* F) { return F->ComboBox1; },
     [](TControl* C, THandler* H) { static_cast<TComboBox*>(C)->OnChange = NotifyOf(H); },
     [](TControl* C) {
       FocusOn(C);
       Press(VK_DOWN);
     }},
    {"page control turned by Ctrl+Tab", WithPages,
     [](TControl* C, THandler* H) { static_cast<TPageControl*>(C)->OnChange = NotifyOf(H); },
     [](TControl* C) {
       FocusOn(C);
       // Ctrl is held around Tab, because Tab alone would move the focus instead of turning the
       // page.
       SendKey(VK_CONTROL, false);
       Press(VK_TAB);
       KeyUp(VK_CONTROL);
     }},
    {"page control's tab clicked", WithPages,
     [](TControl* C, THandler* H) { static_cast<TPageControl*>(C)->OnChange = NotifyOf(H); },
     [](TControl* C) { ClickAt(C->ClientToScreen(TPoint(60, 10))); }},
    {"edit entered by a click", [](TInputTestForm* F) { return F->Edit2; },
     [](TControl* C, THandler* H) { Windowed(C)->OnEnter = NotifyOf(H); }, ClickOn},
    {"check box entered by its mnemonic",
     [](TInputTestForm* F) {
       // Makes Alt+C move the focus to the check box; the event under test is its OnEnter, not its
       // OnClick.
       F->CheckBox1->SetCaption("&Check");
       return F->CheckBox1;
     },
     [](TControl* C, THandler* H) { Windowed(C)->OnEnter = NotifyOf(H); },
     [](TControl*) {
       SendKey(VK_MENU, false);
       Press('C');
       KeyUp(VK_MENU);
     }},
    {"edit left by Tab", [](TInputTestForm* F) { return F->Edit1; },
     [](TControl* C, THandler* H) { Windowed(C)->OnExit = NotifyOf(H); },
     [](TControl* C) {
       // The edit must hold the focus first, or Tab would not be leaving it and OnExit would not
       // run.
       FocusOn(C);
       Press(VK_TAB);
     }},
    {"edit's key down", [](TInputTestForm* F) { return F->Edit1; },
     [](TControl* C, THandler* H) { Windowed(C)->OnKeyDown = KeyOf(H); },
     [](TControl* C) {
       FocusOn(C);
       Press('A');
     }},
    {"edit's key press", [](TInputTestForm* F) { return F->Edit1; },
     [](TControl* C, THandler* H) { Windowed(C)->OnKeyPress = CharOf(H); },
     [](TControl* C) {
       FocusOn(C);
       Press('A');
     }},
    {"edit's key up", [](TInputTestForm* F) { return F->Edit1; },
     [](TControl* C, THandler* H) { Windowed(C)->OnKeyUp = KeyOf(H); },
     [](TControl* C) {
       FocusOn(C);
       // One press sends both halves of the key, and this row's handler runs at the release, after
       // the key's down and character messages.
       Press('A');
     }},
    {"combo box's edit by a key",
     [](TInputTestForm* F) {
       // This style gives the combo box an inner edit window of its own. The row clicks into it
       // rather than calling FocusOn, which waits for the focus on the combo box's own handle and
       // not on that of the inner edit.
       F->ComboBox1->SetStyle(csDropDown);
       return F->ComboBox1;
     },
     [](TControl* C, THandler* H) { Windowed(C)->OnKeyPress = CharOf(H); },
     [](TControl* C) {
       ClickAt(C->ClientToScreen(TPoint(20, 10)));
       Press('A');
     }},
    {"track bar moved by a key", [](TInputTestForm* F) { return F->TrackBar1; },
     [](TControl* C, THandler* H) { static_cast<TTrackBar*>(C)->OnChange = NotifyOf(H); },
     [](TControl* C) {
       FocusOn(C);
       Press(VK_RIGHT);
     }},
    // The mouse's own events, on a windowed control, a windowless one and an edit.
    {"panel's OnMouseDown", [](TInputTestForm* F) { return F->Panel1; },
     [](TControl* C, THandler* H) { C->OnMouseDown = MouseOf(H); }, ClickOn},
    {"panel's OnMouseUp", [](TInputTestForm* F) { return F->Panel1; },
     [](TControl* C, THandler* H) { C->OnMouseUp = MouseOf(H); }, ClickOn},
    {"panel's OnMouseMove", [](TInputTestForm* F) { return F->Panel1; },
     [](TControl* C, THandler* H) { C->OnMouseMove = MouseMoveOf(H); }, MoveOnto},
    {"panel clicked", [](TInputTestForm* F) { return F->Panel1; },
     [](TControl* C, THandler* H) { C->OnClick = NotifyOf(H); }, ClickOn},
    {"panel double-clicked", [](TInputTestForm* F) { return F->Panel1; },
     [](TControl* C, THandler* H) { C->OnDblClick = NotifyOf(H); }, DoubleClickOn},
    {"label's OnMouseDown", [](TInputTestForm* F) { return F->Label1; },
     [](TControl* C, THandler* H) { C->OnMouseDown = MouseOf(H); }, ClickOn},
    {"label's OnMouseUp", [](TInputTestForm* F) { return F->Label1; },
     [](TControl* C, THandler* H) { C->OnMouseUp = MouseOf(H); }, ClickOn},
    {"label's OnMouseMove", [](TInputTestForm* F) { return F->Label1; },
     [](TControl* C, THandler* H) { C->OnMouseMove = MouseMoveOf(H); }, MoveOnto},
    {"label clicked", [](TInputTestForm* F) { return F->Label1; },
     [](TControl* C, THandler* H) { C->OnClick = NotifyOf(H); }, ClickOn},
    {"label double-clicked", [](TInputTestForm* F) { return F->Label1; },
     [](TControl* C, THandler* H) { C->OnDblClick = NotifyOf(H); }, DoubleClickOn},
    {"edit's OnMouseDown", [](TInputTestForm* F) { return F->Edit1; },
     [](TControl* C, THandler* H) { C->OnMouseDown = MouseOf(H); }, ClickOn},
    {"edit clicked", [](TInputTestForm* F) { return F->Edit1; },
     [](TControl* C, THandler* H) { C->OnClick = NotifyOf(H); }, ClickOn},
    {"button's OnMouseUp", [](TInputTestForm* F) { return F->Button1; },
     [](TControl* C, THandler* H) { C->OnMouseUp = MouseOf(H); }, ClickOn},
    // Changes a handler may refuse.
    {"up-down's arrow clicked",
     [](TInputTestForm* F) { return F->UpDown1; },
     [](TControl* C, THandler* H) { static_cast<TUpDown*>(C)->OnChanging = ChangingOf(H); },
     [](TControl* C) { ClickAt(C->ClientToScreen(TPoint(C->Width() / 2, 4))); }},
    {"page control's tab clicked, asked first", WithPages,
     [](TControl* C, THandler* H) { static_cast<TPageControl*>(C)->OnChanging = ChangingOf(H); },
     [](TControl* C) { ClickAt(C->ClientToScreen(TPoint(60, 10))); }},
    {"page control turned by Ctrl+Tab, asked first", WithPages,
     [](TControl* C, THandler* H) { static_cast<TPageControl*>(C)->OnChanging = ChangingOf(H); },
     [](TControl* C) {
       FocusOn(C);
       SendKey(VK_CONTROL, false);
       Press(VK_TAB);
       KeyUp(VK_CONTROL);
     }},
};

}  // namespace

// For each control's event and each thing its handler does: nothing is written into what was
// freed, an error is shown once for the control and the form goes on taking input.
TEST_F(InputForm, AHandlerMayFreeItsControlReleaseItsFormOrRaise) {
  for (const TSource& S : SourceTable) {
    for (TDoing Doing : {dFree, dRelease, dRaise, dAbort}) {
      SCOPED_TRACE(std::string(S.Name) + ", the handler " + DoingNames[Doing]);
      // Form is null here when the case before released it; Free accepts null.
      TObject::Free(Form);
      Form = Create<TInputTestForm>(nullptr);
      TControl* Control = S.Control(Form);
      ShowInFront();
      // Made anew for each case, so the lists start empty and the application's earlier handler is
      // back before the next case begins.
      TErrors Errors;
      THandler Handler{Form, Doing};
      S.Bind(Control, &Handler);
      // Taken just before the input, so that the comparison below counts writes from this point
      // on.
      const int Written = freedmem::WritesAfterFree();
      // Keeps the address for the IsFreed check, since Form is set to null once released.
      TInputTestForm* Released = Form;
      S.Input(Control);
      ASSERT_TRUE(PumpUntil([&] { return Handler.Calls > 0; })) << "the handler never ran";
      // Release frees the form by itself, so the member must be cleared or the next case would
      // free it a second time.
      if (Doing == dRelease) Form = nullptr;
      // Lets what is still queued be handled before the checks: a deferred release and the rest of
      // the input, such as the button or key going up.
      Pump(50);
      EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into a freed block";
      switch (Doing) {
        case dFree:
          // Only the address is used here. Freed blocks are kept, so the same address cannot
          // meanwhile belong to a new object.
          EXPECT_TRUE(freedmem::IsFreed(Control));
          EXPECT_TRUE(Errors.Messages.empty());
          break;
        case dRelease:
          EXPECT_TRUE(freedmem::IsFreed(Released));
          EXPECT_TRUE(Errors.Messages.empty());
          break;
        case dRaise:
        case dAbort: {
          // Each call's error once (a track bar's key sends it two scroll notifications).
          const std::vector<std::string> Want(Doing == dRaise ? Handler.Calls : 0,
                                              "The handler failed");
          // A raising handler called twice must give two messages, while an aborting one called
          // twice must give none.
          EXPECT_EQ(Errors.Messages, Want);
          // A press captures the mouse; if an error left the capture in place, later mouse input
          // would still go to that control.
          EXPECT_EQ(GetCapture(), nullptr);
          break;
        }
      }
      if (Form) {  // the form still takes input
        Form->Memo1->SetFocus();
        EXPECT_TRUE(PumpUntil([&] { return GetFocus() == Form->Memo1->Handle(); }));
        // The key without Shift types a small z. The comparison is exact, so the memo must have
        // been empty and nothing but this key may have reached it.
        Press('Z');
        EXPECT_TRUE(PumpUntil([&] { return Form->Memo1->Text() == "z"; })) << "no key reached it";
      }
    }
  }
}

namespace {

struct TTimerHandler {
  TComponent* ToFree;  // the timer or its owner, or null
  TDoing Doing;
  int Calls = 0;
  void Tick(TObject*) {
    ++Calls;
    switch (Doing) {
      case dFree: TObject::Free(ToFree); break;
      case dRaise: throw Exception("The tick failed");
      case dAbort: Abort();
      // Listed so that the switch names every TDoing; the timer cases do not use it.
      case dRelease: break;
    }
  }
};

}  // namespace

// A timer freed in its own OnTimer, or with its owner, stops; an error of OnTimer is shown once
// per tick for the timer through the application, an abort not at all.
TEST_F(InputForm, ATimerMayBeFreedInItsOwnOnTimerOrRaise) {
  struct Case {
    const char* Name;
    TDoing Doing;
    // Matters for dFree only: it chooses what the tick frees and whether the owner is left for the
    // test to free.
    bool FreeOwner;
  };
  const Case Cases[] = {
      {"the timer freed", dFree, false},
      {"its owner freed", dFree, true},
      {"the tick raising", dRaise, false},
      {"the tick aborting", dAbort, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TErrors Errors;
    // The timer belongs to this owner, so freeing the owner frees the timer too and IsFreed(Timer)
    // must hold in both dFree cases.
    TComponent* Owner = Create<TComponent>(nullptr);
    TTimer* Timer = new TTimer(Owner);
    // The cast gives both branches of the conditional one type, TComponent*.
    TTimerHandler Handler{C.FreeOwner ? Owner : static_cast<TComponent*>(Timer), C.Doing};
    const int Written = freedmem::WritesAfterFree();
    Timer->SetInterval(10);
    Timer->SetOnTimer(MakeMethod<&TTimerHandler::Tick>(&Handler));
    ASSERT_TRUE(PumpUntil([&] { return Handler.Calls > 0; })) << "no tick";
    // At an interval of 10 ms this leaves room for several more ticks, so a timer that wrongly
    // went on, or wrongly stopped, shows in the count.
    Pump(100);
    EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into a freed block";
    if (C.Doing == dFree) {
      EXPECT_EQ(Handler.Calls, 1) << "a freed timer went on ticking";
      EXPECT_TRUE(freedmem::IsFreed(Timer));
      EXPECT_TRUE(Errors.Messages.empty());
      // When the tick freed the owner there is nothing left to free; otherwise the owner has
      // outlived its timer.
      if (!C.FreeOwner) TObject::Free(Owner);
      continue;
    }
    EXPECT_GT(Handler.Calls, 1) << "an error stopped the timer";
    // Seven raising ticks must give seven messages; after aborting ticks the list must be empty,
    // and so must the senders below.
    const std::vector<std::string> Want(C.Doing == dRaise ? Handler.Calls : 0, "The tick failed");
    EXPECT_EQ(Errors.Messages, Want);
    EXPECT_EQ(Errors.Senders, std::vector<TObject*>(Errors.Messages.size(), Timer));
    // Frees the timer as well, before Handler goes out of scope, so no tick can reach a handler
    // that no longer exists.
    TObject::Free(Owner);
  }
}

namespace {

// Chooses the first item of the popup menu from a timer inside the menu's loop, once it shows.
// A menu still shown 3 s later (or never shown) is ended without the keyboard, so that keys
// that did not reach it (the foreground gone elsewhere) fail the case instead of leaving the
// menu's loop running until the run's time is up.
struct TChooser {
  Owned<TTimer> Timer{new TTimer(nullptr)};
  bool Chosen = false;
  int Ticks = 0;
  TChooser() {
    // The timer is started on construction because Popup does not return while the menu is open;
    // the ticks arrive through the menu's own message loop.
    Timer->SetInterval(10);
    Timer->SetOnTimer(MakeMethod<&TChooser::Tick>(this));
  }
  void Tick(TObject*) {
    // The window class Windows uses for menus. The search covers the whole desktop, and a window
    // that exists but is hidden does not count as shown.
    HWND W = FindWindowA("#32768", nullptr);
    const bool Shown = W && IsWindowVisible(W);
    ++Ticks;
    if (!Chosen && Shown) {
      // Set before the keys are sent, so that a later tick cannot send them again.
      Chosen = true;
      // Restarts the count, so the 3 s limit runs from the moment the keys were sent.
      Ticks = 0;
      Press(VK_DOWN);
      Press(VK_RETURN);
    } else if (Ticks >= 300 && (Ticks - 300) % 50 == 0 && (Shown || !Chosen)) {
      // 300 ticks of 10 ms make about 3 s. It is tried again at ticks 350, 400 and so on, until
      // the menu is gone; if no menu ever showed, Chosen stays false and the test fails on it.
      EndMenu();
    }
  }
};

}  // namespace

// A menu item chosen by the keyboard whose OnClick frees it, raises or aborts.
TEST_F(InputForm, AMenuItemMayBeFreedInItsOnClickOrRaise) {
  for (TDoing Doing : {dFree, dRaise, dAbort}) {
    SCOPED_TRACE(DoingNames[Doing]);
    ShowInFront();
    TErrors Errors;
    TPopupMenu* Menu = Form->FormMenu;
    // The menu owns the item, and Add below also puts it in the item list. The same form and menu
    // serve all three cases, so each must leave the list empty.
    TMenuItem* Item = new TMenuItem(Menu);
    Item->SetCaption("Item");
    Menu->Items()->Add(Item);
    THandler Handler{Form, Doing};
    Item->OnClick = TNotifyEvent::Bind<&THandler::Notify>(&Handler);
    const int Written = freedmem::WritesAfterFree();
    // Must exist before Popup, which blocks until the menu has closed.
    TChooser Chooser;
    const TPoint At = CentreOf(Form->Edit1);
    Menu->Popup(At.X, At.Y);
    ASSERT_TRUE(Chooser.Chosen) << "the menu never showed";
    // The choice may be delivered only after Popup has returned, so the messages are pumped until
    // OnClick has run.
    ASSERT_TRUE(PumpUntil([&] { return Handler.Calls > 0; }))
        << "the item was not chosen; the form "
        << (GetForegroundWindow() == Form->Handle() ? "is" : "is not") << " in the foreground";
    Pump(30);
    EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into a freed block";
    EXPECT_EQ(Handler.Calls, 1);
    if (Doing == dFree) {
      EXPECT_TRUE(freedmem::IsFreed(Item));
      EXPECT_EQ(Menu->Items()->Count(), 0) << "the menu kept its freed item";
    } else {
      // After an error the item is still in the menu; it is taken out and freed so that the next
      // case starts from an empty list.
      Menu->Items()->Remove(Item);
      TObject::Free(Item);
    }
    EXPECT_EQ(Errors.Messages, Doing == dRaise ? std::vector<std::string>{"The handler failed"}
                                               : std::vector<std::string>{});
  }
}

namespace {

// The form's own events: a handler may release the form (caFree does the same) or raise.
struct TFormHandler {
  TInputTestForm* Form;
  TDoing Doing;
  int Calls = 0;
  // Only releasing and raising act here; any other TDoing is merely counted.
  void Act() {
    ++Calls;
    if (Doing == dRelease) Form->Release();
    if (Doing == dRaise) throw Exception("The handler failed");
  }
  void Close(TObject*, TCloseAction& Action) {
    if (Doing == dFree) {  // caFree
      // This path does not go through Act, so it has to count its own call.
      ++Calls;
      Action = caFree;
      return;
    }
    // Action keeps the value it came with, so when releasing, it is Release that has to free the
    // form.
    Act();
  }
  void CloseQuery(TObject*, bool&) { Act(); }
  void Activate(TObject*) { Act(); }
};

// The keys go to the foreground window, so the form must already be in front when this is called.
void AltF4() {
  SendKey(VK_MENU, false);
  Press(VK_F4);
  KeyUp(VK_MENU);
}

}  // namespace

TEST_F(InputForm, AFormsCloseAndActivateHandlersMayReleaseItOrRaise) {
  struct Case {
    const char* Name;
    TDoing Doing;
    // A plain function pointer is enough, because the lambdas below capture nothing.
    void (*Bind)(TInputTestForm*, TFormHandler*);
    bool Closes;  // the input closes the form, else activates it
  };
  auto OnClose = [](TInputTestForm* F, TFormHandler* H) {
    F->OnClose = TCloseEvent::Bind<&TFormHandler::Close>(H);
  };
  auto OnCloseQuery = [](TInputTestForm* F, TFormHandler* H) {
    F->OnCloseQuery = TCloseQueryEvent::Bind<&TFormHandler::CloseQuery>(H);
  };
  auto OnActivate = [](TInputTestForm* F, TFormHandler* H) {
    F->OnActivate = TNotifyEvent::Bind<&TFormHandler::Activate>(H);
  };
  const Case Cases[] = {
      {"OnClose with caFree", dFree, OnClose, true},
      {"OnClose releasing", dRelease, OnClose, true},
      {"OnClose raising", dRaise, OnClose, true},
      {"OnCloseQuery releasing", dRelease, OnCloseQuery, true},
      {"OnCloseQuery raising", dRaise, OnCloseQuery, true},
      {"OnActivate releasing", dRelease, OnActivate, false},
      {"OnActivate raising", dRaise, OnActivate, false},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TObject::Free(Form);
    Form = Create<TInputTestForm>(nullptr);
    TErrors Errors;
    TFormHandler Handler{Form, C.Doing};
    TInputTestForm* Shown = Form;
    const int Written = freedmem::WritesAfterFree();
    if (C.Closes) {
      ShowInFront();
      // Bound once the form is in front, so the handler is in place just for the closing by
      // Alt+F4.
      C.Bind(Form, &Handler);
      AltF4();
    } else {
      // Here the order is the reverse: showing the form is what activates it, so a handler bound
      // afterwards could miss the event.
      C.Bind(Form, &Handler);
      Form->Show();
      SetForegroundWindow(Form->Handle());
    }
    ASSERT_TRUE(PumpUntil([&] { return Handler.Calls > 0; })) << "the handler never ran";
    Pump(50);
    EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into a freed block";
    if (C.Doing == dRaise) {
      EXPECT_EQ(Errors.Messages, std::vector<std::string>{"The handler failed"});
      EXPECT_EQ(Errors.Senders, std::vector<TObject*>{Form});
      EXPECT_TRUE(Form->Visible()) << "a failing handler closed the form";
      // The form outlives this pass's Handler and is freed at the start of the next one, so no
      // event may still point to it.
      Form->OnClose = nullptr;
      Form->OnCloseQuery = nullptr;
      Form->OnActivate = nullptr;
    } else {
      EXPECT_TRUE(freedmem::IsFreed(Shown));
      EXPECT_TRUE(Errors.Messages.empty());
      Form = nullptr;
    }
  }
}

// A modal form whose button releases it (or whose button raises) by a click while it shows.
TEST_F(InputForm, AModalFormsButtonMayReleaseItOrRaise) {
  for (TDoing Doing : {dRelease, dRaise}) {
    SCOPED_TRACE(DoingNames[Doing]);
    TObject::Free(Form);
    Form = Create<TInputTestForm>(nullptr);
    TErrors Errors;
    THandler Handler{Form, Doing};
    Form->Button1->OnClick = TNotifyEvent::Bind<&THandler::Notify>(&Handler);
    TInputTestForm* Shown = Form;
    const int Written = freedmem::WritesAfterFree();
    // From inside the modal run: click the button, then (if the form is still there) Escape.
    struct TClicker {
      TInputTestForm* Form;
      THandler* Handler;
      // Has no owner, so it goes on ticking after the form has been freed.
      Owned<TTimer> Timer{new TTimer(nullptr)};
      int Ticks = 0;
      void Tick(TObject*) {
        ++Ticks;
        // About 0.2 s after the start, when the modal run should be under way.
        if (Ticks == 20) ClickOn(Form->Button1);
        // Some 0.4 s after the click. A released form is gone by now, so Form may be touched only
        // in the raising case.
        if (Ticks == 60 && Handler->Doing != dRelease) Form->SetModalResult(mrCancel);
        // The last resort after about 3 s; the check that Ticks stayed below 300 then reports it.
        if (Ticks == 300) PostQuitMessage(0);  // a run that never ends
      }
    } Clicker{Form, &Handler};
    Clicker.Timer->SetInterval(10);
    // Set before ShowModal, which does not return until the run has ended.
    Clicker.Timer->SetOnTimer(MakeMethod<&TClicker::Tick>(&Clicker));
    const int Result = Form->ShowModal();
    Clicker.Timer->SetEnabled(false);
    EXPECT_LT(Clicker.Ticks, 300) << "the modal run did not end";
    EXPECT_EQ(Handler.Calls, 1);
    EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into a freed block";
    if (Doing == dRelease) {
      EXPECT_TRUE(freedmem::IsFreed(Shown));
      Form = nullptr;
    } else {
      // mrCancel comes from tick 60, so this also shows that the handler's error did not end the
      // run with another result.
      EXPECT_EQ(Result, mrCancel);
      EXPECT_EQ(Errors.Messages, std::vector<std::string>{"The handler failed"});
    }
  }
}

// The form's OnDeactivate, run when the user clicks into another form of the application: the
// other form is activated all the same.
TEST_F(InputForm, AFormsDeactivateHandlerMayFreeOrReleaseItOrRaise) {
  for (TDoing Doing : {dFree, dRelease, dRaise, dAbort}) {
    SCOPED_TRACE(DoingNames[Doing]);
    TObject::Free(Form);
    Form = Create<TInputTestForm>(nullptr);
    ShowInFront();
    TErrors Errors;
    THandler Handler{Form, Doing};
    Form->OnDeactivate = NotifyOf(&Handler);
    Owned<TForm> Other(CreateNew<TForm>(nullptr));
    // Placed 10 pixels to the right of the form, so that the click cannot land on the form itself:
    // with Left 100 and Width 400 it begins at 510.
    Other->SetBounds(Form->Left() + Form->Width() + 10, Form->Top(), 200, 150);
    int OtherActivated = 0;
    struct TCount {
      int* N;
      void Hit(TObject*) { ++*N; }
    } Count{&OtherActivated};
    Other->OnActivate = MakeMethod<&TCount::Hit>(&Count);
    Other->Show();
    TInputTestForm* Shown = Form;
    const int Written = freedmem::WritesAfterFree();
    ClickOn(Other.get());
    // Waits for both events, since a failing or freeing OnDeactivate must not keep the other form
    // from being activated.
    ASSERT_TRUE(PumpUntil([&] { return Handler.Calls > 0 && OtherActivated > 0; }))
        << "the deactivation or the activation never ran";
    Pump(50);
    EXPECT_EQ(Handler.Calls, 1);
    EXPECT_EQ(OtherActivated, 1);
    EXPECT_EQ(GetForegroundWindow(), Other->Handle());
    EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into a freed block";
    if (Doing == dFree || Doing == dRelease) {
      EXPECT_TRUE(freedmem::IsFreed(Shown));
      Form = nullptr;
    } else {
      // The form lives on into the next pass, but Handler does not, so a later deactivation must
      // not call it.
      Form->OnDeactivate = nullptr;
    }
    EXPECT_EQ(Errors.Messages, Doing == dRaise ? std::vector<std::string>{"The handler failed"}
                                               : std::vector<std::string>{});
    if (Doing == dRaise) {
      // The error must be reported for the form being left, not for the one being activated.
      EXPECT_EQ(Errors.Senders, std::vector<TObject*>{Shown});
    }
  }
}
