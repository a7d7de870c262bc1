// The saver form under real input (SendInput) on a full-screen window: the mouse threshold,
// buttons and keys, the active configuration, deactivation, WM_CLOSE and SC_CLOSE, the
// password on the 9x family only after the delay, the grace after a display change, and
// watched child windows.
#include "ka_fixtures/ka_support.h"

#include "extctrls.h"
#include "kivchildwatch.h"
#include "kivdialog.h"
#include "kivform.h"
#include "test_modes_fresh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <vector>

namespace {

int gFullFormsFreed = 0;
int gReleasesSeen = 0;  // CM_RELEASE messages that reached a TKaFullForm

class TKaFullForm : public TKivForm {
  KIV_CLASS(TKaFullForm)
public:
  explicit TKaFullForm(TComponent* AOwner) : TKivForm(AOwner) {}
  ~TKaFullForm() override { ++gFullFormsFreed; }

  void WndProc(TMessage& Message) override {
    if (Message.Msg == CM_RELEASE) ++gReleasesSeen;
    TKivForm::WndProc(Message);  // may free the form
  }

  // The panel itself is the flows' business: record where it was asked for, run what the
  // test gives for the time the panel is up, and open the real panel only when asked to.
  int ActiveCalls = 0, ActiveX = 0, ActiveY = 0;
  bool ActiveCentre = false;
  bool RealActiveConfig = false;
  std::function<void(TKaFullForm*)> DuringActive;
  void ActiveConfig(int X, int Y, bool Centre) override {
    ++ActiveCalls;
    ActiveX = X;
    ActiveY = Y;
    ActiveCentre = Centre;
    if (DuringActive) DuringActive(this);
    if (RealActiveConfig) TKivForm::ActiveConfig(X, Y, Centre);
  }
  // Faults of the application's own code: a paint that fails, a close query that aborts.
  int PaintFailures = 0, CloseAborts = 0;
  void Paint() override {
    if (PaintFailures > 0) {
      --PaintFailures;
      throw Exception("paint failed");
    }
    TKivForm::Paint();
  }
  void AbortingCloseQuery(TObject*, bool&) {
    if (CloseAborts > 0) {
      --CloseAborts;
      Abort();
    }
  }
  // The password dialog's answer is scripted; the user moves the mouse while it is up, and
  // what the test gives runs while it is up.
  int VerifyCalls = 0;
  bool VerifyAnswer = true;
  POINT MoveDuringDialog{-1, -1};
  std::function<void(TKaFullForm*)> DuringVerify;
  bool VerifyPassword() override {
    ++VerifyCalls;
    if (MoveDuringDialog.x >= 0) KaMoveTo(MoveDuringDialog.x, MoveDuringDialog.y);
    if (DuringVerify) DuringVerify(this);
    return TKivForm::VerifyPassword() && VerifyAnswer;
  }
  // The input rules of a descendant that fail on the release message.
  int ReleaseFailures = 0;
  bool CommonWndProc(HWND Wnd, TMessage& Message) override {
    if (Message.Msg == CM_RELEASE && ReleaseFailures > 0) {
      --ReleaseFailures;
      throw Exception("release refused");
    }
    return TKivForm::CommonWndProc(Wnd, Message);
  }
};

class TKaPanelDialog : public TForm {
  KIV_CLASS(TKaPanelDialog)
public:
  explicit TKaPanelDialog(TComponent* AOwner) : TForm(AOwner) {}
};

// An active panel whose class has no form resource: making it fails with EResNotFound.
class TKaBarePanel : public TKivDialog {
  KIV_CLASS(TKaBarePanel)
public:
  explicit TKaBarePanel(TComponent* AOwner) : TKivDialog(AOwner) {}
};

// Takes every exception that reaches the application, so that none opens a message box.
struct TKaCatcher {
  int Caught = 0;
  std::string Last;
  TExceptionEvent Saved;
  TKaCatcher() {
    Saved = Application->OnException;
    Application->OnException = TExceptionEvent::Bind<&TKaCatcher::Catch>(this);
  }
  ~TKaCatcher() { Application->OnException = Saved; }
  void Catch(TObject*, Exception* E) {
    ++Caught;
    Last = E ? E->Message : "";
  }
};

}  // namespace

KIV_BEGIN_CLASS(TKaFullForm, TKivForm)
KIV_END_CLASS
KIV_BEGIN_CLASS(TKaPanelDialog, TForm)
KIV_END_CLASS
KIV_BEGIN_CLASS(TKaBarePanel, TKivDialog)
KIV_END_CLASS

