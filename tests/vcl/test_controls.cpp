// Windows owned by their objects, routing, reflection, focus, keys and utility windows.
#include "test_forms_util.h"

namespace {

// Lies in the range Windows leaves to applications, so no system message has this number. The
// exception test also uses WM_TEST + 1.
const UINT WM_TEST = WM_APP + 7;

// A container control, like a group box or panel.
class TBox : public TWinControl {
public:
  explicit TBox(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle.Include(csAcceptsControls);
    SetBounds(0, 0, 200, 150);
  }
  std::vector<UINT> Defaulted;
  // Records the message before passing it on, so a test can tell that a message got as far as the
  // default handler. MenuCommandStaysWithTheContainer looks for WM_COMMAND here.
  void DefaultHandler(TMessage& Message) override {
    Defaulted.push_back(Message.Msg);
    TWinControl::DefaultHandler(Message);
  }
};

// A standard window class superclassed by a control; records the reflected notifications.
class TStdChild : public TWinControl {
public:
  TStdChild(TComponent* AOwner, const char* AClass) : TWinControl(AOwner), FClass(AClass) {
    SetBounds(10, 10, 80, 24);
    SetTabStop(true);
  }
  std::vector<UINT> Reflected;
  std::vector<UINT> Focus;  // CM_ENTER / CM_EXIT
  std::function<void(TStdChild*)> OnExitHook;
  std::function<bool(TMessage&)> Hook;
  // Both lists are filled before Hook runs, so a hook that swallows a message cannot hide it from
  // them. OnExitHook runs after the inherited handling of CM_EXIT, and not at all when Hook has
  // returned true.
  void WndProc(TMessage& Message) override {
    // A reflected message is CN_BASE plus the original number: WM_VSCROLL, 0x115, is stored as
    // CN_BASE + 0x115. The upper bound keeps out messages numbered from CN_BASE + 0x400 up.
    if (Message.Msg >= CN_BASE && Message.Msg < CN_BASE + 0x400) Reflected.push_back(Message.Msg);
    if (Message.Msg == CM_ENTER || Message.Msg == CM_EXIT) Focus.push_back(Message.Msg);
    if (Hook && Hook(Message)) return;
    TWinControl::WndProc(Message);
    if (Message.Msg == CM_EXIT && OnExitHook) OnExitHook(this);
  }

protected:
  // The inherited call fills Params first, then CreateSubClass bases them on the system class. The
  // class name is set last and differs for each system class, such as TStdBUTTON and TStdEDIT, so
  // that buttons and edits do not share one window class.
  void CreateParams(TCreateParams& Params) override {
    TWinControl::CreateParams(Params);
    CreateSubClass(Params, FClass);
    Params.WinClassName = String("TStd") + FClass;
  }

private:
  // Just the pointer is kept and it is read again whenever the window is created, so the string
  // must live as long as the control. The tests pass literals.
  const char* FClass;
};

// The form has no owner, so the caller must free it; the tests hand it to TOwned at once.
THookForm* NewForm() {
  THookForm* F = CreateNew<THookForm>(nullptr);
  F->SetBounds(50, 50, 300, 220);
  return F;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
TEST(WindowOwnership, ObjectOwnsWindowFromItsFirstMessage) {
  // Declared before the form and so destroyed after it: the hook holds a reference to S and may
  // still be called while the form's window is going away.
  struct TSeen {
    bool FirstHadHandle = false;
    bool NcCreateFound = false;
    bool CreateFound = false;
    HWND CreateHandle = nullptr;
    int Messages = 0;
  } S;
  TOwned<THookForm> F(NewForm());
  F->Hook = [&S](THookForm* Self, TMessage& M) {
    // The first message can arrive even before WM_NCCREATE, while CreateWindowEx is still running.
    // The handle must already be stored then, not when that call returns.
    if (S.Messages++ == 0) S.FirstHadHandle = Self->HandleAllocated();
    if (M.Msg == WM_NCCREATE) S.NcCreateFound = FindControl(Self->Handle()) == Self;
    if (M.Msg == WM_CREATE) {
      S.CreateHandle = Self->Handle();
      S.CreateFound = FindControl(S.CreateHandle) == Self;
    }
    return false;
  };
  // Creates the window without showing it, which is why the last two checks expect it to be
  // hidden.
  F->HandleNeeded();
  EXPECT_TRUE(S.FirstHadHandle);
  EXPECT_TRUE(S.NcCreateFound);
  EXPECT_TRUE(S.CreateFound);
  EXPECT_EQ(S.CreateHandle, F->Handle());
  EXPECT_FALSE(F->Showing());
  EXPECT_FALSE(IsWindowVisible(F->Handle()));
}

TEST(WindowOwnership, ParentNotifyOfAChildFindsItsControl) {
  TOwned<THookForm> F(NewForm());
  TStdChild* Child = new TStdChild(F.P, "BUTTON");
  Child->SetParent(F.P);
  TWinControl* Found = nullptr;
  F->Hook = [&Found](THookForm*, TMessage& M) {
    // The low word of WParam names the event, and for WM_CREATE LParam is the child's handle. The
    // system sends this before the child's creation call returns, so the lookup works only if the
    // control was tied to its handle during creation.
    if (M.Msg == WM_PARENTNOTIFY && LOWORD(M.WParam) == WM_CREATE)
      Found = FindControl(reinterpret_cast<HWND>(M.LParam));
    return false;
  };
  F->Show();
  ASSERT_TRUE(Child->HandleAllocated());
  EXPECT_EQ(Found, Child);
}

TEST(WindowOwnership, ForeignSubclassStillReachesTheObject) {
  TOwned<THookForm> F(NewForm());
  HWND Wnd = F->Handle();
  // A window procedure is a plain function pointer, so the lambda cannot capture and reaches these
  // two as statics. Forwarded is set to zero below because a static would keep its count if the
  // test ran twice in one process.
  static WNDPROC Old;
  static int Forwarded;
  Forwarded = 0;
  Old = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(
      Wnd, GWLP_WNDPROC,
      reinterpret_cast<LONG_PTR>(+[](HWND H, UINT Msg, WPARAM W, LPARAM L) -> LRESULT {
        if (Msg == WM_TEST) ++Forwarded;
        // The previous procedure has to be called through CallWindowProcA, because the value
        // SetWindowLongPtrA returns may be a special handle and not a real function address.
        return CallWindowProcA(Old, H, Msg, W, L);
      })));
  SendMessageA(Wnd, WM_TEST, 1, 2);
  EXPECT_EQ(Forwarded, 1);
  EXPECT_EQ(F->Count(WM_TEST), 1);
  // With the old procedure back, the second message no longer passes through the lambda, yet the
  // form still counts it: one before and one now make two.
  SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Old));
  SendMessageA(Wnd, WM_TEST, 1, 2);
  EXPECT_EQ(F->Count(WM_TEST), 2);
}

