// The dialog base: OK refused while the OK check says no, values saved on OK, the About item
// of the configuration dialogs, and the owner disabled during the modal run.
#include "ka_fixtures/ka_support.h"

#include "kivdialog.h"
#include "stdctrls.h"

#include <gtest/gtest.h>

namespace {

class TKaDialog : public TKivDialog {
  KIV_CLASS(TKaDialog)
public:
  explicit TKaDialog(TComponent* AOwner) : TKivDialog(AOwner) {}
  TButton* OkButton = nullptr;
};

}  // namespace

KIV_BEGIN_CLASS(TKaDialog, TKivDialog)
  KIV_FIELD(OkButton)
KIV_END_CLASS

namespace {

TKaDialog* MakeDialog(TKaControl* C, TKivMode Mode, HWND Parent) {
  RegisterClass(TButton::StaticClass());
  C->Record() = TKivFormCreateSuggestions();
  C->Record().ValidFields = {fcMode, fcParentWindow};
  C->Record().Mode = Mode;
  C->Record().ParentWindow = Parent;
  C->SetLive(true);
  TKaDialog* D = nullptr;
  Application->CreateForm(TKaDialog::StaticClass(), D);
  return D;  // the record stays live into the modal run, as for the configuration flow
}

// A script run from a timer inside the modal loop, one step per tick.
std::function<bool(int)> gScript;
int gStep = 0;
void CALLBACK ScriptTick(HWND, UINT, UINT_PTR Id, DWORD) {
  if (!gScript || !gScript(gStep++)) KillTimer(nullptr, Id);
}

void ClickOn(TWinControl* Control) {
  RECT R;
  GetWindowRect(Control->Handle(), &R);
  KaMoveTo((R.left + R.right) / 2, (R.top + R.bottom) / 2);
  KaClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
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
  gScript = [&](int Step) {
    switch (Step) {
      case 2: OwnerDisabled = !IsWindowEnabled(Owner); ClickOn(D->OkButton); return true;
      case 6: RefusedKeptOpen = IsWindowVisible(D->Handle()) && D->ModalResult() == mrNone;
              gOkay = true; ClickOn(D->OkButton); return true;
      case 40: D->SetModalResult(mrAbort); return false;  // never reached when all is well
      default: return true;
    }
  };
  SetTimer(nullptr, 0, 50, &ScriptTick);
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

}  // namespace
