// Radio menu items: the round check mark in the shown menu, and the group rule (checking a
// radio item unchecks the other radio items of its GroupIndex under the same parent item).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "extctrls.h"
#include "menus.h"
#include "ui_support.h"

using uitest::Owned;

namespace {

// A menu of radio items in groups 1 and 2, a plain item in group 1 and a submenu whose radio
// item is also in group 1; the items' Tag is their index in Items.
struct TRadioMenu {
  Owned<TPopupMenu> Menu{new TPopupMenu(nullptr)};
  std::vector<TMenuItem*> Items;
  TMenuItem* Add(TMenuItem* Parent, const char* Caption, bool Radio, int Group) {
    TMenuItem* I = new TMenuItem(Menu.get());
    I->SetCaption(Caption);
    I->SetRadioItem(Radio);
    I->SetGroupIndex(Group);
    I->SetTag(static_cast<int>(Items.size()));
    Parent->Add(I);
    Items.push_back(I);
    return I;
  }
  TRadioMenu() {
    TMenuItem* Root = Menu->Items();
    Add(Root, "A", true, 1);      // 0
    Add(Root, "B", true, 1);      // 1
    Add(Root, "C", true, 1);      // 2
    Add(Root, "D", true, 2);      // 3
    Add(Root, "Plain", false, 1);  // 4
    TMenuItem* Sub = Add(Root, "Sub", false, 0);  // 5
    Add(Sub, "Inner", true, 1);   // 6
  }
  std::string Checked() const {
    std::string S;
    for (TMenuItem* I : Items) S += I->Checked() ? '1' : '0';
    return S;
  }
};

struct RadioCase {
  const char* Name;
  std::vector<int> Check;  // checked in this order
  const char* Expected;    // Checked of items 0..6
};
void PrintTo(const RadioCase& C, std::ostream* Os) { *Os << C.Name; }

class MenuRadioGroup : public ::testing::TestWithParam<RadioCase> {};

TEST_P(MenuRadioGroup, CheckingARadioItemUnchecksItsGroupOnly) {
  TRadioMenu M;
  for (int I : GetParam().Check) M.Items[static_cast<size_t>(I)]->SetChecked(true);
  EXPECT_EQ(M.Checked(), GetParam().Expected);
}

INSTANTIATE_TEST_SUITE_P(
    Radio, MenuRadioGroup,
    ::testing::Values(
        RadioCase{"OneOfAGroup", {0, 1}, "0100000"},
        RadioCase{"OtherGroupKept", {3, 2}, "0011000"},
        // A plain item and a radio item under another parent are not of the group.
        RadioCase{"PlainAndOtherParentKept", {4, 6, 0}, "1000101"},
        RadioCase{"InnerDoesNotReachOuter", {1, 6}, "0100001"}),
    [](const ::testing::TestParamInfo<RadioCase>& I) { return std::string(I.param.Name); });

TEST(MenuRadioItem, BecomingRadioOrJoiningAGroupWhileCheckedTurnsTheOthersOff) {
  TRadioMenu M;
  M.Items[0]->SetChecked(true);
  M.Items[3]->SetChecked(true);
  M.Items[3]->SetGroupIndex(1);  // D joins group 1, checked: A goes off
  EXPECT_EQ(M.Checked(), "0001000");
  M.Items[4]->SetChecked(true);  // a plain item's check turns nothing off
  EXPECT_EQ(M.Checked(), "0001100");
  M.Items[4]->SetRadioItem(true);  // it becomes a radio item of group 1, checked
  EXPECT_EQ(M.Checked(), "0000100");
  M.Items[4]->SetChecked(false);  // unchecking checks nothing else
  EXPECT_EQ(M.Checked(), "0000000");
}

// The shown menu, read in the menu's own loop: radio items carry the round mark, the others
// the square one; a check made while it shows moves the mark within the group at once.
TEST(MenuRadioItem, TheShownMenuCarriesTheRoundMarkAndFollowsTheGroup) {
  TRadioMenu M;
  M.Items[0]->SetChecked(true);
  M.Items[4]->SetChecked(true);
  struct Probe {
    explicit Probe(TRadioMenu* AM) : M(AM) {}
    TRadioMenu* M;
    int Ticks = 0;
    std::vector<UINT> Types, States, StatesAfter;
    HMENU Shown() const {
      HWND W = FindWindowA("#32768", nullptr);
      return W ? reinterpret_cast<HMENU>(SendMessageA(W, 0x01E1 /* MN_GETHMENU */, 0, 0)) : nullptr;
    }
    static void Read(HMENU Menu, std::vector<UINT>* Types, std::vector<UINT>& States) {
      for (int I = 0; I < GetMenuItemCount(Menu); ++I) {
        MENUITEMINFOA Info{};
        Info.cbSize = offsetof(MENUITEMINFOA, hbmpItem);
        Info.fMask = MIIM_TYPE | MIIM_STATE;
        GetMenuItemInfoA(Menu, static_cast<UINT>(I), TRUE, &Info);
        if (Types) Types->push_back(Info.fType & MFT_RADIOCHECK);
        States.push_back(Info.fState & MFS_CHECKED);
      }
    }
    void Tick(TObject*) {
      ++Ticks;
      HMENU Menu = Shown();
      if (Types.empty() && Menu) {
        Read(Menu, &Types, States);
        M->Items[2]->SetChecked(true);
        Read(Menu, nullptr, StatesAfter);
        PostMessageA(PopupListWindow(), WM_CANCELMODE, 0, 0);
      }
      if (Ticks == 300) PostMessageA(PopupListWindow(), WM_CANCELMODE, 0, 0);
    }
  } P(&M);
  Owned<TTimer> T(new TTimer(nullptr));
  T->SetInterval(10);
  T->SetOnTimer(MakeMethod<&Probe::Tick>(&P));
  M.Menu->Popup(150, 150);
  ASSERT_EQ(P.Types.size(), 6u) << "the menu was read while it showed";
  const UINT R = MFT_RADIOCHECK, C = MFS_CHECKED;
  EXPECT_EQ(P.Types, (std::vector<UINT>{R, R, R, R, 0, 0}));
  EXPECT_EQ(P.States, (std::vector<UINT>{C, 0, 0, 0, C, 0}));
  EXPECT_EQ(P.StatesAfter, (std::vector<UINT>{0, 0, C, 0, C, 0}));
  EXPECT_EQ(M.Checked(), "0010100");
}

}  // namespace