// FindControl must answer null for a window that belongs to no control, for a null handle and for
// the desktop, without mistaking foreign window data for an object.
TEST(WindowOwnership, FindControlIgnoresOtherWindows) {
  HWND Plain = CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                               nullptr, nullptr);
  ASSERT_NE(Plain, nullptr);
  EXPECT_EQ(FindControl(Plain), nullptr);
  EXPECT_EQ(FindControl(nullptr), nullptr);
  EXPECT_EQ(FindControl(GetDesktopWindow()), nullptr);
  DestroyWindow(Plain);
}

TEST(WindowOwnership, ExternallyDestroyedWindowLeavesAConsistentObject) {
  TOwned<THookForm> F(NewForm());
  TStdChild* Child = new TStdChild(F.P, "BUTTON");
  Child->SetParent(F.P);
  F->Show();
  HWND Wnd = F->Handle();
  // Destroying the form's window takes the child's window with it. Neither object asked for this,
  // so both must drop their handles in answer to the messages that destruction sends.
  DestroyWindow(Wnd);
  EXPECT_FALSE(F->HandleAllocated());
  EXPECT_FALSE(Child->HandleAllocated());
  EXPECT_FALSE(F->Showing());
  EXPECT_EQ(FindControl(Wnd), nullptr);
  // Freeing it afterwards destroys nothing twice and works.
}