namespace {

const POINT kOrigin{500, 400};

// A small full-screen run: the record as the full-screen flow fills it, the form shown, and
// the first mouse move spent. That move is the one the system sends when the form appears
// under the cursor; the cursor is then beyond every threshold the cases use (it moved after
// the window was made), so a first move that counted would end the run here.
class FullRun : public ::testing::Test {
protected:
  void SetUp() override {
    C = KaMakeControl();
    Log = KaTraceToFile(C);
    KaSysValues::Put(svMouseThreshold, 999999);
    KaSysValues::Put(svActiveConfig, 0);
    KaSysValues::Put(svPasswordDelay, 0);
    KaSysValues::Put(svUsePassword, 0);
  }
  void TearDown() override {
    if (!C) return;  // skipped before SetUp made anything
    if (Alive()) F->Free();
    C->Free();
    GetSysValueProc = nullptr;
  }
  void Start(void (*BeforeShow)(TKaFullForm*) = nullptr, bool BackToOrigin = true) {
    ASSERT_TRUE(KaMoveTo(kOrigin.x, kOrigin.y));
    TKivFormCreateSuggestions& R = C->Record();
    R.ValidFields = {fcParentWindow, fcMode, fcBorderStyle, fcLeftTop, fcSize, fcPosition};
    R.Mode = kmSFull;
    R.BorderStyle = bsNone;
    R.ParentWindow = nullptr;
    R.Left = R.Top = 0;
    R.Width = GetSystemMetrics(SM_CXSCREEN);
    R.Height = GetSystemMetrics(SM_CYSCREEN);
    R.Position = poDesigned;
    C->SetLive(true);
    Application->CreateForm(TKaFullForm::StaticClass(), F);
    C->SetLive(false);
    ASSERT_NE(F, nullptr);
    Freed = gFullFormsFreed;
    gKivSaver = F;
    if (BeforeShow) BeforeShow(F);
    F->Handle();  // the mouse origin is taken here
    ASSERT_TRUE(KaMoveTo(kOrigin.x + 50, kOrigin.y));
    F->Show();
    SetForegroundWindow(F->Handle());
    KaPump(150);
    ASSERT_TRUE(Alive()) << KaReadFile(Log);
    ASSERT_TRUE(KaContains(KaReadFile(Log), "Mouse movement, but we guzzled it because of "
                                            "that recent mode-change. 0 left."));
    if (BackToOrigin) {
      ASSERT_TRUE(KaMoveTo(kOrigin.x, kOrigin.y));
      KaPump(50);
      ASSERT_TRUE(Alive()) << KaReadFile(Log);
    }
    KaQuits() = 0;
  }
  bool Alive() const { return F && gFullFormsFreed == Freed; }
  bool PumpUntilClosed(int Ms = 1500) {
    return KaPump(Ms, [this] { return !Alive(); });
  }
  void ExpectClosed() {
    EXPECT_TRUE(PumpUntilClosed()) << KaReadFile(Log);
    EXPECT_GE(KaQuits(), 1);
    EXPECT_EQ(gKivSaver, nullptr);
    F = nullptr;
  }
  void ExpectStays() {
    KaPump(300);
    EXPECT_TRUE(Alive()) << KaReadFile(Log);
    EXPECT_EQ(KaQuits(), 0);
  }

