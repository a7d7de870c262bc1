// The up-down's AlignButton: attached by the program, it sits against its Associate's left or
// right edge and the Associate gives up the up-down's width there, once (a window made again
// does not narrow it twice); a change of side moves the room across. A pair read from a form
// resource is shown as the resource lays it out.
#include <gtest/gtest.h>

#include <commctrl.h>

#include <string>

#include "comctrls.h"
#include "stdctrls.h"
#include "stream.h"
#include "ui_support.h"

using uitest::Owned;

namespace {

// Window rectangles in the parent's client coordinates.
RECT Bounds(TWinControl* C) {
  RECT R;
  GetWindowRect(C->Handle(), &R);
  MapWindowPoints(nullptr, GetParent(C->Handle()), reinterpret_cast<POINT*>(&R), 2);
  return R;
}
DWORD AlignStyle(TUpDown* U) {
  return static_cast<DWORD>(GetWindowLongA(U->Handle(), GWL_STYLE)) & (UDS_ALIGNLEFT | UDS_ALIGNRIGHT);
}

struct TPair {
  Owned<TForm> Form{CreateNew<TForm>(nullptr)};
  TEdit* Edit = nullptr;
  TUpDown* Up = nullptr;
  void Show() {
    Form->Show();
    uitest::Pump(30);
  }
};

// An edit at 40..140 and an up-down elsewhere, associated in code.
void MakeInCode(TPair& P, TUDAlignButton Side) {
  P.Form->SetBounds(100, 100, 300, 200);
  P.Edit = new TEdit(P.Form.get());
  P.Edit->SetParent(P.Form.get());
  P.Edit->SetBounds(40, 48, 100, 21);
  P.Up = new TUpDown(P.Form.get());
  P.Up->SetParent(P.Form.get());
  P.Up->SetBounds(200, 10, 15, 30);
  P.Up->SetAlignButton(Side);
  P.Up->SetAssociate(P.Edit);
}

// The pair attached on Side within the edit's span 40..140: the up-down against that edge
// (overlapping the edit's border by the system's buddy border, 0 to 2 pixels), the edit
// narrowed by the up-down's width, both at the edit's height.
void ExpectAttached(TPair& P, TUDAlignButton Side) {
  const RECT E = Bounds(P.Edit), U = Bounds(P.Up);
  const int UW = U.right - U.left;
  EXPECT_EQ(AlignStyle(P.Up), static_cast<DWORD>(Side == udLeft ? UDS_ALIGNLEFT : UDS_ALIGNRIGHT));
  EXPECT_EQ(U.top, E.top);
  EXPECT_EQ(U.bottom, E.bottom);
  if (Side == udRight) {
    EXPECT_EQ(E.left, 40);
    EXPECT_EQ(E.right, 140 - UW);
    EXPECT_LE(U.left, E.right);
    EXPECT_GE(U.left, E.right - 2);
  } else {
    EXPECT_EQ(U.left, 40);
    EXPECT_EQ(E.right, 140);
    EXPECT_GE(U.right, E.left);
    EXPECT_LE(U.right, E.left + 2);
    EXPECT_EQ(E.right - E.left, 100 - (E.left - 40));
  }
  // The layer's bounds follow the windows.
  EXPECT_EQ(P.Edit->Left(), E.left);
  EXPECT_EQ(P.Edit->Width(), E.right - E.left);
  EXPECT_EQ(P.Up->Left(), U.left);
}

struct SideCase {
  const char* Name;
  TUDAlignButton Side, Other;
};
void PrintTo(const SideCase& C, std::ostream* Os) { *Os << C.Name; }

class UpDownAlign : public ::testing::TestWithParam<SideCase> {};

TEST_P(UpDownAlign, AttachesOnceAndMovesTheRoomOnAChangeOfSide) {
  const SideCase& C = GetParam();
  TPair P;
  MakeInCode(P, C.Side);
  P.Show();
  {
    SCOPED_TRACE("shown");
    ExpectAttached(P, C.Side);
  }
  P.Edit->SetText("typed");
  P.Edit->SetFocus();
  const RECT E = Bounds(P.Edit), U = Bounds(P.Up);
  P.Up->SetWrap(true);  // a style: the window is made again and attaches again
  uitest::Pump(20);
  EXPECT_EQ(Bounds(P.Edit).right - Bounds(P.Edit).left, E.right - E.left) << "narrowed twice";
  EXPECT_EQ(Bounds(P.Up).left, U.left);
  P.Up->SetAlignButton(C.Other);
  uitest::Pump(20);
  {
    SCOPED_TRACE("side changed on the shown pair");
    ExpectAttached(P, C.Other);
  }
  P.Up->SetAlignButton(C.Side);
  uitest::Pump(20);
  {
    SCOPED_TRACE("changed back");
    ExpectAttached(P, C.Side);
  }
  EXPECT_EQ(P.Edit->Text(), "typed") << "attaching writes nothing into the edit";
  EXPECT_EQ(GetFocus(), P.Edit->Handle());
}

// Associated on the shown pair: the same attaching at once.
TEST_P(UpDownAlign, AssociatedOnAShownUpDown) {
  const SideCase& C = GetParam();
  TPair P;
  MakeInCode(P, C.Side);
  P.Up->SetAssociate(nullptr);
  P.Show();
  EXPECT_EQ(Bounds(P.Edit).right, 140);
  P.Up->SetAssociate(P.Edit);
  uitest::Pump(20);
  ExpectAttached(P, C.Side);
}

INSTANTIATE_TEST_SUITE_P(Sides, UpDownAlign,
                         ::testing::Values(SideCase{"Right", udRight, udLeft},
                                           SideCase{"Left", udLeft, udRight}),
                         [](const ::testing::TestParamInfo<SideCase>& I) { return std::string(I.param.Name); });

const char kPairForm[] =
    "object PairForm: TForm\n"
    "  Left = 100\n  Top = 100\n  Width = 300\n  Height = 200\n"
    "  object Edit: TEdit\n    Left = 40\n    Top = 48\n    Width = 41\n    Height = 21\n  end\n"
    "  object Up: TUpDown\n    Left = 81\n    Top = 48\n    Width = 16\n    Height = 21\n"
    "    Associate = Edit\n  end\n"
    "end\n";

// The resource holds the pair as attached: it shows at its stored pixels, drawn without the
// border the system joins to the edit's. A side changed later attaches within the pair's span.
TEST(UpDownAlignResource, ShownAsStoredThenAttachedOnAChangeOfSide) {
  TPair P;
  ReadComponentText(P.Form.get(), kPairForm, "PAIRFORM");
  P.Edit = dynamic_cast<TEdit*>(P.Form->FindComponent("Edit"));
  P.Up = dynamic_cast<TUpDown*>(P.Form->FindComponent("Up"));
  ASSERT_TRUE(P.Edit && P.Up);
  EXPECT_EQ(P.Up->AlignButton(), udRight);
  P.Show();
  const RECT E = Bounds(P.Edit), U = Bounds(P.Up);
  EXPECT_EQ(E.left, 40);
  EXPECT_EQ(E.right, 81);
  EXPECT_EQ(U.left, 81);
  EXPECT_EQ(U.right, 97);
  EXPECT_EQ(AlignStyle(P.Up), 0u);
  P.Up->SetAlignButton(udLeft);
  uitest::Pump(20);
  const RECT E2 = Bounds(P.Edit), U2 = Bounds(P.Up);
  EXPECT_EQ(AlignStyle(P.Up), static_cast<DWORD>(UDS_ALIGNLEFT));
  EXPECT_EQ(U2.left, 40);
  EXPECT_EQ(E2.right, 97) << "the edit spans the pair's room up to the up-down's old right edge";
  EXPECT_EQ(E2.right - E2.left, 41);
}

}  // namespace
