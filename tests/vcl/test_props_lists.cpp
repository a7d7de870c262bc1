// List and combo box properties on real windows: multi-column lists and tab stops after load
// and after a change on a shown list (items, selection, scroll position and focus kept when
// the window is made again), the column width on resize, tabs expanded at the width asked
// for, and the number of entries a dropped-down combo box shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "stdctrls.h"
#include "stream.h"
#include "ui_support.h"

using uitest::Owned;

namespace {

const char kListsForm[] =
    "object ListsForm: TForm\n"
    "  Left = 100\n  Top = 100\n  Width = 420\n  Height = 300\n"
    "  object Plain: TListBox\n    Left = 8\n    Top = 8\n    Width = 120\n    Height = 100\n  end\n"
    "  object Cols: TListBox\n    Left = 136\n    Top = 8\n    Width = 124\n    Height = 100\n"
    "    Columns = 3\n  end\n"
    "  object Tabs: TListBox\n    Left = 268\n    Top = 8\n    Width = 120\n    Height = 100\n"
    "    TabWidth = 40\n  end\n"
    "  object Integral: TListBox\n    Left = 8\n    Top = 120\n    Width = 120\n    Height = 100\n"
    "    IntegralHeight = True\n  end\n"
    "  object Negative: TListBox\n    Left = 136\n    Top = 120\n    Width = 120\n    Height = 100\n"
    "    Columns = -2\n    TabWidth = -5\n  end\n"
    "end\n";

class ListProps : public ::testing::Test {
protected:
  void SetUp() override {
    Form.reset(CreateNew<TForm>(nullptr));
    ReadComponentText(Form.get(), kListsForm, "LISTSFORM");
    for (const char* N : {"Plain", "Cols", "Tabs", "Integral", "Negative"}) {
      TListBox* L = List(N);
      ASSERT_NE(L, nullptr) << N;
      for (int I = 0; I < 40; ++I) L->Items()->Add("Entry " + std::to_string(I));
    }
    Form->Show();
    SetForegroundWindow(Form->Handle());
    uitest::Pump(50);
  }
  TListBox* List(const char* Name) { return dynamic_cast<TListBox*>(Form->FindComponent(Name)); }
  static DWORD Style(TListBox* L) { return static_cast<DWORD>(GetWindowLongA(L->Handle(), GWL_STYLE)); }
  static int ClientWidth(TListBox* L) {
    RECT R;
    GetClientRect(L->Handle(), &R);
    return R.right;
  }
  static int ColumnWidth(TListBox* L) {
    RECT R{};
    SendMessageA(L->Handle(), LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&R));
    return R.right - R.left;
  }
  Owned<TForm> Form;
};

// The window's styles as each list was read.
TEST_F(ListProps, StylesAfterLoad) {
  struct Row {
    const char* Name;
    DWORD On, Off;
  };
  const Row Rows[] = {
      {"Plain", LBS_NOINTEGRALHEIGHT, LBS_MULTICOLUMN | LBS_USETABSTOPS},
      {"Cols", LBS_MULTICOLUMN | WS_HSCROLL, LBS_USETABSTOPS},
      {"Tabs", LBS_USETABSTOPS, LBS_MULTICOLUMN},
      {"Integral", 0, LBS_NOINTEGRALHEIGHT},
      {"Negative", LBS_NOINTEGRALHEIGHT, LBS_MULTICOLUMN | LBS_USETABSTOPS},  // counted as 0
  };
  for (const Row& R : Rows) {
    TListBox* L = List(R.Name);
    EXPECT_EQ(Style(L) & R.On, R.On) << R.Name;
    EXPECT_EQ(Style(L) & R.Off, 0u) << R.Name;
  }
  EXPECT_EQ(List("Negative")->Columns(), 0);
  EXPECT_EQ(List("Negative")->TabWidth(), 0);
  EXPECT_EQ(ColumnWidth(List("Cols")), ClientWidth(List("Cols")) / 3);
}

