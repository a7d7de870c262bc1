// List boxes on the system's LISTBOX class.
#include "stdctrls.h"

#include "stdctrls_internal.h"

using namespace LayerDetail;

KIV_BEGIN_CLASS(TCustomListBox, TCustomListControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TListBox, TCustomListBox)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(BorderStyle, BorderStyle, SetBorderStyle)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Columns, Columns, SetColumns)
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ImeMode, ImeMode, SetImeMode)
  KIV_PROP(ImeName, ImeName, SetImeName)
  KIV_PROP(IntegralHeight, IntegralHeight, SetIntegralHeight)
  KIV_PROP(ItemHeight, ItemHeight, SetItemHeight)
  KIV_PROP(Items, Items, SetItems)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(Sorted, Sorted, SetSorted)
  KIV_PROP(Style, Style, SetStyle)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(TabWidth, TabWidth, SetTabWidth)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnDragDrop, OnDragDrop, OnDragDrop)
  KIV_PROP(OnDragOver, OnDragOver, OnDragOver)
  KIV_PROP(OnDrawItem, OnDrawItem, OnDrawItem)
  KIV_PROP(OnEndDrag, OnEndDrag, OnEndDrag)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
  KIV_PROP(OnMeasureItem, OnMeasureItem, OnMeasureItem)
  KIV_PROP(OnMouseDown, OnMouseDown, OnMouseDown)
  KIV_PROP(OnMouseMove, OnMouseMove, OnMouseMove)
  KIV_PROP(OnMouseUp, OnMouseUp, OnMouseUp)
  KIV_PROP(OnStartDrag, OnStartDrag, OnStartDrag)
KIV_END_CLASS

TCustomListBox::TCustomListBox(TComponent* AOwner) : TCustomListControl(AOwner, &ListBoxMessages) {
  FWidth = 121;
  FHeight = 97;
}

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TCustomListControl::CreateParams(Params);
  CreateSubClass(Params, "LISTBOX");
  Params.Style |= LBS_NOTIFY | LBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP;
  if (!FIntegralHeight) Params.Style |= LBS_NOINTEGRALHEIGHT;
  if (FColumns > 0) Params.Style |= LBS_MULTICOLUMN | WS_HSCROLL;
  if (FTabWidth > 0) Params.Style |= LBS_USETABSTOPS;
  if (FSorted) Params.Style |= LBS_SORT;
  if (FStyle == lbOwnerDrawFixed) Params.Style |= LBS_OWNERDRAWFIXED;
  if (FStyle == lbOwnerDrawVariable) Params.Style |= LBS_OWNERDRAWVARIABLE;
  AddBorderStyle(Params, FBorderStyle);
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) { SetCreationValue(FBorderStyle, Value); }

void TCustomListBox::CreateWnd() {
  TCustomListControl::CreateWnd();
  ApplyColumnWidth();
  ApplyTabWidth();
  if (FTopIndex > 0) CallWindowProcA(FDefWndProc, Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(FTopIndex), 0);
  FTopIndex = 0;
}

void TCustomListBox::DestroyWnd() {
  if (HandleAllocated() && FDefWndProc && !ComponentState().Contains(csDestroying))
    FTopIndex = static_cast<int>(CallWindowProcA(FDefWndProc, Handle(), LB_GETTOPINDEX, 0, 0));
  TCustomListControl::DestroyWnd();
}

void TCustomListBox::SetColumns(int Value) {
  if (Value < 0) Value = 0;
  if (Value == FColumns) return;
  const bool Restyle = (Value > 0) != (FColumns > 0);
  FColumns = Value;
  if (Restyle)
    RecreateWnd();
  else
    ApplyColumnWidth();
}

void TCustomListBox::SetTabWidth(int Value) {
  if (Value < 0) Value = 0;
  if (Value == FTabWidth) return;
  const bool Restyle = (Value > 0) != (FTabWidth > 0);
  FTabWidth = Value;
  if (Restyle) {
    RecreateWnd();
  } else {
    ApplyTabWidth();
    if (HandleAllocated()) Invalidate();
  }
}

void TCustomListBox::ApplyColumnWidth() {
  if (FColumns <= 0 || !HandleAllocated() || !FDefWndProc) return;
  RECT R;
  ::GetClientRect(Handle(), &R);
  const int W = (R.right - R.left) / FColumns;
  CallWindowProcA(FDefWndProc, Handle(), LB_SETCOLUMNWIDTH, static_cast<WPARAM>(W > 0 ? W : 1), 0);
}

void TCustomListBox::ApplyTabWidth() {
  if (FTabWidth <= 0 || !HandleAllocated() || !FDefWndProc) return;
  INT Stop = FTabWidth;
  CallWindowProcA(FDefWndProc, Handle(), LB_SETTABSTOPS, 1, reinterpret_cast<LPARAM>(&Stop));
}

void TCustomListBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    switch (HIWORD(Message.WParam)) {
      case LBN_SELCHANGE:
        Changed();
        Click();
        break;
      case LBN_DBLCLK: DblClick(); break;
    }
    return;
  }
  if (AnswerCtlColor(this, Message)) return;
  TCustomListControl::Dispatch(Message);
  if (Message.Msg == WM_SIZE) ApplyColumnWidth();
}