TEST(WindowOwnership, ChildWithoutParentWindowRaises) {
  TOwned<TStdChild> C(new TStdChild(nullptr, "BUTTON"));
  // A child control has nowhere to create its window without a parent, so the request raises. The
  // check after it makes sure the failed attempt leaves no handle behind.
  EXPECT_THROW(C->HandleNeeded(), EInvalidOperation);
  EXPECT_FALSE(C->HandleAllocated());
}

TEST(WindowOwnership, RecreateKeepsTextAndOwnership) {
  TOwned<THookForm> F(NewForm());
  TStdChild* Child = new TStdChild(F.P, "EDIT");
  Child->SetParent(F.P);
  F->Show();
  // Set while the window exists, so the text has to be carried from the old EDIT window to the new
  // one.
  Child->SetText("kept");
  HWND Before = Child->Handle();
  Child->RecreateWnd();
  ASSERT_TRUE(Child->HandleAllocated());
  EXPECT_NE(Child->Handle(), Before);
  // The new handle must lead back to the same object; otherwise messages for the new window would
  // miss the control.
  EXPECT_EQ(FindControl(Child->Handle()), Child);
  EXPECT_EQ(Child->Text(), "kept");
}

TEST(WindowOwnership, TextWithoutAndWithWindow) {
  TOwned<THookForm> F(NewForm());
  F->SetCaption("Before");
  // Setting the caption must not create the window. The call to Handle below does that, and the
  // stored caption has to reach the new window.
  EXPECT_FALSE(F->HandleAllocated());
  EXPECT_EQ(F->Caption(), "Before");
  char Buf[32];
  GetWindowTextA(F->Handle(), Buf, sizeof Buf);
  EXPECT_STREQ(Buf, "Before");
  F->SetCaption("After");
  GetWindowTextA(F->Handle(), Buf, sizeof Buf);
  EXPECT_STREQ(Buf, "After");
  EXPECT_GE(F->Count(WM_SETTEXT), 1);  // the text goes through the window procedure
}

// ---------------------------------------------------------------------------------------------
// Child notifications reach the child's control as CN_* in every container.
struct TReflectCase {
  const char* Name;
  // True puts the child in a TBox on the form, false puts it straight on the form. The parent that
  // receives the notification changes with it.
  bool Nested;
  // The message the parent gets; the child is expected to see it as CN_BASE + Msg.
  UINT Msg;
};
// Printed as its name: the test list shows the case so, and CTest names the test after it.
void PrintTo(const TReflectCase& R, std::ostream* Os) { *Os << R.Name; }

class Reflection : public ::testing::TestWithParam<TReflectCase> {};

