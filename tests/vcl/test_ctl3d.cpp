// Ctl3D and ParentCtl3D on real windows: the border each control has after the form is read
// (a flat form, a control of its own, a panel's child, no border at all), and after Ctl3D
// changes on the shown form, with the text, selection, focus and items kept. ShowHint follows
// the parent the same way.
#include <gtest/gtest.h>

#include "extctrls.h"
#include "stdctrls.h"
#include "ui_support.h"

using uitest::Owned;
using uitest::Pump;

class TCtl3DTestForm : public TForm {
  KIV_CLASS(TCtl3DTestForm)
public:
  explicit TCtl3DTestForm(TComponent* AOwner) : TForm(AOwner) {}
  TCtl3DTestForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}
  TEdit* FlatEdit = nullptr;
  TEdit* SunkenEdit = nullptr;
  TMemo* FlatMemo = nullptr;
  TPanel* Panel1 = nullptr;
  TListBox* FlatList = nullptr;
  TEdit* NoBorderEdit = nullptr;
};

KIV_BEGIN_CLASS(TCtl3DTestForm, TForm)
  KIV_FIELD(FlatEdit)
  KIV_FIELD(SunkenEdit)
  KIV_FIELD(FlatMemo)
  KIV_FIELD(Panel1)
  KIV_FIELD(FlatList)
  KIV_FIELD(NoBorderEdit)
KIV_END_CLASS

namespace {

enum TBorder { bNone, bFlat, bSunken };
const char* const BorderNames[] = {"none", "flat", "sunken"};

// The border a window shows: the sunken edge, or the single line (in the frame, or drawn in
// the client area by an edit control, which takes WS_BORDER out of its style).
TBorder BorderOf(TWinControl* C) {
  HWND H = C->Handle();
  const LONG Style = GetWindowLongA(H, GWL_STYLE), Ex = GetWindowLongA(H, GWL_EXSTYLE);
  if (Ex & WS_EX_CLIENTEDGE) return (Style & WS_BORDER) ? bNone : bSunken;
  if (Style & WS_BORDER) return bFlat;
  char Class[32] = "";
  GetClassNameA(H, Class, sizeof Class);
  if (lstrcmpiA(Class, "TEdit") != 0 && lstrcmpiA(Class, "TMemo") != 0) return bNone;
  UpdateWindow(H);
  HDC DC = GetDC(H);
  const COLORREF Corner = GetPixel(DC, 0, 0), Inside = GetPixel(DC, 3, 3);
  ReleaseDC(H, DC);
  return Corner != Inside ? bFlat : bNone;
}

class Ctl3D : public ::testing::Test {
protected:
  void SetUp() override {
    Form.reset(Create<TCtl3DTestForm>(nullptr));
    Form->Show();
    SetForegroundWindow(Form->Handle());
    Pump(100);
  }
  void Expect(const char* Name, TWinControl* C, TBorder Want) {
    EXPECT_STREQ(BorderNames[BorderOf(C)], BorderNames[Want]) << Name;
  }
  Owned<TCtl3DTestForm> Form;
};

}  // namespace

TEST_F(Ctl3D, TheBordersAfterTheFormIsRead) {
  EXPECT_FALSE(Form->Ctl3D());
  EXPECT_FALSE(Form->FlatEdit->Ctl3D());
  EXPECT_TRUE(Form->FlatEdit->ParentCtl3D());
  EXPECT_TRUE(Form->SunkenEdit->Ctl3D());
  EXPECT_FALSE(Form->SunkenEdit->ParentCtl3D());
  EXPECT_FALSE(Form->FlatList->Ctl3D()) << "through the panel";
  Expect("FlatEdit", Form->FlatEdit, bFlat);
  Expect("SunkenEdit", Form->SunkenEdit, bSunken);
  Expect("FlatMemo", Form->FlatMemo, bFlat);
  Expect("Panel1", Form->Panel1, bFlat);
  Expect("FlatList", Form->FlatList, bFlat);
  Expect("NoBorderEdit", Form->NoBorderEdit, bNone);
}