// A change on a shown, focused list with a selection and a scroll position: the new style,
// and what the user saw kept whether or not the window was made again.
TEST_F(ListProps, AChangeOnAShownListTakesEffectAndKeepsItsState) {
  struct Row {
    const char* Name;
    const char* List;
    void (*Change)(TListBox*);
    DWORD On, Off;
  };
  const Row Rows[] = {
      {"ColumnsOn", "Plain", [](TListBox* L) { L->SetColumns(2); }, LBS_MULTICOLUMN, 0},
      {"ColumnsOff", "Cols", [](TListBox* L) { L->SetColumns(0); }, 0, LBS_MULTICOLUMN},
      {"ColumnsCount", "Cols", [](TListBox* L) { L->SetColumns(4); }, LBS_MULTICOLUMN, 0},
      {"TabsOn", "Plain", [](TListBox* L) { L->SetTabWidth(20); }, LBS_USETABSTOPS, 0},
      {"TabsOff", "Tabs", [](TListBox* L) { L->SetTabWidth(-1); }, 0, LBS_USETABSTOPS},
      {"IntegralOn", "Plain", [](TListBox* L) { L->SetIntegralHeight(true); }, 0, LBS_NOINTEGRALHEIGHT},
      {"IntegralOff", "Integral", [](TListBox* L) { L->SetIntegralHeight(false); }, LBS_NOINTEGRALHEIGHT, 0},
  };
  for (const Row& R : Rows) {
    SCOPED_TRACE(R.Name);
    SetUp();
    TListBox* L = List(R.List);
    L->SetFocus();
    L->SetItemIndex(25);
    SendMessageA(L->Handle(), LB_SETTOPINDEX, 20, 0);
    const int Top = static_cast<int>(SendMessageA(L->Handle(), LB_GETTOPINDEX, 0, 0));
    R.Change(L);
    uitest::Pump(20);
    EXPECT_EQ(Style(L) & R.On, R.On);
    EXPECT_EQ(Style(L) & R.Off, 0u);
    EXPECT_EQ(L->Items()->Count(), 40);
    EXPECT_EQ(L->Items()->Strings(39), "Entry 39");
    EXPECT_EQ(L->ItemIndex(), 25);
    // The entry that was first shown is still in view (a multi-column list starts its view
    // at a column's first entry); a single column shows it first again.
    RECT Item{}, Client;
    SendMessageA(L->Handle(), LB_GETITEMRECT, static_cast<WPARAM>(Top), reinterpret_cast<LPARAM>(&Item));
    GetClientRect(L->Handle(), &Client);
    EXPECT_TRUE(Item.left >= 0 && Item.top >= 0 && Item.right <= Client.right && Item.bottom <= Client.bottom);
    if (!(Style(L) & LBS_MULTICOLUMN)) {
      EXPECT_EQ(SendMessageA(L->Handle(), LB_GETTOPINDEX, 0, 0), Top);
    }
    EXPECT_EQ(GetFocus(), L->Handle());
    if (L->Columns() > 0) {
      EXPECT_EQ(ColumnWidth(L), ClientWidth(L) / L->Columns());
    }
  }
}

TEST_F(ListProps, ColumnWidthFollowsTheClientWidth) {
  TListBox* L = List("Cols");
  L->SetBounds(L->Left(), L->Top(), 244, L->Height());
  EXPECT_EQ(ClientWidth(L), 240);
  EXPECT_EQ(ColumnWidth(L), 80);
  L->SetColumns(6);
  EXPECT_EQ(ColumnWidth(L), 40);
}