TEST_P(Reflection, ReachesTheChild) {
  const TReflectCase& P = GetParam();
  TOwned<THookForm> F(NewForm());
  TWinControl* Container = F.P;
  if (P.Nested) {
    TBox* Box = new TBox(F.P);
    Box->SetParent(F.P);
    Container = Box;
  }
  TStdChild* Child = new TStdChild(F.P, "BUTTON");
  Child->SetParent(Container);
  F->Show();
  HWND ChildWnd = Child->Handle();
  HWND Wnd = Container->Handle();
  if (P.Msg == WM_COMMAND) {
    SendMessageA(ChildWnd, BM_CLICK, 0, 0);  // the real BN_CLICKED
  } else if (P.Msg == WM_NOTIFY) {
    // The child is identified by hwndFrom in the header, since LParam carries the header's address
    // and not a window handle.
    NMHDR H{ChildWnd, 0, 5};
    SendMessageA(Wnd, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&H));
  } else if (P.Msg == WM_CTLCOLOREDIT) {
    HDC DC = GetDC(Wnd);
    // The parent answers this message with a brush, and the reply must be the brush of the child
    // named in LParam. That shows the child's result travels back through the container to the
    // sender.
    LRESULT Brush = SendMessageA(Wnd, P.Msg, reinterpret_cast<WPARAM>(DC), reinterpret_cast<LPARAM>(ChildWnd));
    EXPECT_EQ(Brush, reinterpret_cast<LRESULT>(Child->Brush()->Handle()));
    ReleaseDC(Wnd, DC);
  } else {
    // Scroll messages name the control in LParam; a null there would mean the window's own scroll
    // bar.
    SendMessageA(Wnd, P.Msg, 0, reinterpret_cast<LPARAM>(ChildWnd));
  }
  // Exactly one reflection of this notification (the button's own painting adds others).
  EXPECT_EQ(std::count(Child->Reflected.begin(), Child->Reflected.end(), CN_BASE + P.Msg), 1);
}

// WM_COMMAND is tried with both kinds of parent, the other messages with one each.
INSTANTIATE_TEST_SUITE_P(
    Containers, Reflection,
    ::testing::Values(TReflectCase{"FormCommand", false, WM_COMMAND},
                      TReflectCase{"BoxCommand", true, WM_COMMAND},
                      TReflectCase{"BoxNotify", true, WM_NOTIFY},
                      TReflectCase{"FormHScroll", false, WM_HSCROLL},
                      TReflectCase{"BoxVScroll", true, WM_VSCROLL},
                      TReflectCase{"BoxCtlColor", true, WM_CTLCOLOREDIT}));

TEST(Reflection, MenuCommandStaysWithTheContainer) {
  TOwned<THookForm> F(NewForm());
  TBox* Box = new TBox(F.P);
  Box->SetParent(F.P);
  TStdChild* Child = new TStdChild(F.P, "BUTTON");
  Child->SetParent(Box);
  F->Show();
  // Showing the form may already have reflected messages to the button, so the list starts afresh
  // here.
  Child->Reflected.clear();
  // A command from a menu has a null LParam, so there is no child to reflect it to. The box must
  // then let it run on to its own default handler.
  SendMessageA(Box->Handle(), WM_COMMAND, 42, 0);
  EXPECT_EQ(std::count(Child->Reflected.begin(), Child->Reflected.end(), CN_COMMAND), 0);
  EXPECT_NE(std::find(Box->Defaulted.begin(), Box->Defaulted.end(), UINT(WM_COMMAND)),
            Box->Defaulted.end());
}

// ---------------------------------------------------------------------------------------------
TEST(Alignment, ClientChildFillsTheParentWithAndWithoutWindow) {
  TOwned<THookForm> F(NewForm());
  F->SetBorderStyle(bsDialog);
  TBox* Box = new TBox(F.P);
  Box->SetParent(F.P);
  Box->SetAlign(alClient);
  // The client size is set before any window exists, so the form has to work out its layout
  // without asking Windows, and Box must be aligned to exactly 180 by 120.
  F->SetClientWidth(180);
  F->SetClientHeight(120);
  EXPECT_FALSE(F->HandleAllocated());
  EXPECT_EQ(Box->BoundsRect(), TRect(0, 0, 180, 120));
  F->Show();
  RECT R;
  // A client rectangle starts at 0, 0, so right and bottom are its width and height. They must
  // match the size asked for earlier, although the dialog border makes the whole window larger.
  GetClientRect(F->Handle(), &R);
  EXPECT_EQ(R.right, 180);
  EXPECT_EQ(R.bottom, 120);
  F->SetClientWidth(240);
  EXPECT_EQ(Box->Width(), 240);
  // Checks the real window as well as the control's stored width, since the two could drift apart.
  GetWindowRect(Box->Handle(), &R);
  EXPECT_EQ(R.right - R.left, 240);
}