  TKaControl* C = nullptr;
  TKaFullForm* F = nullptr;
  int Freed = 0;
  std::string Log;
  TKaCatcher Errors;
};

TEST_F(FullRun, MoveAtThresholdStaysOnePixelMoreCloses) {
  KaSysValues::Put(svMouseThreshold, 10);
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_TRUE(KaMoveTo(kOrigin.x + 6, kOrigin.y + 8));  // distance exactly 10
  ExpectStays();
  EXPECT_TRUE(KaContains(KaReadFile(Log), "Mouse movement, but it wasn't enough to be a problem."));
  ASSERT_TRUE(KaMoveTo(kOrigin.x + 6, kOrigin.y + 9));
  ExpectClosed();
  EXPECT_TRUE(KaContains(KaReadFile(Log), "Full mouse move: closing..."));
}

// The first mouse move of a run never counts, however far from the origin the cursor is
// (Start spends it 50 pixels away); the second one does.
TEST_F(FullRun, TheFirstMoveIsSwallowedTheSecondCloses) {
  KaSysValues::Put(svMouseThreshold, 10);
  ASSERT_NO_FATAL_FAILURE(Start(nullptr, false));
  ExpectStays();
  EXPECT_FALSE(KaContains(KaReadFile(Log), "Mouse movement, but it wasn't enough"));
  ASSERT_TRUE(KaMoveTo(kOrigin.x + 51, kOrigin.y));
  ExpectClosed();
  EXPECT_TRUE(KaContains(KaReadFile(Log), "Full mouse move: closing..."));
}

// After a change of display mode, movement does not count for 3000 ms, and then the next 4
// moves are swallowed with a countdown; only the fifth closes.
TEST_F(FullRun, DisplayChangeGivesTheMouseAGrace) {
  KaSysValues::Put(svMouseThreshold, 10);
  ASSERT_NO_FATAL_FAILURE(Start());
  const size_t Mark = KaReadFile(Log).size();  // Start's own swallowed move is traced
  const auto Since = [&] { return KaReadFile(Log).substr(Mark); };
  SendMessageA(F->Handle(), WM_DISPLAYCHANGE, 24, MAKELPARAM(GetSystemMetrics(SM_CXSCREEN),
                                                             GetSystemMetrics(SM_CYSCREEN)));
  const DWORD Changed = GetTickCount();
  for (int I = 1; I <= 3; ++I) {  // far beyond the threshold, within the 3000 ms
    ASSERT_TRUE(KaMoveTo(kOrigin.x + 50 * I, kOrigin.y));
    KaPump(100);
  }
  ASSERT_LT(GetTickCount() - Changed, 2500u);
  EXPECT_TRUE(Alive());
  EXPECT_FALSE(KaContains(Since(), "recent mode-change")) << "counted within the grace";
  KaPump(3100 - static_cast<int>(GetTickCount() - Changed));
  for (int Left = 3; Left >= 0; --Left) {
    ASSERT_TRUE(KaMoveTo(kOrigin.x + 200 + 20 * Left, kOrigin.y + 100));
    KaPump(100);
    ASSERT_TRUE(Alive()) << Left;
    EXPECT_TRUE(KaContains(Since(),
                           "Mouse movement, but we guzzled it because of that recent mode-change. " +
                               std::to_string(Left) + " left."))
        << Left;
  }
  ASSERT_TRUE(KaMoveTo(kOrigin.x + 300, kOrigin.y + 100));
  ExpectClosed();
  EXPECT_TRUE(KaContains(KaReadFile(Log), "Full mouse move: closing..."));
}

TEST_F(FullRun, CursorHiddenOverTheForm) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(SendMessageA(F->Handle(), WM_SETCURSOR, reinterpret_cast<WPARAM>(F->Handle()),
                         MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
            1);
  EXPECT_EQ(GetCursor(), nullptr);
}

struct InputCase {
  const char* Name;
  void (*Send)();
  const char* Trace;
};
// Printed as its name: the test list shows the case so, and CTest names the test after it.
void PrintTo(const InputCase& I, std::ostream* Os) { *Os << I.Name; }

class FullInput : public FullRun, public ::testing::WithParamInterface<InputCase> {};

TEST_P(FullInput, Closes) {
  ASSERT_NO_FATAL_FAILURE(Start());
  GetParam().Send();
  ExpectClosed();
  EXPECT_TRUE(KaContains(KaReadFile(Log), GetParam().Trace));
}

INSTANTIATE_TEST_SUITE_P(
    Input, FullInput,
    ::testing::Values(
        InputCase{"Left", [] { KaClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); },
                  "Full mouse down: closing..."},
        InputCase{"Middle", [] { KaClick(MOUSEEVENTF_MIDDLEDOWN, MOUSEEVENTF_MIDDLEUP); },
                  "Full mouse down: closing..."},
        InputCase{"SideButton", KaSideClick, "Full mouse down: closing..."},
        InputCase{"Wheel", KaWheel, "Full mouse down: closing..."},
        InputCase{"RightWithoutPanel",
                  [] { KaClick(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP); },
                  "Full right mouse: closing..."},
        InputCase{"Key", [] { KaKey('A'); }, "Full key down: closing..."},
        InputCase{"CtrlWithoutPanel", [] { KaKey(VK_CONTROL); }, "Full key down: closing..."},
        InputCase{"SysClose",
                  [] { PostMessageA(gKivSaver->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); },
                  "SC_CLOSE: kaClosing it"},
        InputCase{"Deactivation",
                  [] {
                    HWND Other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0,
                                                 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
                    SetForegroundWindow(Other);
                  },
                  "Full activation message: closing..."}));

TEST_F(FullRun, WmCloseIsIgnored) {
  ASSERT_NO_FATAL_FAILURE(Start());
  PostMessageA(F->Handle(), WM_CLOSE, 0, 0);
  ExpectStays();
  EXPECT_TRUE(KaContains(KaReadFile(Log), "WM_CLOSE: but we're ignoring it, since it wasn't legit"));
}

