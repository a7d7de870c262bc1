// The up-down follows its Associate's window: a window made again for the edit (a style
// changed on the shown edit, or RecreateWnd) is attached again, so the arrows write into the
// new window and Position reads it; the up-down's own window made again keeps its Associate,
// position and range; a freed Associate leaves no buddy behind.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <functional>
#include <string>

#include "comctrls.h"
#include "stdctrls.h"
#include "ui_support.h"

using uitest::Owned;
using uitest::Pump;
using uitest::PumpUntil;

namespace {

void ClickAt(TPoint P) {
  SetCursorPos(P.X, P.Y);
  INPUT In[3] = {};
  for (INPUT& I : In) I.type = INPUT_MOUSE;
  In[0].mi.dwFlags = MOUSEEVENTF_MOVE;
  In[1].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  In[2].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(3, In, sizeof(INPUT));
}

RECT Bounds(TWinControl* C) {
  RECT R;
  GetWindowRect(C->Handle(), &R);
  MapWindowPoints(nullptr, GetParent(C->Handle()), reinterpret_cast<POINT*>(&R), 2);
  return R;
}

HWND BuddyOf(TCustomUpDown* U) {
  return reinterpret_cast<HWND>(SendMessageA(U->Handle(), UDM_GETBUDDY, 0, 0));
}

// A shown form in front with an edit and an up-down attached on its right, range 0..6 at 4.
struct TBuddyPair {
  Owned<TForm> Form{CreateNew<TForm>(nullptr)};
  TEdit* Edit = nullptr;
  TUpDown* Up = nullptr;
  int Clicks = 0;
  void UDClick(TObject*, TUDBtnType) { ++Clicks; }

  TBuddyPair() {
    Form->SetBounds(100, 100, 300, 200);
    Edit = new TEdit(Form.get());
    Edit->SetParent(Form.get());
    Edit->SetBounds(40, 48, 100, 21);
    Edit->SetText("4");  // attaching writes no text
    Up = new TUpDown(Form.get());
    Up->SetParent(Form.get());
    Up->SetMax(6);
    Up->SetPosition(4);
    Up->SetAssociate(Edit);
    Up->OnClick = TUDClickEvent::Bind<&TBuddyPair::UDClick>(this);
    Form->Show();
    SetForegroundWindow(Form->Handle());
    PumpUntil([&] { return GetForegroundWindow() == Form->Handle(); });
    Pump(30);
  }
  // The upper arrow clicked; true once the up-down has told of it.
  bool ClickUp() {
    const int Before = Clicks;
    ClickAt(Up->ClientToScreen(TPoint(Up->Width() / 2, 3)));
    const bool Told = PumpUntil([&] { return Clicks > Before; }, 1000);
    Pump(20);
    return Told;
  }
};

struct RemakeCase {
  const char* Name;
  std::function<void(TBuddyPair&)> Remake;
  bool EditRemade;
};
void PrintTo(const RemakeCase& C, std::ostream* Os) { *Os << C.Name; }

class UpDownBuddy : public ::testing::TestWithParam<RemakeCase> {};

TEST_P(UpDownBuddy, ArrowsWriteIntoTheWindowMadeAgain) {
  const RemakeCase& C = GetParam();
  TBuddyPair P;
  ASSERT_EQ(BuddyOf(P.Up), P.Edit->Handle());
  const RECT E = Bounds(P.Edit), U = Bounds(P.Up);
  const HWND OldEdit = P.Edit->Handle(), OldUp = P.Up->Handle();
  C.Remake(P);
  Pump(20);
  ASSERT_EQ(P.Edit->Handle() != OldEdit, C.EditRemade);
  ASSERT_EQ(P.Up->Handle() != OldUp, !C.EditRemade);
  EXPECT_EQ(BuddyOf(P.Up), P.Edit->Handle());
  EXPECT_EQ(P.Edit->Text(), "4");
  EXPECT_EQ(P.Up->Position(), 4);
  {
    SCOPED_TRACE("bounds kept");
    const RECT E2 = Bounds(P.Edit), U2 = Bounds(P.Up);
    EXPECT_EQ(E2.left, E.left);
    EXPECT_EQ(E2.right, E.right) << "narrowed again";
    EXPECT_EQ(U2.left, U.left);
    EXPECT_EQ(U2.bottom - U2.top, U.bottom - U.top);
  }
  ASSERT_TRUE(P.ClickUp());
  EXPECT_EQ(P.Edit->Text(), "5");
  EXPECT_EQ(P.Up->Position(), 5);
  P.Edit->SetText("6");
  EXPECT_EQ(P.Up->Position(), 6) << "Position reads the new window";
  P.ClickUp();
  EXPECT_EQ(P.Edit->Text(), "6") << "the range is kept";
  EXPECT_EQ(P.Up->Position(), 6);
}

INSTANTIATE_TEST_SUITE_P(
    Remakes, UpDownBuddy,
    ::testing::Values(
        RemakeCase{"EditCtl3D", [](TBuddyPair& P) { P.Edit->SetCtl3D(!P.Edit->Ctl3D()); }, true},
        RemakeCase{"EditBorderStyle", [](TBuddyPair& P) { P.Edit->SetBorderStyle(bsNone); }, true},
        RemakeCase{"EditRecreateWnd", [](TBuddyPair& P) { P.Edit->RecreateWnd(); }, true},
        RemakeCase{"EditRecreatedTwice",
                   [](TBuddyPair& P) {
                     P.Edit->RecreateWnd();
                     P.Edit->SetCtl3D(!P.Edit->Ctl3D());
                   },
                   true},
        RemakeCase{"UpDownArrowKeys", [](TBuddyPair& P) { P.Up->SetArrowKeys(false); }, false}),
    [](const ::testing::TestParamInfo<RemakeCase>& I) { return std::string(I.param.Name); });

// The edit's window gone without a new one: the up-down holds no destroyed window; a freed
// edit is no Associate and the arrows still move the position.
TEST(UpDownBuddyGone, NoBuddyOnceTheEditsWindowOrTheEditIsGone) {
  TBuddyPair P;
  P.Edit->SetParent(nullptr);
  EXPECT_FALSE(P.Edit->HandleAllocated());
  EXPECT_EQ(BuddyOf(P.Up), nullptr);
  P.Edit->SetParent(P.Form.get());
  Pump(20);
  EXPECT_EQ(BuddyOf(P.Up), P.Edit->Handle()) << "attached to the edit shown again";
  TObject::Free(P.Edit);
  EXPECT_EQ(P.Up->Associate(), nullptr);
  EXPECT_EQ(BuddyOf(P.Up), nullptr);
  ASSERT_TRUE(P.ClickUp());
  EXPECT_EQ(P.Up->Position(), 5);
}

}  // namespace