// ---------------------------------------------------------------------------------------------
TEST(Focus, EnterAndExitFollowTheFocus) {
  TOwned<THookForm> F(NewForm());
  TStdChild* A = new TStdChild(F.P, "EDIT");
  A->SetParent(F.P);
  TStdChild* B = new TStdChild(F.P, "EDIT");
  B->SetParent(F.P);
  B->SetTop(50);
  F->Show();
  SetForegroundWindow(F->Handle());
  A->SetFocus();
  PumpFor(10);
  ASSERT_EQ(GetFocus(), A->Handle());
  // Drops the CM_ENTER that A received when it was focused, so that the list holds just what the
  // switch to B causes.
  A->Focus.clear();
  B->SetFocus();
  EXPECT_EQ(A->Focus, std::vector<UINT>{CM_EXIT});
  EXPECT_EQ(B->Focus, std::vector<UINT>{CM_ENTER});
  EXPECT_EQ(F->ActiveControl(), B);

  // An exiting control that takes the focus back keeps it: the other gets no CM_ENTER.
  A->Focus.clear();
  B->Focus.clear();
  // Moving to A makes B exit, and the hook then focuses B again while A's SetFocus call is still
  // under way.
  B->OnExitHook = [](TStdChild* Self) { Self->SetFocus(); };
  A->SetFocus();
  // Removed before the form is freed, or a later exit would grab the focus once more.
  B->OnExitHook = nullptr;
  EXPECT_EQ(GetFocus(), B->Handle());
  EXPECT_TRUE(std::find(A->Focus.begin(), A->Focus.end(), UINT(CM_ENTER)) == A->Focus.end());
}

TEST(Focus, SetFocusOnHiddenControlDoesNotRaise) {
  TOwned<THookForm> F(NewForm());
  TBox* Page = new TBox(F.P);
  Page->SetParent(F.P);
  Page->SetVisible(false);
  // E itself is left visible; it is the hidden page around it that makes CanFocus false. Asking
  // for the focus must then be harmless and not an error.
  TStdChild* E = new TStdChild(F.P, "EDIT");
  E->SetParent(Page);
  F->Show();
  EXPECT_NO_THROW(E->SetFocus());
  EXPECT_FALSE(E->CanFocus());
}

// ---------------------------------------------------------------------------------------------
// Keys: on a form without a focusable control every key reaches the form's window procedure.
class ControlLessFormKeys : public ::testing::TestWithParam<WPARAM> {};

TEST_P(ControlLessFormKeys, ReachTheFormWndProc) {
  TOwned<THookForm> F(NewForm());
  F->Show();
  PumpFor(10);
  // Forgets the messages from creating and showing the form, so the counts below cover the one
  // key.
  F->Seen.clear();
  // Posted, not sent, because the key has to pass through the message loop, which offers it as
  // CN_KEYDOWN before it is dispatched as WM_KEYDOWN. The LParam of 1 is a repeat count of one.
  PostMessageA(F->Handle(), WM_KEYDOWN, GetParam(), 1);
  PumpFor(10);
  EXPECT_EQ(F->Count(CN_KEYDOWN), 1);
  EXPECT_EQ(F->Count(WM_KEYDOWN), 1);
}

// All but 'A' are keys that dialog navigation may swallow. With no control to move to or press,
// they must still arrive as 'A' does.
INSTANTIATE_TEST_SUITE_P(Keys, ControlLessFormKeys,
                         ::testing::Values(VK_TAB, VK_LEFT, VK_RIGHT, VK_UP, VK_DOWN, VK_RETURN,
                                           VK_ESCAPE, 'A'));