// An exception that leaves a message of the form (a failing paint, a close query that aborts
// silently, an active panel whose class has no form resource) leaves nothing of the message
// behind: the trace depth is back, the input rules watch again, and input ends the run.
struct FaultCase {
  const char* Name;
  void (*Prepare)(TKaControl*);  // before the start
  void (*Cause)(TKaFullForm*);   // once the run is up
  bool Reported;                 // whether the exception reaches the application's handler
};
void PrintTo(const FaultCase& K, std::ostream* Os) { *Os << K.Name; }

class FullFault : public FullRun, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FullFault, LeavesTheRunEndable) {
  const FaultCase& K = GetParam();
  if (K.Prepare) K.Prepare(C);
  ASSERT_NO_FATAL_FAILURE(Start());
  K.Cause(F);
  if (K.Reported) {
    ASSERT_TRUE(KaPump(1500, [this] { return Errors.Caught > 0; })) << KaReadFile(Log);
  }
  KaPump(200);
  ASSERT_TRUE(Alive()) << "the fault itself ends nothing";
  EXPECT_EQ(Errors.Caught, K.Reported ? 1 : 0) << Errors.Last;
  EXPECT_EQ(F->Depth(), "");
  EXPECT_FALSE(F->InDialog());
  EXPECT_EQ(F->PendingAction(), kaNone);
  KaKey('Q');  // a click so soon after the cause's click would be a double click
  ExpectClosed();
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FullFault,
    ::testing::Values(
        FaultCase{"FailingPaint", nullptr,
                  [](TKaFullForm* Form) {
                    Form->PaintFailures = 1;
                    InvalidateRect(Form->Handle(), nullptr, TRUE);
                  },
                  true},
        FaultCase{"AbortInCloseQuery", nullptr,
                  [](TKaFullForm* Form) {
                    Form->CloseAborts = 1;
                    Form->OnCloseQuery =
                        TCloseQueryEvent::Bind<&TKaFullForm::AbortingCloseQuery>(Form);
                    KaClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
                  },
                  false},
        FaultCase{"ActivePanelWithoutResource",
                  [](TKaControl* Control) {
                    RegisterClass(TKaBarePanel::StaticClass());
                    Control->FormActiveConfig()->SetFormClassName("TKaBarePanel");
                    KaSysValues::Put(svActiveConfig, 1);
                  },
                  [](TKaFullForm* Form) {
                    Form->RealActiveConfig = true;
                    KaClick(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
                  },
                  true}));

int gLoopTicks = 0;
void CALLBACK CountLoopTick(HWND, UINT, UINT_PTR, DWORD) { ++gLoopTicks; }

// A release that arrives while a loop runs inside the form's own message (here: while the
// active panel is up) waits for the end of that message; meanwhile the loop runs as usual.
TEST_F(FullRun, AReleaseInsideANestedLoopIsCarriedOutWhenTheOutermostCallEnds) {
  RegisterClass(TKaPanelDialog::StaticClass());
  C->FormActiveConfig()->SetFormClassName("TKaPanelDialog");
  KaSysValues::Put(svActiveConfig, 1);
  ASSERT_NO_FATAL_FAILURE(Start());
  gLoopTicks = 0;
  int ReleasesInLoop = -1;
  bool AliveAfterLoop = false;
  F->DuringActive = [&](TKaFullForm* Form) {
    const int Before = gReleasesSeen;
    Form->Release();
    const UINT_PTR Timer =
        SetTimer(nullptr, 0, 10, &CountLoopTick);
    const DWORD Begin = GetTickCount();
    while (GetTickCount() - Begin < 400) {
      MSG M;
      if (!PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
        continue;
      }
      if (M.message == WM_QUIT) {
        ++KaQuits();
        continue;
      }
      TranslateMessage(&M);
      DispatchMessageA(&M);
    }
    KillTimer(nullptr, Timer);
    ReleasesInLoop = gReleasesSeen - Before;
    AliveAfterLoop = Alive();
  };
  KaClick(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  ExpectClosed();
  EXPECT_EQ(ReleasesInLoop, 1) << "the release is remembered, not posted again";
  EXPECT_GE(gLoopTicks, 10) << "posted releases starved the loop's timer";
  EXPECT_TRUE(AliveAfterLoop);
  const std::string T = KaReadFile(Log);
  EXPECT_EQ(T.find("Just now doing the CM_RELEASE"), T.rfind("Just now doing the CM_RELEASE"));
  EXPECT_TRUE(KaContains(T, "Just now doing the CM_RELEASE"));
}

// With a panel class named and allowed, the right button and Ctrl ask for the panel instead.
TEST_F(FullRun, RightButtonAndCtrlOpenTheActivePanel) {
  RegisterClass(TKaPanelDialog::StaticClass());
  C->FormActiveConfig()->SetFormClassName("TKaPanelDialog");
  KaSysValues::Put(svActiveConfig, 1);
  ASSERT_NO_FATAL_FAILURE(Start());
  KaClick(MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
  KaPump(300, [this] { return F->ActiveCalls > 0; });
  ASSERT_EQ(F->ActiveCalls, 1);
  const int Cx = GetSystemMetrics(SM_CXSCREEN), Cy = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(F->ActiveX, Cx / 2);
  EXPECT_EQ(F->ActiveY, Cy / 2);
  EXPECT_TRUE(F->ActiveCentre);
  POINT P;
  GetCursorPos(&P);
  EXPECT_EQ(P.x, Cx / 2);
  EXPECT_EQ(P.y, Cy / 2);

  KaKey(VK_CONTROL);
  KaPump(300, [this] { return F->ActiveCalls > 1; });
  ASSERT_EQ(F->ActiveCalls, 2);
  EXPECT_EQ(F->ActiveX, Cx);
  EXPECT_EQ(F->ActiveY, Cy);
  EXPECT_TRUE(Alive());
  EXPECT_EQ(F->VerifyCalls, 0);  // NT family: no password before the panel
}

TEST_F(FullRun, NtFamilyNeverAsksForThePassword) {
  KaSysValues::Put(svUsePassword, 1);
  ASSERT_NO_FATAL_FAILURE(Start());
  KaClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  ExpectClosed();
  EXPECT_FALSE(KaContains(KaReadFile(Log), "NeedPassword"));
}

// The 9x family is set per executable before a process starts: a second run of this program
// takes the case of Form9xChild that the filter names, each case in a process of its own.
void RunAs9x(const char* Filter) {
  char Exe[MAX_PATH];
  GetModuleFileNameA(nullptr, Exe, sizeof Exe);
  const char* Base = strrchr(Exe, '\\') ? strrchr(Exe, '\\') + 1 : Exe;
  const std::string Key = std::string("Software\\Wine\\AppDefaults\\") + Base;
  HKEY K;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, Key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &K, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(K, "Version", 0, REG_SZ, reinterpret_cast<const BYTE*>("win98"), 6);
  RegCloseKey(K);
  SetEnvironmentVariableA("KA_9X_CHILD", "1");
  std::string Cmd = std::string("\"") + Exe + "\" --gtest_filter=" + Filter;
  STARTUPINFOA Si{};
  Si.cb = sizeof Si;
  PROCESS_INFORMATION Pi{};
  ASSERT_TRUE(CreateProcessA(Exe, &Cmd[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Si, &Pi));
  const DWORD Wait = WaitForSingleObject(Pi.hProcess, 60000);
  DWORD Code = 99;
  GetExitCodeProcess(Pi.hProcess, &Code);
  if (Wait != WAIT_OBJECT_0) TerminateProcess(Pi.hProcess, 98);
  CloseHandle(Pi.hProcess);
  CloseHandle(Pi.hThread);
  SetEnvironmentVariableA("KA_9X_CHILD", nullptr);
  RegDeleteKeyA(HKEY_CURRENT_USER, Key.c_str());
  EXPECT_EQ(Wait, static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(Code, 0u);
}

TEST(Form9x, AsksOnlyAfterTheDelay) { RunAs9x("Form9xChild.Scenario"); }

class Form9xChild : public FullRun {
protected:
  void SetUp() override {
    if (!getenv("KA_9X_CHILD")) GTEST_SKIP() << "run by a Form9x case, in a process of its own";
    FullRun::SetUp();
  }
};

TEST_F(Form9xChild, Scenario) {
  ASSERT_NE(GetVersion() & 0x80000000u, 0u) << "not the 9x family";
  KaSysValues::Put(svPasswordDelay, 2);
  KaSysValues::Put(svUsePassword, 1);
  KaSysValues::Put(svMouseThreshold, 10);

  // Within the delay: no password.
  ASSERT_NO_FATAL_FAILURE(Start());
  KaClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  KaPump(1500, [this] { return !Alive(); });
  ASSERT_FALSE(Alive());
  EXPECT_TRUE(KaContains(KaReadFile(Log), "Nope, we're within the delay."));
  F = nullptr;

  // Past the delay: the password is asked; a refusal keeps the form and re-bases the origin.
  ASSERT_NO_FATAL_FAILURE(Start());
  F->VerifyAnswer = false;
  F->MoveDuringDialog = POINT{700, 500};
  KaPump(2100);
  KaClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  KaPump(1500, [this] { return F->VerifyCalls > 0; });
  KaPump(200);
  ASSERT_TRUE(Alive());
  EXPECT_EQ(F->VerifyCalls, 1);
  EXPECT_EQ(F->PendingAction(), kaNone);
  EXPECT_EQ(F->StartCursor().x, 700);
  EXPECT_EQ(F->StartCursor().y, 500);
  ASSERT_TRUE(KaMoveTo(706, 508));  // 10 from the new origin, far from the old one
  KaPump(300);
  EXPECT_TRUE(Alive());

  F->VerifyAnswer = true;
  F->MoveDuringDialog = POINT{-1, -1};
  KaKey('Q');
  KaPump(1500, [this] { return !Alive(); });
  EXPECT_FALSE(Alive());
  if (!Alive()) F = nullptr;
}

// Children created inside the form are watched: a click on a panel, or on a control inside
// it, closes the run like a click on the form.
struct ChildCase {
  const char* Name;
  bool OnButton;
  void (*Press)();
};
void PrintTo(const ChildCase& C, std::ostream* Os) { *Os << C.Name; }

class FullChildren : public FullRun, public ::testing::WithParamInterface<ChildCase> {};

TPanel* gPanel = nullptr;
TButton* gButton = nullptr;

TEST_P(FullChildren, ClickClosesLikeTheForm) {
  Start([](TKaFullForm* Form) {
    gPanel = Create<TPanel>(Form);
    gPanel->SetName("Panel1");
    gPanel->SetBounds(100, 100, 300, 200);
    gPanel->SetParent(Form);
    gButton = Create<TButton>(Form);
    gButton->SetName("Button1");
    gButton->SetBounds(20, 20, 120, 40);
    gButton->SetParent(gPanel);
  });
  ASSERT_TRUE(Alive());
  HWND Panel = gPanel->Handle(), Button = gButton->Handle();
  EXPECT_EQ(GetPropA(Panel, kKivChildWatchRootProp), static_cast<HANDLE>(F));
  EXPECT_EQ(GetPropA(Button, kKivChildWatchRootProp), static_cast<HANDLE>(F));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Button, GWLP_WNDPROC)),
            &ChildWatchWndProc);
  EXPECT_TRUE(KaContains(KaReadFile(Log), "SaverForm: parent-notify + Button1"));

  RECT R;
  GetWindowRect(GetParam().OnButton ? Button : Panel, &R);
  const int X = GetParam().OnButton ? (R.left + R.right) / 2 : R.right - 10;
  ASSERT_TRUE(KaMoveTo(X, R.bottom - 10));
  KaPump(50);
  GetParam().Press();
  ExpectClosed();
}

void LeftClick() { KaClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP); }

INSTANTIATE_TEST_SUITE_P(Children, FullChildren,
                         ::testing::Values(ChildCase{"Panel", false, LeftClick},
                                           ChildCase{"Button", true, LeftClick},
                                           ChildCase{"SideButtonOnButton", true, KaSideClick}));

TEST_F(FullRun, DestroyedChildGetsItsProcedureBack) {
  Start([](TKaFullForm* Form) {
    gPanel = Create<TPanel>(Form);
    gPanel->SetName("Panel1");
    gPanel->SetBounds(100, 100, 300, 200);
    gPanel->SetParent(Form);
  });
  ASSERT_TRUE(Alive());
  HWND Panel = gPanel->Handle();
  WNDPROC Saved = reinterpret_cast<WNDPROC>(GetPropA(Panel, kKivChildWatchWndprocProp));
  ASSERT_NE(Saved, nullptr);
  // Destroyed while its window is still known: the procedure is put back first.
  SendMessageA(F->Handle(), WM_PARENTNOTIFY, MAKEWPARAM(WM_DESTROY, 0),
               reinterpret_cast<LPARAM>(Panel));
  EXPECT_EQ(reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Panel, GWLP_WNDPROC)), Saved);
  EXPECT_EQ(GetPropA(Panel, kKivChildWatchRootProp), nullptr);
  EXPECT_EQ(GetPropA(Panel, kKivChildWatchWndprocProp), nullptr);
  EXPECT_TRUE(KaContains(KaReadFile(Log), "SaverForm: parent-notify - Panel1"));
}

