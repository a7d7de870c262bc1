// The dialog base: OK refused while the OK check says no, values saved on OK and reloaded on
// Cancel of the active panel, the About item of the configuration dialogs, the owner disabled
// during the modal run, the protection of a full-screen run and the dragging of the panel.
#include "ka_fixtures/ka_support.h"

#include "freed_memory.h"
#include "kivdialog.h"
#include "stdctrls.h"

#include <gtest/gtest.h>

namespace {

class TKaDialog : public TKivDialog {
  KIV_CLASS(TKaDialog)
public:
  explicit TKaDialog(TComponent* AOwner) : TKivDialog(AOwner) { Last = this; }
  TButton* OkButton = nullptr;
  static inline TKaDialog* Last = nullptr;  // the one made last, by a test or a flow
  void ReleaseSelf(TObject*) { Release(); }

  // Messages that reached the default handling (below the dialog base's own rules). The
  // screen-saver command stops here: the test process must not start a saver.
  int SysScreenSaves = 0, NcDeactivations = 0;
  void Dispatch(TMessage& Message) override {
    if (Message.Msg == WM_NCACTIVATE && Message.WParam == 0) ++NcDeactivations;
    if (Message.Msg == WM_SYSCOMMAND && Message.WParam == SC_SCREENSAVE) {
      ++SysScreenSaves;
      Message.Result = 0;
      return;
    }
    TKivDialog::Dispatch(Message);
  }
};

}  // namespace

KIV_BEGIN_CLASS(TKaDialog, TKivDialog)
  KIV_FIELD(OkButton)
KIV_END_CLASS