TEST(DialogKeys, TabMovesBetweenTabStopsAndIsSwallowed) {
  TOwned<THookForm> F(NewForm());
  TStdChild* A = new TStdChild(F.P, "BUTTON");
  A->SetParent(F.P);
  TStdChild* B = new TStdChild(F.P, "BUTTON");
  B->SetParent(F.P);
  B->SetTop(50);
  F->Show();
  SetForegroundWindow(F->Handle());
  A->SetFocus();
  PumpFor(10);
  ASSERT_EQ(GetFocus(), A->Handle());
  int KeyDownsBefore = 0;
  A->Hook = [&KeyDownsBefore](TMessage& M) {
    // Adds one for each key press that reaches A. It must stay at zero, because Tab has to be used
    // up by the navigation before it is dispatched to the focused button.
    KeyDownsBefore += M.Msg == WM_KEYDOWN;
    return false;
  };
  PostMessageA(A->Handle(), WM_KEYDOWN, VK_TAB, 1);
  PumpFor(10);
  EXPECT_EQ(GetFocus(), B->Handle());
  EXPECT_EQ(KeyDownsBefore, 0);
  // The hook refers to a local that is destroyed before the form, so it must be gone before the
  // form is freed.
  A->Hook = nullptr;
}

// The arrow keys move among the controls that take the keyboard: a container that is no tab
// stop (a group box, a panel) is passed over; one that is a tab stop is a stop like any control.
TEST(DialogKeys, ArrowsPassOverContainersThatAreNoTabStop) {
  TOwned<THookForm> F(NewForm());
  TStdChild* A = new TStdChild(F.P, "BUTTON");
  A->SetParent(F.P);
  TBox* Group = new TBox(F.P);
  Group->SetParent(F.P);
  TStdChild* B = new TStdChild(F.P, "BUTTON");
  B->SetParent(F.P);
  TBox* Pane = new TBox(F.P);
  Pane->SetTabStop(true);
  Pane->SetParent(F.P);
  F->Show();
  SetForegroundWindow(F->Handle());
  A->SetFocus();
  PumpFor(10);
  ASSERT_EQ(GetFocus(), A->Handle());
  const struct {
    WPARAM Key;
    TWinControl* Then;
  } Steps[] = {{VK_DOWN, B}, {VK_RIGHT, Pane}, {VK_DOWN, A}, {VK_UP, Pane}, {VK_LEFT, B},
               {VK_UP, A}};
  for (const auto& S : Steps) {
    PostMessageA(GetFocus(), WM_KEYDOWN, S.Key, 1);
    PumpFor(10);
    EXPECT_EQ(GetFocus(), S.Then->Handle()) << "key " << S.Key;
    if (GetFocus() == Group->Handle()) break;
  }
}

TEST(DialogKeys, EnterIsOfferedToTheControlsThroughCmDialogKey) {
  TOwned<THookForm> F(NewForm());
  TStdChild* Ok = new TStdChild(F.P, "BUTTON");
  Ok->SetParent(F.P);
  // A default button: answers Enter by setting the form's modal result.
  Ok->Hook = [&F](TMessage& M) {
    // Returning true skips the inherited handling, and a Result of 1 tells the sender that the key
    // was used.
    if (M.Msg == CM_DIALOGKEY && M.WParam == VK_RETURN) {
      F->SetModalResult(mrOk);
      M.Result = 1;
      return true;
    }
    return false;
  };
  F->Show();
  SetForegroundWindow(F->Handle());
  Ok->SetFocus();
  PumpFor(10);
  // Cleared so that the count of CM_DIALOGKEY below belongs to this one Enter.
  F->Seen.clear();
  PostMessageA(Ok->Handle(), WM_KEYDOWN, VK_RETURN, 1);
  PumpFor(10);
  EXPECT_EQ(F->ModalResult(), mrOk);
  EXPECT_EQ(F->Count(CM_DIALOGKEY), 1);
  // The hook refers to F, so it is removed before F starts to be destroyed.
  Ok->Hook = nullptr;
}