// A full-screen form with a timer of its own; the ticks are counted by whether the form's
// derived part had already been destroyed.
int gTicksBeforeEnd = 0, gTicksAfterEnd = 0;
bool gDerivedGone = false;

class TKaTickForm : public TKivForm {
  KIV_CLASS(TKaTickForm)
public:
  explicit TKaTickForm(TComponent* AOwner) : TKaTickForm(AOwner, 0) {}
  TKaTickForm(TComponent* AOwner, int Dummy) : TKivForm(AOwner, Dummy) {
    TTimer* Timer = Create<TTimer>(this);
    Timer->SetInterval(10);
    Timer->SetOnTimer(TNotifyEvent::Bind<&TKaTickForm::Tick>(this));
  }
  ~TKaTickForm() override { gDerivedGone = true; }
  void Tick(TObject*) { ++(gDerivedGone ? gTicksAfterEnd : gTicksBeforeEnd); }
};

// The user closes the trace window after a while.
void CALLBACK CloseTraceWindow(HWND, UINT, UINT_PTR Id, DWORD) {
  HWND W = FindWindowA(nullptr, "KivDebug");
  if (W && IsWindowVisible(W)) {
    PostMessageA(W, WM_CLOSE, 0, 0);
    KillTimer(nullptr, Id);
  }
}

