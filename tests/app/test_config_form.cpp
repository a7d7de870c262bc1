// The options dialog read from Pelms' resources with the settings module, in this process:
// the captions and units its controls show for the settings, OK refused while the
// password-delay edit holds invalid text, and the About item of its system menu.
#include "ka_fixtures/ka_support.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include "active.h"
#include "config.h"
#include "main.h"
#include "saver.h"

namespace {

const char kScreenSavers[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";

void PutDelay(DWORD Seconds) {
  HKEY K;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kScreenSavers, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &K, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(K, "Password Delay", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&Seconds),
                 sizeof Seconds);
  RegCloseKey(K);
  MainForm->PasswordDelay->LoadFromRegistry();
}

DWORD StoredDelay() {
  DWORD V = 0xFFFFFFFF, Size = sizeof V;
  HKEY K;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kScreenSavers, 0, KEY_READ, &K) != ERROR_SUCCESS) return V;
  RegQueryValueExA(K, "Password Delay", nullptr, nullptr, reinterpret_cast<BYTE*>(&V), &Size);
  RegCloseKey(K);
  return V;
}

class ConfigForm : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // As the program's own unit does: the control finds the forms by name.
    RegisterClass(TMainForm::StaticClass());
    RegisterClass(TConfigForm::StaticClass());
    RegisterClass(TSaverForm::StaticClass());
    RegisterClass(TActiveForm::StaticClass());
    // The test program's command line names no run: the test drives the dialog itself.
    MainForm = Create<TMainForm>(Application);
    KaDrainControl(MainForm->KivControl);
  }
  void SetUp() override { ASSERT_NE(MainForm, nullptr); }
  void TearDown() override {
    if (Form) Form->Free();
    KaPump(50);
    KaQuits() = 0;
  }
  TConfigForm* Open() {
    Form = Create<TConfigForm>(Application);
    return Form;
  }
  TConfigForm* Form = nullptr;
};

TEST_F(ConfigForm, ColourTrackBarAtTwoShowsBlackAndWhite) {
  TConfigForm* F = Open();
  ASSERT_NE(F->tbColor, nullptr);
  F->Show();
  SetForegroundWindow(F->Handle());
  KaPump(100);
  EXPECT_EQ(F->tColor->Caption(), "Luxuriant colours");  // the stored default, 60
  F->tbColor->SetFocus();
  KaKey(VK_HOME);  // the user takes the bar to its minimum
  KaPump(500, [] { return MainForm->Colour->GetValue() == 2; });
  EXPECT_EQ(F->tbColor->Position(), 2);
  EXPECT_EQ(MainForm->Colour->GetValue(), 2);
  EXPECT_EQ(F->tColor->Caption(), "Black and White");
}

struct DelayCase {
  const char* Name;
  DWORD Stored;
  const char* Shown;
  const char* Units;
};
void PrintTo(const DelayCase& D, std::ostream* Os) { *Os << D.Name; }

class ConfigDelay : public ConfigForm, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(ConfigDelay, ShownInItsUnit) {
  ASSERT_NO_FATAL_FAILURE(PutDelay(GetParam().Stored));
  TConfigForm* F = Open();
  F->PageControl->SetActivePage(F->tsGeneral);
  F->Show();
  KaPump(100);
  EXPECT_EQ(F->ePasswordDelay->Text(), GetParam().Shown);
  const int I = F->cbPasswordDelay->ItemIndex();
  ASSERT_GE(I, 0);
  EXPECT_EQ(F->cbPasswordDelay->Items()->Strings(I), GetParam().Units);
}

INSTANTIATE_TEST_SUITE_P(Delay, ConfigDelay,
                         ::testing::Values(DelayCase{"TwoMinutes", 120, "2", "minutes"},
                                           DelayCase{"OneMinute", 60, "1", "minutes"},
                                           DelayCase{"FifteenSeconds", 15, "15", "seconds"}));

// The password-delay row of the General page, in the group box's client coordinates: the edit
// and its up-down end at the same pixels as the resource places them, and the up-down draws as
// a stand-alone control (no style that makes it draw a border joined to the edit's).
TEST_F(ConfigForm, PasswordDelayRowKeepsItsPixels) {
  TConfigForm* F = Open();
  F->PageControl->SetActivePage(F->tsGeneral);
  F->Show();
  KaPump(100);
  struct Row {
    TWinControl* Control;
    RECT Expected;
  };
  const Row Rows[] = {{F->ePasswordDelay, {40, 48, 81, 69}},
                      {F->udPasswordDelay, {81, 48, 97, 69}},
                      {F->cbPasswordDelay, {104, 48, 169, 69}}};
  for (const Row& R : Rows) {
    RECT W;
    GetWindowRect(R.Control->Handle(), &W);
    MapWindowPoints(nullptr, F->tDismissOptions->Handle(), reinterpret_cast<POINT*>(&W), 2);
    EXPECT_EQ(W.left, R.Expected.left) << R.Control->Name();
    EXPECT_EQ(W.top, R.Expected.top) << R.Control->Name();
    EXPECT_EQ(W.right, R.Expected.right) << R.Control->Name();
    EXPECT_EQ(W.bottom, R.Expected.bottom) << R.Control->Name();
  }
  EXPECT_EQ(GetWindowLongA(F->udPasswordDelay->Handle(), GWL_STYLE) & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT), 0);
}