// The first column where the row holds a pixel of the text colour.
int InkStart(TListBox* L, int Row) {
  RedrawWindow(L->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  RECT R{};
  SendMessageA(L->Handle(), LB_GETITEMRECT, static_cast<WPARAM>(Row), reinterpret_cast<LPARAM>(&R));
  HDC DC = GetDC(L->Handle());
  const COLORREF Back = GetPixel(DC, R.right - 1, R.top);
  int Found = -1;
  for (int X = R.left; X < R.right && Found < 0; ++X)
    for (int Y = R.top; Y < R.bottom; ++Y)
      if (GetPixel(DC, X, Y) != Back) {
        Found = X;
        break;
      }
  ReleaseDC(L->Handle(), DC);
  return Found;
}

// Tabs expand at TabWidth dialog units of the list's font (a quarter of its average
// character width each), whether set by the resource or changed on the shown list.
TEST_F(ListProps, TabsExpandAtTheWidthInDialogUnits) {
  TListBox* L = List("Tabs");
  L->Items()->Clear();
  L->Items()->Add("X");
  L->Items()->Add("\tX");
  HDC DC = GetDC(L->Handle());
  HGDIOBJ Old = SelectObject(DC, L->Font()->Handle());
  SIZE S{};
  const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  GetTextExtentPoint32A(DC, Alphabet, 52, &S);
  SelectObject(DC, Old);
  ReleaseDC(L->Handle(), DC);
  const int Avg = (S.cx / 26 + 1) / 2;
  // The tab stops count from the item's edge, the text from its margin of a pixel or so.
  const int Plain = InkStart(L, 0);
  ASSERT_GE(Plain, 0);
  const int At40 = InkStart(L, 1);
  EXPECT_NEAR(At40 - Plain, MulDiv(40, Avg, 4), 1);
  L->SetTabWidth(60);
  EXPECT_EQ(InkStart(L, 1) - At40, MulDiv(60, Avg, 4) - MulDiv(40, Avg, 4));
}

// ---------------------------------------------------------------------------------------------
// Combo boxes: the entries the dropped-down list shows.

struct DropCase {
  const char* Name;
  int Items;
  int Count;  // DropDownCount set on the shown combo box; 0 leaves the default
  TComboBoxStyle Style;
  int Shown;
};
void PrintTo(const DropCase& C, std::ostream* Os) { *Os << C.Name; }

class ComboDropDown : public ::testing::TestWithParam<DropCase> {};

TEST_P(ComboDropDown, ShowsExactlyDropDownCountEntries) {
  const DropCase& C = GetParam();
  Owned<TForm> F(CreateNew<TForm>(nullptr));
  F->SetBounds(100, 100, 300, 300);
  TComboBox* Box = new TComboBox(F.get());
  Box->SetParent(F.get());
  Box->SetStyle(C.Style);
  Box->SetBounds(8, 8, 145, 21);
  for (int I = 0; I < C.Items; ++I) Box->Items()->Add("Entry " + std::to_string(I));
  F->Show();
  SetForegroundWindow(F->Handle());
  uitest::Pump(30);
  EXPECT_EQ(Box->DropDownCount(), 8);
  for (int Round = 0; Round < 2; ++Round) {
    SCOPED_TRACE(Round);
    SendMessageA(Box->Handle(), CB_SHOWDROPDOWN, TRUE, 0);
    uitest::Pump(30);
    HWND List = FindWindowA("ComboLBox", nullptr);
    ASSERT_TRUE(List && IsWindowVisible(List));
    RECT R;
    GetClientRect(List, &R);
    const int ItemH = static_cast<int>(SendMessageA(List, LB_GETITEMHEIGHT, 0, 0));
    ASSERT_GT(ItemH, 0);
    const int Want = Round == 0 || !C.Count ? (C.Items < 8 ? C.Items : 8) : C.Shown;
    EXPECT_EQ(R.bottom, Want * ItemH) << "item height " << ItemH;
    SendMessageA(Box->Handle(), CB_SHOWDROPDOWN, FALSE, 0);
    uitest::Pump(20);
    if (C.Count) Box->SetDropDownCount(C.Count);  // holds from the next drop-down
  }
}

INSTANTIATE_TEST_SUITE_P(
    Combo, ComboDropDown,
    ::testing::Values(DropCase{"DefaultEight", 20, 0, csDropDown, 8},
                      DropCase{"DefaultEightList", 20, 0, csDropDownList, 8},
                      DropCase{"ChangedToFive", 20, 5, csDropDownList, 5},
                      DropCase{"ChangedToTwelve", 20, 12, csDropDown, 12},
                      DropCase{"FewerItems", 3, 0, csDropDownList, 3},
                      DropCase{"FewerThanChanged", 4, 6, csDropDown, 4},
                      DropCase{"NegativeShowsOne", 20, -3, csDropDownList, 1}),
    [](const ::testing::TestParamInfo<DropCase>& I) { return std::string(I.param.Name); });

}  // namespace