// The end of a full-screen form ends the trace, which shows a trace window that is up
// modally until the user closes it; no timer of the form may tick during that time. The
// modal end runs once per process: the case runs in a process of its own.
TEST(FormEnd, NoTimerOfTheFormTicksWhileItIsDestroyed) {
  const char* Name = "FormEnd.NoTimerOfTheFormTicksWhileItIsDestroyed";
  if (!KivInFreshChild(Name)) {
    EXPECT_EQ(KivRunFresh(Name, ""), 0u);
    return;
  }
  TKaControl* C = KaMakeControl();
  TKivFormCreateSuggestions& R = C->Record();
  R.ValidFields = {fcMode};
  R.Mode = kmSFull;
  C->SetLive(true);
  TKaTickForm* F = CreateNew<TKaTickForm>(Application);
  C->SetLive(false);
  ASSERT_EQ(F->Mode(), kmSFull);
  KivDebugSettings(tlAll, true, "OutputDebugString", kmSFull);
  KivDebug(tlErr, "an error brings up the trace window");
  KaPump(200);
  ASSERT_GT(gTicksBeforeEnd, 0) << "the timer runs";
  SetTimer(nullptr, 0, 400, &CloseTraceWindow);
  const DWORD Begin = GetTickCount();
  F->Free();
  EXPECT_GE(GetTickCount() - Begin, 300u) << "the trace window was up modally";
  EXPECT_TRUE(gDerivedGone);
  EXPECT_EQ(gTicksAfterEnd, 0);
}