void TypeInto(TWinControl* Edit, const char* Text) {
  Edit->SetFocus();
  SendMessageA(Edit->Handle(), EM_SETSEL, 0, -1);
  for (const char* P = Text; *P; ++P) KaKey(static_cast<WORD>(*P));
}

// 4000 seconds lies beyond the setting's 3600: OK keeps the dialog open and puts the focus
// back into the edit; a valid number then closes it and is saved.
TEST_F(ConfigForm, OkRefusedWhileTheDelayEditIsInvalid) {
  ASSERT_NO_FATAL_FAILURE(PutDelay(15));
  TConfigForm* F = Open();
  F->PageControl->SetActivePage(F->tsGeneral);
  HWND Edit = F->ePasswordDelay->Handle();
  bool Refused = false, FocusBack = false;
  KaStartScript([&](int Step) {
    switch (Step) {
      case 3: TypeInto(F->ePasswordDelay, "4000"); return true;
      case 5: KaClickOn(F->btnOk->Handle()); return true;
      case 9:
        Refused = IsWindowVisible(F->Handle()) && F->ModalResult() == mrNone;
        FocusBack = GetFocus() == Edit;
        TypeInto(F->ePasswordDelay, "45");
        return true;
      case 11: KaClickOn(F->btnOk->Handle()); return true;
      case 60: F->SetModalResult(mrAbort); return false;  // never reached when all is well
      default: return true;
    }
  });
  EXPECT_EQ(F->ShowModalEx(), mrOk);
  EXPECT_TRUE(Refused);
  EXPECT_TRUE(FocusBack);
  EXPECT_EQ(StoredDelay(), 45u);
}

// The configuration flow's dialog carries "&About..." after a separator; choosing it opens
// the default about box owned by the dialog, which stays open after the box is answered.
TEST_F(ConfigForm, SystemMenuAboutOpensTheDefaultAboutBox) {
  bool MenuItem = false, BoxShown = false, BoxOwned = false, StillOpen = false;
  int AnsweredAt = -1;
  KaStartScript([&](int Step) {
    TConfigForm* F = dynamic_cast<TConfigForm*>(gKivConfig);
    if (!F) return Step < 100;
    HWND W = F->Handle();
    if (Step == 4) {
      HMENU M = GetSystemMenu(W, FALSE);
      const int N = GetMenuItemCount(M);
      char Text[64] = "";
      GetMenuStringA(M, N - 1, Text, sizeof Text, MF_BYPOSITION);
      MenuItem = N >= 2 && GetMenuItemID(M, N - 1) == KIV_SC_ABOUT &&
                 GetMenuItemID(M, N - 2) == KIV_SC_ABOUT_SEPARATOR &&
                 std::string(Text) == "&About...";
      PostMessageA(W, WM_SYSCOMMAND, KIV_SC_ABOUT, 0);
    } else if (Step > 4 && AnsweredAt < 0) {
      if (HWND Box = FindWindowA("#32770", "About Kivnest")) {
        BoxShown = true;
        BoxOwned = GetWindow(Box, GW_OWNER) == W;
        PostMessageA(Box, WM_COMMAND, IDOK, 0);
        AnsweredAt = Step;
      } else if (Step > 60) {
        F->SetModalResult(mrAbort);
        return false;
      }
    } else if (AnsweredAt >= 0 && Step == AnsweredAt + 4) {
      StillOpen = IsWindowVisible(W) && !FindWindowA("#32770", "About Kivnest");
      KaClickOn(F->btnCancel->Handle());
      return false;
    }
    return true;
  });
  MainForm->KivControl->PerformConfig(nullptr, false, 0, 0, false);
  EXPECT_TRUE(MenuItem);
  EXPECT_TRUE(BoxShown);
  EXPECT_TRUE(BoxOwned);
  EXPECT_TRUE(StillOpen);
  EXPECT_EQ(gKivConfig, nullptr);
}

}  // namespace
