// Combo boxes on the system's COMBOBOX class.
#include "stdctrls.h"

#include "stdctrls_internal.h"

using namespace LayerDetail;

// Wraps the system's COMBOBOX window class as a control and publishes its properties for the
// reader. Fields such as FStyle, FSorted and FMaxLength hold the settings: CreateParams turns the
// first two into window styles, CreateWnd sends the text limit and sizes the list. Notifications
// come back through Dispatch as CN_COMMAND, which calls Click, Change, DblClick or DropDown.
// FDroppedIndex links two of its branches: opening the list records the selection there, and
// Escape restores it.
KIV_BEGIN_CLASS(TCustomComboBox, TCustomListControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TComboBox, TCustomComboBox)
  KIV_PROP(Style, Style, SetStyle)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(DropDownCount, DropDownCount, SetDropDownCount)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ImeMode, ImeMode, SetImeMode)
  KIV_PROP(ImeName, ImeName, SetImeName)
  KIV_PROP(ItemHeight, ItemHeight, SetItemHeight)
  KIV_PROP(Items, Items, SetItems)
  KIV_PROP(MaxLength, MaxLength, SetMaxLength)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(Sorted, Sorted, SetSorted)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Text, Text, SetText)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnChange, OnChange, OnChange)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnDragDrop, OnDragDrop, OnDragDrop)
  KIV_PROP(OnDragOver, OnDragOver, OnDragOver)
  KIV_PROP(OnDrawItem, OnDrawItem, OnDrawItem)
  KIV_PROP(OnDropDown, OnDropDown, OnDropDown)
  KIV_PROP(OnEndDrag, OnEndDrag, OnEndDrag)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
  KIV_PROP(OnMeasureItem, OnMeasureItem, OnMeasureItem)
  KIV_PROP(OnStartDrag, OnStartDrag, OnStartDrag)
KIV_END_CLASS

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomListControl(AOwner, &ComboBoxMessages) {
  FWidth = 145;
  FHeight = 21;
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  TCustomListControl::CreateParams(Params);
  CreateSubClass(Params, "COMBOBOX");
  // CBS_HASSTRINGS makes an owner-drawn list keep its strings too; without it the system would
  // store only a pointer-sized value for an entry.
  Params.Style |= WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
  switch (FStyle) {
    case csSimple: Params.Style |= CBS_SIMPLE; break;
    case csDropDownList: Params.Style |= CBS_DROPDOWNLIST; break;
    // Both owner-drawn styles are built on CBS_DROPDOWNLIST, so they have no edit field to type
    // in.
    case csOwnerDrawFixed: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: Params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
    default: Params.Style |= CBS_DROPDOWN; break;
  }
  if (FSorted) Params.Style |= CBS_SORT;
}

// The base call comes first because the steps after it need the window. A limit of 0 is not sent,
// which leaves the system's default in force.
void TCustomComboBox::CreateWnd() {
  TCustomListControl::CreateWnd();
  HookEdit();
  if (FMaxLength > 0) SendMessageA(Handle(), CB_LIMITTEXT, FMaxLength, 0);
  ApplyDropDownHeight();
}

// The dropped-down list takes the window's height below the selection field: as many entries
// as DropDownCount allows, of the height the list really gives them, and its border.
void TCustomComboBox::ApplyDropDownHeight() {
  // A simple combo shows its list permanently, so there is no dropped height to set. The queries
  // below go straight to the window class's own procedure, past this control's Dispatch.
  if (FStyle == csSimple || !HandleAllocated() || !FDefWndProc) return;
  HWND H = Handle();
  const int Count = static_cast<int>(CallWindowProcA(FDefWndProc, H, CB_GETCOUNT, 0, 0));
  int Shown = Count < FDropDownCount ? Count : FDropDownCount;
  // An empty list, or a failed count (CB_ERR is -1), still gets the room of one entry.
  if (Shown < 1) Shown = 1;
  const int ItemH = static_cast<int>(CallWindowProcA(FDefWndProc, H, CB_GETITEMHEIGHT, 0, 0));
  RECT R;
  if (ItemH <= 0 || !GetWindowRect(H, &R)) return;
  // With a closed height of 21, three entries of 16 and a DropDownCount of 8, the height is 21 + 3
  // * 16 + 2 = 71; with twenty entries it is 21 + 8 * 16 + 2 = 151.
  SetWindowPos(H, nullptr, 0, 0, R.right - R.left, (R.bottom - R.top) + Shown * ItemH + 2,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) { SetCreationValue(FStyle, Value); }

void TCustomComboBox::SetMaxLength(int Value) {
  // Negative limits become 0, which the system takes as its own maximum, so 0 lifts an earlier
  // limit.
  if (Value < 0) Value = 0;
  FMaxLength = Value;
  if (HandleAllocated()) SendMessageA(Handle(), CB_LIMITTEXT, Value, 0);
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_WANTSPECIALKEY) {
    // A dropped-down list keeps Enter (choose) and Escape (close) from the dialog's buttons.
    Message.Result = (Message.WParam == VK_RETURN || Message.WParam == VK_ESCAPE) &&
                     HandleAllocated() && SendMessageA(Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
    return;
  }
  if (Message.Msg == WM_KEYDOWN && Message.WParam == VK_ESCAPE && HandleAllocated() &&
      SendMessageA(Handle(), CB_GETDROPPEDSTATE, 0, 0) != 0) {
    // Escape closes the list and takes back what the arrows chose while it was down.
    SendMessageA(Handle(), CB_SHOWDROPDOWN, FALSE, 0);
    if (ItemIndex() != FDroppedIndex) {
      SetItemIndex(FDroppedIndex);
      // The system sends no CBN_SELCHANGE for a selection set by program, so one is performed
      // here; it runs the branch below and the handlers learn of the restored entry.
      Perform(CN_COMMAND, MAKEWPARAM(0, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Handle()));
    }
    Message.Result = 0;
    return;
  }
  if (Message.Msg == CN_COMMAND) {
    switch (HIWORD(Message.WParam)) {
      case CBN_SELCHANGE: {
        const int I = ItemIndex();
        // CBN_SELCHANGE arrives before the system updates the edit field, so the text is set first
        // and handlers read the new choice. An index of -1, no selection, leaves the text alone.
        if (FStyle != csDropDownList && I >= 0) SetText(Items()->Strings(I));
        Click();
        Change();
        break;
      }
      case CBN_EDITCHANGE: Change(); break;
      case CBN_DBLCLK: DblClick(); break;
      case CBN_DROPDOWN:
        FDroppedIndex = ItemIndex();
        ApplyDropDownHeight();  // at the count of now, before a handler that may free us
        DropDown();
        break;
    }
    return;
  }
  // Reflected, or from the combo's own edit and list.
  if (AnswerCtlColor(this, Message) || AnswerCtlColor(this, Message, 0)) return;
  TCustomListControl::Dispatch(Message);
}