// ---------------------------------------------------------------------------------------------
// System keys, nested dialog brackets, a release whose message fails, one close per request

// A key pressed while others are held, all released afterwards.
void KaChord(std::initializer_list<WORD> Held, WORD Vk) {
  std::vector<INPUT> In;
  auto Key = [&](WORD K, bool Up) {
    INPUT I{};
    I.type = INPUT_KEYBOARD;
    I.ki.wVk = K;
    I.ki.dwFlags = Up ? KEYEVENTF_KEYUP : 0;
    In.push_back(I);
  };
  for (WORD H : Held) Key(H, false);
  Key(Vk, false);
  Key(Vk, true);
  for (auto H = std::rbegin(Held); H != std::rend(Held); ++H) Key(*H, true);
  SendInput(static_cast<UINT>(In.size()), In.data(), sizeof(INPUT));
}

// The system keys arrive as WM_SYSKEYDOWN: they end the run like any other key.
INSTANTIATE_TEST_SUITE_P(
    SystemKeys, FullInput,
    ::testing::Values(InputCase{"Alt", [] { KaKey(VK_MENU); }, "Full key down: closing..."},
                      InputCase{"F10", [] { KaKey(VK_F10); }, "Full key down: closing..."},
                      InputCase{"AltLetter", [] { KaChord({VK_MENU}, 'Q'); },
                                "Full key down: closing..."},
                      InputCase{"AltF4", [] { KaChord({VK_MENU}, VK_F4); },
                                "Full key down: closing..."}));