// ---------------------------------------------------------------------------------------------
namespace {
struct TUtilSink {
  std::vector<TMessage> Got;
  HWND Wnd = nullptr;
  bool FreeOnMessage = false;
  // WM_APP is recorded and answered with 7, WM_TEST throws, and the rest goes to Windows. With
  // FreeOnMessage set the window is destroyed inside its own handler, so the caller must cope with
  // a handle that is gone when Proc returns.
  void Proc(TMessage& M) {
    if (M.Msg == WM_APP) {
      Got.push_back(M);
      if (FreeOnMessage) {
        DeallocateHWnd(Wnd);
        Wnd = nullptr;
      }
      M.Result = 7;
      return;
    }
    if (M.Msg == WM_TEST) throw Exception("util failure");
    M.Result = DefWindowProcA(Wnd, M.Msg, M.WParam, M.LParam);
  }
};
}  // namespace

TEST(AllocateHWnd, DeliversPostedAndSentMessages) {
  TUtilSink S;
  S.Wnd = AllocateHWnd(TWndMethod::Bind<&TUtilSink::Proc>(&S));
  ASSERT_TRUE(IsWindow(S.Wnd));
  EXPECT_FALSE(IsWindowVisible(S.Wnd));
  PostMessageA(S.Wnd, WM_APP, 0, 0);
  PostMessageA(S.Wnd, WM_APP, 3, 4);
  PumpFor(10);
  ASSERT_EQ(S.Got.size(), 2u);
  EXPECT_EQ(S.Got[1].WParam, 3u);
  EXPECT_EQ(S.Got[1].LParam, 4);
  // A sent message is answered without the message loop, so the 7 that Proc stored comes straight
  // back.
  EXPECT_EQ(SendMessageA(S.Wnd, WM_APP, 0, 0), 7);
  DeallocateHWnd(S.Wnd);
  EXPECT_FALSE(IsWindow(S.Wnd));
}

// P carries the address of the caller's vector. Returning TRUE keeps the enumeration going; FALSE
// would end it after the first window.
BOOL CALLBACK CollectTopLevel(HWND W, LPARAM P) {
  reinterpret_cast<std::vector<HWND>*>(P)->push_back(W);
  return TRUE;
}

// A utility window is never shown: it is message-only, not one of the top-level windows.
TEST(AllocateHWnd, IsMessageOnly) {
  TUtilSink S;
  S.Wnd = AllocateHWnd(TWndMethod::Bind<&TUtilSink::Proc>(&S));
  std::vector<HWND> TopLevel;
  // EnumWindows does not list message-only windows, so the new handle must be absent from the
  // result.
  EnumWindows(&CollectTopLevel, reinterpret_cast<LPARAM>(&TopLevel));
  EXPECT_EQ(std::count(TopLevel.begin(), TopLevel.end(), S.Wnd), 0);
  bool MessageOnly = false;
  // Passing the last window found as the starting point walks through the message-only windows of
  // this class one by one until null. Others of the class may exist, so the first hit need not be
  // ours.
  for (HWND W = nullptr; (W = FindWindowExA(HWND_MESSAGE, W, "KivLayerUtilWindow", nullptr));)
    MessageOnly = MessageOnly || W == S.Wnd;
  EXPECT_TRUE(MessageOnly);
  DeallocateHWnd(S.Wnd);
}

