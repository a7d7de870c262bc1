// The form resource that sets every popup-menu, dragging, input-method and owner-draw property
// loads, each value through its setter, and the layer's controls publish them where the
// platform does.
#include "input_test_form.h"

using namespace inputtest;

// The fixture has already read the form when the body starts, and the checks only call getters. A
// call that needs a window handle, put before the last check, would make that check fail.
TEST_F(InputForm, AResourceSettingEveryNewPropertyLoads) {
  TInputTestForm* F = Form;
  EXPECT_EQ(F->PopupMenu(), F->FormMenu);
  EXPECT_TRUE(F->OnDragDrop.Assigned());
  EXPECT_TRUE(F->OnDragOver.Assigned());
  EXPECT_EQ(F->Edit1->PopupMenu(), F->EditMenu);
  EXPECT_EQ(F->Edit1->DragCursor(), crHandPoint);
  EXPECT_EQ(F->Edit1->DragMode(), dmManual);
  EXPECT_EQ(F->Edit1->ImeMode(), imClose);
  // The form has a menu of its own, yet the check box reports none: PopupMenu() gives the
  // control's own link, not one taken from the form.
  EXPECT_EQ(F->CheckBox1->PopupMenu(), nullptr);
  EXPECT_EQ(F->CheckBox1->DragCursor(), crCross);
  EXPECT_EQ(F->ListBox1->DragMode(), dmAutomatic);
  EXPECT_EQ(F->ListBox1->ImeMode(), imDisable);
  // The name is kept as it was read, even though no installed input method answers to it.
  EXPECT_EQ(F->ListBox1->ImeName(), "No such input method");
  EXPECT_EQ(F->ListBox1->Style(), lbOwnerDrawVariable);
  // The fixed height is stored although the variable style takes each entry's height from
  // OnMeasureItem.
  EXPECT_EQ(F->ListBox1->ItemHeight(), 18);
  EXPECT_TRUE(F->ListBox1->OnDrawItem.Assigned());
  EXPECT_TRUE(F->ListBox1->OnMeasureItem.Assigned());
  EXPECT_EQ(F->ComboBox1->Style(), csOwnerDrawFixed);
  EXPECT_EQ(F->ComboBox1->ItemHeight(), 20);
  EXPECT_EQ(F->ComboBox1->ImeMode(), imOpen);
  EXPECT_EQ(F->Memo1->ImeMode(), imSKata);
  EXPECT_EQ(F->Label1->PopupMenu(), F->PanelMenu);
  EXPECT_EQ(F->UpDown1->PopupMenu(), F->PanelMenu);
  // TControl is the common base here, since a label has no window. UpDown1 is left out: its class
  // publishes none of the drag properties, as the table further down expects.
  TControl* WithDragEvents[] = {F->Edit1,   F->CheckBox1,    F->ListBox1, F->ComboBox1,
                                F->Panel1,  F->GroupBox1,    F->Label1,   F->RadioButton1,
                                F->Button1, F->Memo1,        F->TrackBar1, F->PageControl1};
  for (TControl* C : WithDragEvents) {
    SCOPED_TRACE(C->Name());
    EXPECT_TRUE(C->OnStartDrag.Assigned());
    EXPECT_TRUE(C->OnDragOver.Assigned());
    EXPECT_TRUE(C->OnDragDrop.Assigned());
    EXPECT_TRUE(C->OnEndDrag.Assigned());
    // The comparisons bind before the conditional, so Edit1 and ListBox1 expect crHandPoint and
    // the other ten crCross.
    EXPECT_EQ(C->DragCursor(), C == F->Edit1 || C == F->ListBox1 ? crHandPoint : crCross);
  }
  EXPECT_EQ(F->ComboBox1->PopupMenu(), F->EditMenu);
  EXPECT_EQ(F->Panel1->PopupMenu(), F->PanelMenu);
  EXPECT_EQ(F->PageControl1->PopupMenu(), F->PanelMenu);
  EXPECT_FALSE(F->HandleAllocated()) << "reading makes no window";
}