// With the active configuration available, Alt still ends the run; only Ctrl, Shift and
// Scroll Lock ask for the panel.
TEST_F(FullRun, AltEndsTheRunWhereCtrlOpensThePanel) {
  RegisterClass(TKaPanelDialog::StaticClass());
  C->FormActiveConfig()->SetFormClassName("TKaPanelDialog");
  KaSysValues::Put(svActiveConfig, 1);
  ASSERT_NO_FATAL_FAILURE(Start());
  KaKey(VK_MENU);
  ExpectClosed();  // the panel would have kept the run
}

// A system key on a watched child that has the focus ends the run as on the form.
TEST_F(FullRun, AltOnAFocusedWatchedChildEndsTheRun) {
  Start([](TKaFullForm* Form) {
    gButton = Create<TButton>(Form);
    gButton->SetName("Button1");
    gButton->SetBounds(20, 20, 120, 40);
    gButton->SetParent(Form);
  });
  ASSERT_TRUE(Alive());
  SetFocus(gButton->Handle());
  ASSERT_EQ(GetFocus(), gButton->Handle());
  KaKey(VK_MENU);
  ExpectClosed();
}

// A dialog bracket opened inside another (the password check inside the active panel) ends
// only its own: the input rules and the hidden cursor rest until the outer one ends too.
TEST_F(FullRun, NestedDialogBracketsRestTheRulesUntilTheOutermostEnds) {
  ASSERT_NO_FATAL_FAILURE(Start());
  F->KivBeginDialog();
  F->KivBeginDialog();
  F->KivEndDialog();
  EXPECT_TRUE(F->InDialog());
  KaClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  ExpectStays();
  EXPECT_EQ(F->PendingAction(), kaNone);
  F->KivEndDialog();
  EXPECT_FALSE(F->InDialog());
  F->KivEndDialog();  // one end too many leaves no bracket open below zero
  F->KivBeginDialog();
  EXPECT_TRUE(F->InDialog());
  F->KivEndDialog();
  EXPECT_FALSE(F->InDialog());
  KaKey('Q');
  ExpectClosed();
}

// The release message's own handling fails after the release was seen: the release is still
// carried out, and the run ends.
TEST_F(FullRun, AReleaseWhoseMessageFailsIsStillCarriedOut) {
  ASSERT_NO_FATAL_FAILURE(Start());
  F->ReleaseFailures = 1;
  KaClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(KaPump(1500, [this] { return Errors.Caught > 0; })) << KaReadFile(Log);
  EXPECT_EQ(Errors.Last, "release refused");
  ExpectClosed();
}

// On the 9x family, past the delay: one loss of activation (three activation messages) is
// one close and one password prompt; so is a close asked for while that prompt is up, and a
// key chord. After a refusal the next input asks again.
TEST(Form9x, OneRequestAsksOnce) { RunAs9x("Form9xChild.OneRequestAsksOnce"); }

TEST_F(Form9xChild, OneRequestAsksOnce) {
  ASSERT_NE(GetVersion() & 0x80000000u, 0u) << "not the 9x family";
  KaSysValues::Put(svUsePassword, 1);
  ASSERT_NO_FATAL_FAILURE(Start());
  F->VerifyAnswer = false;

  HWND Other = CreateWindowExA(0, "STATIC", "other", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr,
                               nullptr, nullptr, nullptr);
  SetForegroundWindow(Other);
  KaPump(600);
  EXPECT_EQ(F->VerifyCalls, 1) << KaReadFile(Log);
  ASSERT_TRUE(Alive()) << "the refused password keeps the run";

  SetForegroundWindow(F->Handle());
  DestroyWindow(Other);
  KaPump(200);
  F->DuringVerify = [](TKaFullForm* Form) {
    Form->DuringVerify = nullptr;
    PostMessageA(Form->Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    KaPump(200);
  };
  const int Before = F->VerifyCalls;
  KaKey('Q');
  KaPump(600);
  EXPECT_EQ(F->VerifyCalls, Before + 1) << KaReadFile(Log);
  ASSERT_TRUE(Alive());

  // Alt+X: the X comes while the first prompt is being asked, the same request.
  const int BeforeChord = F->VerifyCalls;
  KaChord({VK_MENU}, 'X');
  KaPump(600);
  EXPECT_EQ(F->VerifyCalls, BeforeChord + 1) << KaReadFile(Log);
  ASSERT_TRUE(Alive());

  F->VerifyAnswer = true;
  KaKey('Q');
  KaPump(1500, [this] { return !Alive(); });
  EXPECT_FALSE(Alive()) << "the next input asks again";
  if (!Alive()) F = nullptr;
}

}  // namespace

KIV_BEGIN_CLASS(TKaTickForm, TKivForm)
KIV_END_CLASS