TEST(AllocateHWnd, ExceptionsAndSelfDeallocationStayInside) {
  TExceptionCatcher Catcher;
  TUtilSink S;
  S.Wnd = AllocateHWnd(TWndMethod::Bind<&TUtilSink::Proc>(&S));
  // A copy, because Proc sets S.Wnd to null when it frees the window, and the checks at the end
  // still need the handle.
  HWND Wnd = S.Wnd;
  // The exception must be caught before it reaches the Windows code that called the window
  // procedure; the sender just gets a return value, and the catcher gets the text.
  SendMessageA(Wnd, WM_TEST, 0, 0);
  ASSERT_EQ(Catcher.Messages.size(), 1u);
  EXPECT_EQ(Catcher.Messages[0], "util failure");
  S.FreeOnMessage = true;
  PostMessageA(Wnd, WM_APP, 0, 0);
  PumpFor(10);
  EXPECT_EQ(S.Got.size(), 1u);
  EXPECT_FALSE(IsWindow(Wnd));
  DeallocateHWnd(Wnd);  // already gone: nothing happens
}

// ---------------------------------------------------------------------------------------------
TEST(Exceptions, HandlerExceptionIsShownAndTheWindowLivesOn) {
  TExceptionCatcher Catcher;
  TOwned<THookForm> F(NewForm());
  F->Hook = [](THookForm*, TMessage& M) {
    if (M.Msg == WM_TEST) throw EConvertError("bad value");
    // Not an Exception object, so there is no text to compare; the test only asks that some
    // message is reported. One message is sent and the other posted, which covers both ways into
    // the handler.
    if (M.Msg == WM_TEST + 1) throw 42;
    return false;
  };
  HWND Wnd = F->Handle();
  SendMessageA(Wnd, WM_TEST, 0, 0);
  PostMessageA(Wnd, WM_TEST + 1, 0, 0);
  PumpFor(10);
  ASSERT_EQ(Catcher.Messages.size(), 2u);
  EXPECT_EQ(Catcher.Messages[0], "bad value");
  EXPECT_FALSE(Catcher.Messages[1].empty());
  EXPECT_TRUE(IsWindow(Wnd));
  EXPECT_EQ(FindControl(Wnd), F.P);
}

TEST(Exceptions, AbortIsSilent) {
  TExceptionCatcher Catcher;
  TOwned<THookForm> F(NewForm());
  F->Hook = [](THookForm*, TMessage& M) {
    // Abort raises the exception that means stop quietly: it ends the handler but must not be
    // shown to the user.
    if (M.Msg == WM_TEST) Abort();
    return false;
  };
  SendMessageA(F->Handle(), WM_TEST, 0, 0);
  EXPECT_TRUE(Catcher.Messages.empty());
}

// ---------------------------------------------------------------------------------------------
namespace {
class TSwatch : public TGraphicControl {
public:
  using TGraphicControl::TGraphicControl;
  int Paints = 0;

protected:
  void Paint() override {
    ++Paints;
    Canvas()->Brush()->SetColor(clRed);
    // For the 10 by 10 swatch this asks for 60 by 60, far past its edges, so missing clipping
    // would show on the form.
    Canvas()->FillRect(TRect(0, 0, Width() + 50, Height() + 50));  // clipped to the control
  }
};
}  // namespace

TEST(Painting, WindowlessControlPaintsOffsetAndClippedInItsParent) {
  TOwned<THookForm> F(NewForm());
  F->SetBorderStyle(bsNone);
  F->SetColor(clBlue);
  TSwatch* S = new TSwatch(F.P);
  S->SetParent(F.P);
  S->SetBounds(20, 20, 10, 10);
  F->Show();
  // Painting happens through the message loop, so the pixels cannot be read before it has run.
  PumpFor(30);
  EXPECT_GE(S->Paints, 1);
  HDC DC = GetDC(F->Handle());
  EXPECT_EQ(GetPixel(DC, 25, 25), RGB(255, 0, 0));
  // The swatch covers 20 to 30 on both axes, so 25 is red. At 35 the oversized fill would reach if
  // it were not clipped, and at 15 it would if it were neither shifted nor clipped; both must keep
  // the form's blue.
  EXPECT_EQ(GetPixel(DC, 35, 35), RGB(0, 0, 255));
  EXPECT_EQ(GetPixel(DC, 15, 15), RGB(0, 0, 255));
  ReleaseDC(F->Handle(), DC);
}