// Freeing a menu that controls of another form refer to leaves no dangling link.
TEST(PopupMenuLink, FreeingTheMenuClearsTheReferenceAcrossOwners) {
  Owned<TForm> MenuOwner(CreateNew<TForm>(nullptr));
  Owned<TForm> F(CreateNew<TForm>(nullptr));
  // The menu belongs to one form, the edit and the link on F to another, so an owner telling only
  // its own components would not reach them.
  TPopupMenu* Menu = new TPopupMenu(MenuOwner.get());
  TEdit* E = new TEdit(F.get());
  E->SetParent(F.get());
  F->SetPopupMenu(Menu);
  E->SetPopupMenu(Menu);
  // Two controls hold the same menu, so the free must clear both links, not just the latest one
  // set.
  TObject::Free(Menu);
  EXPECT_EQ(E->PopupMenu(), nullptr);
  EXPECT_EQ(F->PopupMenu(), nullptr);
}

TEST(PublishedProperties, TheLayersControlsPublishWhatThePlatformPublishes) {
  struct Case {
    const TMetaClass* Class;
    // Rows fill these flags by position, so a new flag needs a value in every row. Mouse and
    // DblClick are separate because neither implies the other: TButton has only the first,
    // TComboBox only the second.
    bool Drag, Ime, OwnerDraw, Popup, Mouse, DblClick;
  };
  const Case Cases[] = {
      {TEdit::StaticClass(), true, true, false, true, true, true},
      {TMemo::StaticClass(), true, true, false, true, true, true},
      {TListBox::StaticClass(), true, true, true, true, true, true},
      {TComboBox::StaticClass(), true, true, true, true, false, true},
      {TButton::StaticClass(), true, false, false, true, true, false},
      {TCheckBox::StaticClass(), true, false, false, true, true, false},
      {TRadioButton::StaticClass(), true, false, false, true, true, true},
      {TLabel::StaticClass(), true, false, false, true, true, true},
      {TGroupBox::StaticClass(), true, false, false, true, true, true},
      {TPanel::StaticClass(), true, false, false, true, true, true},
      {TTrackBar::StaticClass(), true, false, false, true, false, false},
      {TPageControl::StaticClass(), true, false, false, true, true, false},
      {TTabSheet::StaticClass(), false, false, false, false, true, false},
      {TUpDown::StaticClass(), false, false, false, true, true, false},
  };
  const char* DragProps[] = {"DragCursor", "DragMode", "OnDragDrop", "OnDragOver", "OnEndDrag",
                             "OnStartDrag"};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Class->ClassName());
    // Presence is compared with the flag, so a property published where the row says false fails
    // just as a missing one does. For TTabSheet all six names must be absent. No control is
    // created; the class alone is asked.
    for (const char* P : DragProps) EXPECT_EQ(GetPropInfo(C.Class, P) != nullptr, C.Drag) << P;
    EXPECT_EQ(GetPropInfo(C.Class, "ImeMode") != nullptr, C.Ime);
    EXPECT_EQ(GetPropInfo(C.Class, "ImeName") != nullptr, C.Ime);
    EXPECT_EQ(GetPropInfo(C.Class, "OnDrawItem") != nullptr, C.OwnerDraw);
    EXPECT_EQ(GetPropInfo(C.Class, "OnMeasureItem") != nullptr, C.OwnerDraw);
    EXPECT_EQ(GetPropInfo(C.Class, "PopupMenu") != nullptr, C.Popup);
    for (const char* P : {"OnMouseDown", "OnMouseMove", "OnMouseUp"})
      EXPECT_EQ(GetPropInfo(C.Class, P) != nullptr, C.Mouse) << P;
    EXPECT_EQ(GetPropInfo(C.Class, "OnDblClick") != nullptr, C.DblClick);
  }
}