TEST_F(Ctl3D, AChangeOnTheShownFormReachesTheControlsThatFollowAndKeepsWhatTheyHold) {
  TEdit* Edit = Form->FlatEdit;
  Edit->SetFocus();
  Edit->SetSelStart(2);
  Edit->SetSelLength(3);
  Edit->SetModified(true);
  Form->FlatList->SetItemIndex(2);
  HWND PanelWnd = Form->Panel1->Handle();

  Form->SetCtl3D(true);
  Pump(50);
  Expect("FlatEdit", Edit, bSunken);
  Expect("FlatMemo", Form->FlatMemo, bSunken);
  Expect("Panel1", Form->Panel1, bSunken);
  Expect("FlatList", Form->FlatList, bSunken);
  Expect("SunkenEdit", Form->SunkenEdit, bSunken);
  Expect("NoBorderEdit", Form->NoBorderEdit, bNone);
  EXPECT_TRUE(Edit->ParentCtl3D());
  EXPECT_EQ(Form->Panel1->Handle(), PanelWnd) << "the panel's frame changes in place";
  EXPECT_EQ(Edit->Text(), "flat text");
  EXPECT_EQ(Edit->SelStart(), 2);
  EXPECT_EQ(Edit->SelLength(), 3);
  EXPECT_TRUE(Edit->Modified());
  EXPECT_TRUE(Edit->Focused());
  EXPECT_EQ(Form->FlatMemo->Lines()->Count(), 2);
  EXPECT_EQ(Form->FlatList->Items()->Count(), 3);
  EXPECT_EQ(Form->FlatList->ItemIndex(), 2);

  // Back to flat: the client area grows by the edge it loses.
  const int Before = Form->FlatList->ClientWidth();
  Form->SetCtl3D(false);
  Pump(50);
  Expect("FlatList again", Form->FlatList, bFlat);
  Expect("FlatEdit again", Edit, bFlat);
  Expect("SunkenEdit, its own", Form->SunkenEdit, bSunken);
  EXPECT_EQ(Form->FlatList->ClientWidth(), Before + 2);
}

TEST_F(Ctl3D, SettingCtl3DLeavesTheParentAndParentCtl3DTakesItBack) {
  TListBox* List = Form->FlatList;
  List->SetCtl3D(true);
  EXPECT_FALSE(List->ParentCtl3D());
  Expect("own Ctl3D", List, bSunken);
  Form->Panel1->SetCtl3D(false);
  Form->SetCtl3D(true);
  EXPECT_TRUE(List->Ctl3D()) << "its own value stays";
  EXPECT_FALSE(Form->Panel1->Ctl3D()) << "its own value stays";
  List->SetParentCtl3D(true);
  EXPECT_FALSE(List->Ctl3D()) << "the panel's";
  Expect("the panel's", List, bFlat);

  // Setting the same value still makes it the control's own.
  Form->FlatEdit->SetCtl3D(Form->FlatEdit->Ctl3D());
  EXPECT_FALSE(Form->FlatEdit->ParentCtl3D());
}

TEST_F(Ctl3D, AControlPutOnAFlatParentFollowsIt) {
  TEdit* E = new TEdit(Form.get());
  E->SetBounds(8, 200, 100, 21);
  E->SetParent(Form.get());
  EXPECT_FALSE(E->Ctl3D());
  Expect("new edit", E, bFlat);
  E->SetParent(Form->Panel1);
  EXPECT_FALSE(E->Ctl3D());
  Form->Panel1->SetCtl3D(true);
  Expect("on the panel", E, bSunken);
}

TEST_F(Ctl3D, ShowHintFollowsTheParentsTheSameWay) {
  EXPECT_TRUE(Form->ShowHint());
  EXPECT_TRUE(Form->FlatEdit->ShowHint());
  EXPECT_TRUE(Form->FlatList->ShowHint()) << "through the panel";
  EXPECT_FALSE(Form->SunkenEdit->ShowHint());
  EXPECT_FALSE(Form->SunkenEdit->ParentShowHint());
  Form->Panel1->SetShowHint(false);
  EXPECT_FALSE(Form->Panel1->ParentShowHint());
  EXPECT_FALSE(Form->FlatList->ShowHint());
  EXPECT_TRUE(Form->FlatList->ParentShowHint());
  Form->SunkenEdit->SetParentShowHint(true);
  EXPECT_TRUE(Form->SunkenEdit->ShowHint());
}