namespace {

// Borderless: as the active flow makes its panel, a plain popup without a frame.
TKaDialog* MakeDialog(TKaControl* C, TKivMode Mode, HWND Parent, bool Borderless = false) {
  RegisterClass(TButton::StaticClass());
  C->Record() = TKivFormCreateSuggestions();
  C->Record().ValidFields = {fcMode, fcParentWindow};
  C->Record().Mode = Mode;
  C->Record().ParentWindow = Parent;
  if (Borderless) {
    C->Record().ValidFields.Include(fcBorderStyle);
    C->Record().ValidFields.Include(fcStyle);
    C->Record().BorderStyle = bsNone;
    C->Record().StyleOr = WS_POPUP;
  }
  C->SetLive(true);
  TKaDialog* D = nullptr;
  Application->CreateForm(TKaDialog::StaticClass(), D);
  return D;  // the record stays live into the modal run, as for the configuration flow
}

bool gOkay = false;
int gSaved = 0;
TComponent* gSavedOwner = nullptr;

TEST(Dialog, OkRefusedWhileTheCheckSaysNo) {
  TComponent* Module = Create<TComponent>(Application);
  TKaControl* C = KaMakeControl(Module);
  HWND Owner = CreateWindowExA(0, "STATIC", "owner", WS_POPUP | WS_VISIBLE, 0, 0, 80, 60,
                               nullptr, nullptr, nullptr, nullptr);
  TKaDialog* D = MakeDialog(C, kmCRegular, Owner);
  ASSERT_NE(D, nullptr);
  ASSERT_NE(D->OkButton, nullptr);
  NotifyEditIsDialogOkayProc = [](TCustomForm*) { return gOkay; };
  SaveValuesToRegistryProc = [](TComponent* O) { ++gSaved, gSavedOwner = O; };
  bool OwnerDisabled = false, RefusedKeptOpen = false;
  KaStartScript([&](int Step) {
    switch (Step) {
      case 2: OwnerDisabled = !IsWindowEnabled(Owner); KaClickOn(D->OkButton->Handle()); return true;
      case 6: RefusedKeptOpen = IsWindowVisible(D->Handle()) && D->ModalResult() == mrNone;
              gOkay = true; KaClickOn(D->OkButton->Handle()); return true;
      case 40: D->SetModalResult(mrAbort); return false;  // never reached when all is well
      default: return true;
    }
  });
  const TModalResult R = D->ShowModalEx();
  C->SetLive(false);
  EXPECT_TRUE(OwnerDisabled);
  EXPECT_TRUE(RefusedKeptOpen);
  EXPECT_EQ(R, mrOk);
  EXPECT_TRUE(IsWindowEnabled(Owner));
  EXPECT_EQ(gSaved, 1);
  EXPECT_EQ(gSavedOwner, Module);
  NotifyEditIsDialogOkayProc = nullptr;
  SaveValuesToRegistryProc = nullptr;
  D->Free();
  DestroyWindow(Owner);
  Module->Free();
}

int AboutItems(HWND Wnd) {
  HMENU M = GetSystemMenu(Wnd, FALSE);
  const int N = GetMenuItemCount(M);
  if (N < 2 || GetMenuItemID(M, N - 1) != KIV_SC_ABOUT || GetMenuItemID(M, N - 2) != KIV_SC_ABOUT_SEPARATOR)
    return 0;
  char Text[64] = "";
  GetMenuStringA(M, N - 1, Text, sizeof Text, MF_BYPOSITION);
  return std::string(Text) == "&About..." ? 1 : -1;
}

bool gAboutShown = false;
void CALLBACK CloseAboutBox(HWND, UINT, UINT_PTR, DWORD) {
  if (HWND Box = FindWindowA("#32770", "About Kivnest")) {
    gAboutShown = true;
    PostMessageA(Box, WM_COMMAND, IDOK, 0);
  }
}

TEST(Dialog, AboutItemOnConfigurationDialogsOnly) {
  TKaControl* C = KaMakeControl();
  const std::string Log = KaTraceToFile(C);
  for (TKivMode Mode : {kmCRegular, kmCActive, kmPasswordVerify, kmAbout}) {
    TKaDialog* D = MakeDialog(C, Mode, nullptr);
    HWND W = D->Handle();
    C->SetLive(false);
    const bool Config = Mode == kmCRegular || Mode == kmCActive;
    EXPECT_EQ(AboutItems(W), Config ? 1 : 0) << int(Mode);
    if (Config) {
      // The item runs the about flow, whose box is modal: a timer inside its loop answers it.
      gAboutShown = false;
      const UINT_PTR Closer = SetTimer(nullptr, 0, 50, CloseAboutBox);
      SendMessageA(W, WM_SYSCOMMAND, KIV_SC_ABOUT, 0);
      KillTimer(nullptr, Closer);
      EXPECT_TRUE(gAboutShown) << int(Mode);
      EXPECT_TRUE(IsWindow(W));
    }
    D->Free();
  }
  EXPECT_TRUE(KaContains(KaReadFile(Log), "About system menu click: executing about dialog..."));
  C->SetOptions(TKivControlOptions{kcoHandleInput});
  TKaDialog* D = MakeDialog(C, kmCRegular, nullptr);
  EXPECT_EQ(AboutItems(D->Handle()), 0);
  C->SetLive(false);
  D->Free();
  C->Free();
}

// The end of the modal run: OK saves every value; Cancel reloads them in the active panel only.
struct EndCase {
  const char* Name;
  TKivMode Mode;
  TModalResult End;
  int Saves, Reloads;
};
void PrintTo(const EndCase& E, std::ostream* Os) { *Os << E.Name; }

class DialogEnd : public ::testing::TestWithParam<EndCase> {};

int gReloaded = 0;
TComponent* gReloadedOwner = nullptr;

TEST_P(DialogEnd, SavesOrReloadsTheValues) {
  const EndCase& E = GetParam();
  TComponent* Module = Create<TComponent>(Application);
  TKaControl* C = KaMakeControl(Module);
  TKaDialog* D = MakeDialog(C, E.Mode, nullptr);
  gSaved = gReloaded = 0;
  SaveValuesToRegistryProc = [](TComponent*) { ++gSaved; };
  LoadValuesFromRegistryProc = [](TComponent* O) { ++gReloaded, gReloadedOwner = O; };
  KaStartScript([&](int Step) {
    if (Step < 2) return true;
    D->SetModalResult(E.End);
    return false;
  });
  EXPECT_EQ(D->ShowModalEx(), E.End);
  C->SetLive(false);
  EXPECT_EQ(gSaved, E.Saves);
  EXPECT_EQ(gReloaded, E.Reloads);
  if (E.Reloads) {
    EXPECT_EQ(gReloadedOwner, Module);
  }
  SaveValuesToRegistryProc = nullptr;
  LoadValuesFromRegistryProc = nullptr;
  D->Free();
  Module->Free();
}

INSTANTIATE_TEST_SUITE_P(End, DialogEnd,
                         ::testing::Values(EndCase{"ActiveCancel", kmCActive, mrCancel, 0, 1},
                                           EndCase{"RegularCancel", kmCRegular, mrCancel, 0, 0},
                                           EndCase{"ActiveOk", kmCActive, mrOk, 1, 0}));

// During a full-screen run a dialog keeps the screen-saver command from the system, and lets
// itself be deactivated only towards a window of this process or while it is closing.
enum TKaTowards { ktNothing, ktOwn, ktForeign };
struct GuardCase {
  const char* Name;
  TKivMode Run;
  UINT Msg;
  WPARAM WParam;
  TKaTowards Towards;
  bool Closing;
  bool PassedOn;
  const char* Trace;  // null: neither the gobbling nor the denying line
};
void PrintTo(const GuardCase& G, std::ostream* Os) { *Os << G.Name; }

class DialogGuard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(DialogGuard, FullRunProtection) {
  const GuardCase& G = GetParam();
  TKaControl* C = KaMakeControl();
  const std::string Log = KaTraceToFile(C);
  TKaDialog* D = MakeDialog(C, kmCRegular, nullptr);
  C->SetLive(false);
  HWND Own = CreateWindowExA(0, "STATIC", "own", WS_POPUP, 0, 0, 50, 50, nullptr, nullptr,
                             nullptr, nullptr);
  // The desktop window belongs to Wine's explorer process.
  HWND Foreign = GetDesktopWindow();
  DWORD Pid = 0;
  GetWindowThreadProcessId(Foreign, &Pid);
  ASSERT_NE(Pid, 0u);
  ASSERT_NE(Pid, GetCurrentProcessId());
  HWND Towards = G.Towards == ktOwn ? Own : G.Towards == ktForeign ? Foreign : nullptr;

  const int Before = G.Msg == WM_SYSCOMMAND ? D->SysScreenSaves : D->NcDeactivations;
  const TKivMode SavedMode = gKivMode;
  gKivMode = G.Run;
  if (G.Closing) D->SetModalResult(mrCancel);
  const LRESULT R =
      SendMessageA(D->Handle(), G.Msg, G.WParam, reinterpret_cast<LPARAM>(Towards));
  gKivMode = SavedMode;
  D->SetModalResult(mrNone);
  const int After = G.Msg == WM_SYSCOMMAND ? D->SysScreenSaves : D->NcDeactivations;

  EXPECT_EQ(After - Before, G.PassedOn ? 1 : 0);
  if (!G.PassedOn) {
    EXPECT_EQ(R, 0);
  }
  const std::string Text = KaReadFile(Log);
  if (G.Trace) {
    EXPECT_TRUE(KaContains(Text, G.Trace)) << Text;
  } else {
    EXPECT_FALSE(KaContains(Text, "gobbling up!")) << Text;
    EXPECT_FALSE(KaContains(Text, "so denying it.")) << Text;
  }
  D->Free();
  DestroyWindow(Own);
  C->Free();
}

const char kDenied[] = "Got a WM_NCACTIVATE deactivate request. Not one of ours, so denying it.";
const char kFriendly[] = "Got a WM_NCACTIVATE from a friendly window showing: let it activate";

INSTANTIATE_TEST_SUITE_P(
    Guard, DialogGuard,
    ::testing::Values(
        GuardCase{"ScreenSaveInFullRun", kmSFull, WM_SYSCOMMAND, SC_SCREENSAVE, ktNothing, false,
                  false, "SC_SCREENSAVE to dialog: gobbling up!"},
        GuardCase{"ScreenSaveOutsideFullRun", kmCRegular, WM_SYSCOMMAND, SC_SCREENSAVE,
                  ktNothing, false, true, nullptr},
        GuardCase{"DeactivateTowardsForeign", kmSFull, WM_NCACTIVATE, 0, ktForeign, false, false,
                  kDenied},
        GuardCase{"DeactivateTowardsNothing", kmSFull, WM_NCACTIVATE, 0, ktNothing, false, false,
                  kDenied},
        GuardCase{"DeactivateTowardsOwn", kmSFull, WM_NCACTIVATE, 0, ktOwn, false, true,
                  kFriendly},
        GuardCase{"DeactivateWhileClosing", kmSFull, WM_NCACTIVATE, 0, ktForeign, true, true,
                  nullptr},
        GuardCase{"DeactivateOutsideFullRun", kmCRegular, WM_NCACTIVATE, 0, ktForeign, false,
                  true, nullptr}));

// The borderless active panel is dragged by its body under kcoActiveDragging; its OK button
// still answers a click.
struct DragCase {
  const char* Name;
  bool Dragging;
};
void PrintTo(const DragCase& G, std::ostream* Os) { *Os << G.Name; }

class DialogDrag : public ::testing::TestWithParam<DragCase> {};

void KaButton(DWORD Flag) {
  INPUT In{};
  In.type = INPUT_MOUSE;
  In.mi.dwFlags = Flag;
  SendInput(1, &In, sizeof In);
}

TEST_P(DialogDrag, ActivePanelByItsBody) {
  TKaControl* C = KaMakeControl();
  const std::string Log = KaTraceToFile(C);
  TKivControlOptions O = C->Options();
  if (GetParam().Dragging)
    O.Include(kcoActiveDragging);
  else
    O.Exclude(kcoActiveDragging);
  C->SetOptions(O);
  TKaDialog* D = MakeDialog(C, kmCActive, nullptr, true);
  ASSERT_EQ(GetWindowLongA(D->Handle(), GWL_STYLE) & WS_CAPTION, 0);
  RECT Before{}, After{};
  KaStartScript([&](int Step) {
    RECT R;
    GetWindowRect(D->Handle(), &R);
    switch (Step) {
      case 2: Before = R; KaMoveTo(R.left + 20, R.top + 20); return true;  // bare body
      case 3: KaButton(MOUSEEVENTF_LEFTDOWN); return true;
      case 4: KaMoveTo(Before.left + 40, Before.top + 35); return true;
      case 5: KaMoveTo(Before.left + 60, Before.top + 50); return true;
      case 6: KaButton(MOUSEEVENTF_LEFTUP); return true;
      case 8: After = R; KaClickOn(D->OkButton->Handle()); return true;
      case 40: D->SetModalResult(mrAbort); return false;  // never reached when all is well
      default: return true;
    }
  });
  EXPECT_EQ(D->ShowModalEx(), mrOk);
  C->SetLive(false);
  const int Moved = GetParam().Dragging ? 1 : 0;
  EXPECT_EQ(After.left - Before.left, 40 * Moved);
  EXPECT_EQ(After.top - Before.top, 30 * Moved);
  EXPECT_EQ(After.right - After.left, Before.right - Before.left);
  EXPECT_EQ(KaContains(KaReadFile(Log), "Active-config nc-hittest: tell it we're in Caption country"),
            GetParam().Dragging);
  D->Free();
  C->Free();
}

INSTANTIATE_TEST_SUITE_P(Drag, DialogDrag,
                         ::testing::Values(DragCase{"Dragging", true},
                                           DragCase{"NotDragging", false}));

// A dialog that its own button releases during its modal run: the run ends, and neither the
// dialog's run nor the flow that made it touches it again or frees it a second time. Each
// flow in a program of its own: a program has one control.
struct TReleasedCase {
  const char* Name;
  TKivFormClass* (TKivControl::*Property)() const;
  void (*Run)(TKaControl* C);  // the flow, and what it must give
  int Reloads;                 // a panel gone without OK undoes its changes
};
void PrintTo(const TReleasedCase& C, std::ostream* Os) { *Os << C.Name; }

class DialogReleased : public ::testing::TestWithParam<TReleasedCase> {};

int gReloads = 0;

TEST_P(DialogReleased, ItIsTouchedNoMoreByItsRunOrItsFlow) {
  const TReleasedCase& Case = GetParam();
  RegisterClass(TKaDialog::StaticClass());
  RegisterClass(TButton::StaticClass());
  LoadValuesFromRegistryProc = [](TComponent*) { ++gReloads; };
  TComponent* Module = Create<TComponent>(Application);
  TKaControl* C = KaMakeControl(Module);
  (C->*Case.Property)()->SetFormClassName("TKaDialog");
  TKaDialog::Last = nullptr;
  TKaDialog* Released = nullptr;
  KaStartScript([&](int Step) {
    TKaDialog* D = TKaDialog::Last;
    if (Step == 2 && D) {
      Released = D;
      D->OkButton->SetModalResult(mrNone);
      D->OkButton->OnClick = MakeMethod<&TKaDialog::ReleaseSelf>(D);
      KaClickOn(D->OkButton->Handle());
    }
    return Step < 2;
  });
  const int Written = freedmem::WritesAfterFree();
  Case.Run(C);
  ASSERT_NE(Released, nullptr);
  EXPECT_TRUE(freedmem::IsFreed(Released));
  EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into or freed again";
  EXPECT_EQ(gReloads, Case.Reloads);
  LoadValuesFromRegistryProc = nullptr;
  Module->Free();
}

INSTANTIATE_TEST_SUITE_P(
    Flows, DialogReleased,
    ::testing::Values(
        TReleasedCase{"AboutBox", &TKivControl::FormAbout,
                      [](TKaControl* C) { C->PerformAboutDialog(nullptr); }, 0},
        TReleasedCase{"PasswordCheck", &TKivControl::FormPwordVerify,
                      [](TKaControl* C) { EXPECT_FALSE(C->PerformVerifyPassword(nullptr)); }, 0},
        TReleasedCase{"ActivePanel", &TKivControl::FormActiveConfig,
                      [](TKaControl* C) {
                        C->PerformConfig(nullptr, true, 20, 20, false);
                        EXPECT_EQ(gKivConfig, nullptr);
                      },
                      1}));

}  // namespace
