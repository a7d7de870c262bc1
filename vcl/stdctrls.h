// Standard controls: labels, edits and memos, buttons, check boxes, radio buttons, list and
// combo boxes, group boxes.
#pragma once

#include "forms.h"

KIV_ENUM(TAlignment, taLeftJustify, taRightJustify, taCenter)
KIV_ENUM(TScrollStyle, ssNone, ssHorizontal, ssVertical, ssBoth)
KIV_ENUM(TEditCharCase, ecNormal, ecUpperCase, ecLowerCase)
KIV_ENUM(TCheckBoxState, cbUnchecked, cbChecked, cbGrayed)
KIV_ENUM(TListBoxStyle, lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable)
KIV_ENUM(TComboBoxStyle, csDropDown, csSimple, csDropDownList, csOwnerDrawFixed,
         csOwnerDrawVariable)
// The state of an owner-drawn item: the low word of the draw message's itemState, bit by bit.
KIV_ENUM(TOwnerDrawStateFlag, odSelected, odGrayed, odDisabled, odChecked, odFocused, odDefault,
         odHotLight, odInactive, odNoAccel, odNoFocusRect, odReserved1, odReserved2,
         odComboBoxEdit)
using TOwnerDrawState = Set<TOwnerDrawStateFlag, 15>;
using TDrawItemEvent =
    TMethod<void(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State)>;
using TMeasureItemEvent = TMethod<void(TWinControl* Control, int Index, int& Height)>;

// ---------------------------------------------------------------------------------------------
// A windowless text painted by its parent. Setting Caption repaints it and, with AutoSize,
// resizes it to the text (keeping its right edge when right-justified).
class TCustomLabel : public TGraphicControl {
  KIV_CLASS(TCustomLabel)
public:
  explicit TCustomLabel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool ShowAccelChar() const { return FShowAccelChar; }
  void SetShowAccelChar(bool Value);
  bool Transparent() const { return FTransparent; }
  void SetTransparent(bool Value);
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);

  void Notification(TComponent* AComponent, TOperation Operation) override;

protected:
  void Paint() override;
  void Loaded() override;
  void Dispatch(TMessage& Message) override;
  virtual void AdjustBounds();
  UINT DrawTextFlags() const;

private:
  TAlignment FAlignment = taLeftJustify;
  bool FAutoSize = true;
  bool FWordWrap = false;
  bool FShowAccelChar = true;
  bool FTransparent = false;
  TWinControl* FFocusControl = nullptr;
};

class TLabel : public TCustomLabel {
  KIV_CLASS(TLabel)
public:
  explicit TLabel(TComponent* AOwner) : TCustomLabel(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
// A standard EDIT window. Text is stored while there is no window. The selection calls make
// the window when there is none yet. Background and text colours are answered through the
// reflected colour messages with Brush and Font.
class TCustomEdit : public TWinControl {
  KIV_CLASS(TCustomEdit)
public:
  explicit TCustomEdit(TComponent* AOwner);

  int SelStart();
  void SetSelStart(int Value);
  int SelLength();
  void SetSelLength(int Value);
  String SelText();
  void SetSelText(const String& Value);  // replaces the selection
  void SelectAll();
  void ClearSelection();
  void Clear() { SetText(""); }
  bool Modified();
  void SetModified(bool Value);

  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool Value);
  char PasswordChar() const { return FPasswordChar; }
  void SetPasswordChar(char Value);
  TEditCharCase CharCase() const { return FCharCase; }
  void SetCharCase(TEditCharCase Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  bool HideSelection() const { return FHideSelection; }
  void SetHideSelection(bool Value);
  bool AutoSelect() const { return FAutoSelect; }
  void SetAutoSelect(bool Value) { FAutoSelect = Value; }
  // With AutoSize (and a border) the height follows the font: the font's text height plus
  // the border the platform gives an edit, set after loading, when the window is made and
  // whenever the font changes (editautosize.cpp).
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  bool OEMConvert() const { return FOEMConvert; }
  void SetOEMConvert(bool Value);

  TNotifyEvent OnChange;

protected:
  void CreateParams(TCreateParams& Params) override;
  // A window made again keeps the selection and the modified flag of the one before.
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& Message) override;
  void Loaded() override;
  virtual void Change();  // EN_CHANGE: OnChange
  // The font's text height plus the border: the height an auto-sized edit takes.
  void AdjustHeight();
  // AdjustHeight when AutoSize holds for the edit (a border), outside loading.
  void UpdateHeight();

  int FMaxLength = 0;
  bool FReadOnly = false;
  char FPasswordChar = 0;
  TEditCharCase FCharCase = ecNormal;
  TBorderStyle FBorderStyle = bsSingle;
  bool FHideSelection = true;
  bool FAutoSelect = true;
  bool FAutoSize = true;
  bool FOEMConvert = false;
  bool FStateSaved = false;  // kept by DestroyWnd for the next window
  DWORD FSavedSelStart = 0, FSavedSelEnd = 0;
  bool FSavedModified = false;
};

class TEdit : public TCustomEdit {
  KIV_CLASS(TEdit)
public:
  explicit TEdit(TComponent* AOwner) : TCustomEdit(AOwner) {}
};

// A multi-line edit. Lines reads and writes the text line by line.
class TCustomMemo : public TCustomEdit {
  KIV_CLASS(TCustomMemo)
public:
  explicit TCustomMemo(TComponent* AOwner);
  ~TCustomMemo() override;

  TStrings* Lines() const { return FLines; }
  void SetLines(TStrings* Value) { FLines->Assign(Value); }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TScrollStyle ScrollBars() const { return FScrollBars; }
  void SetScrollBars(TScrollStyle Value);
  bool WordWrap() const { return FWordWrap; }
  void SetWordWrap(bool Value);
  bool WantReturns() const { return FWantReturns; }
  void SetWantReturns(bool Value) { FWantReturns = Value; }
  bool WantTabs() const { return FWantTabs; }
  void SetWantTabs(bool Value) { FWantTabs = Value; }

protected:
  void CreateParams(TCreateParams& Params) override;
  void Dispatch(TMessage& Message) override;
  void KeyPress(char& Key) override;  // without WantReturns, Enter breaks no line

private:
  TStrings* FLines;
  TAlignment FAlignment = taLeftJustify;
  TScrollStyle FScrollBars = ssNone;
  bool FWordWrap = true;
  bool FWantReturns = true;
  bool FWantTabs = false;
};

class TMemo : public TCustomMemo {
  KIV_CLASS(TMemo)
public:
  explicit TMemo(TComponent* AOwner) : TCustomMemo(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
// Base of the BUTTON-class controls. A mouse press on an unfocused button first takes the
// focus; when the focus does not stay (a control's CM_EXIT took it back), the press is
// dropped, so no click follows.
class TButtonControl : public TWinControl {
  KIV_CLASS(TButtonControl)
public:
  explicit TButtonControl(TComponent* AOwner);
  virtual bool GetChecked();
  virtual void SetChecked(bool Value);
  bool Checked() { return GetChecked(); }
  void WndProc(TMessage& Message) override;

protected:
  bool ClicksDisabled() const { return FClicksDisabled; }
  void SetClicksDisabled(bool Value) { FClicksDisabled = Value; }
  void CreateWnd() override;
  void Dispatch(TMessage& Message) override;

private:
  bool FClicksDisabled = false;
};

// A push button. Click sets the parent form's ModalResult to the button's, then fires OnClick;
// so a click reported by BN_CLICKED (reflected WM_COMMAND) or answered to CM_DIALOGKEY sets
// the result inside the form's own message handling. Enter clicks the focused button, or the
// Default button while no button has the focus; Escape clicks the Cancel button.
class TButton : public TButtonControl {
  KIV_CLASS(TButton)
public:
  explicit TButton(TComponent* AOwner);

  bool Default() const { return FDefault; }
  void SetDefault(bool Value);
  bool Cancel() const { return FCancel; }
  void SetCancel(bool Value) { FCancel = Value; }
  TModalResult ModalResult() const { return FModalResult; }
  void SetModalResult(TModalResult Value) { FModalResult = Value; }
  void Click() override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& Message) override;

private:
  bool IsActive();  // answers Enter now
  void SetButtonStyle(bool ADefault);
  bool FDefault = false;
  bool FCancel = false;
  bool FActive = false;
  TModalResult FModalResult = mrNone;
};

// A check box whose Click runs at every change of State, by the user (BN_CLICKED toggles)
// or by the program, with or without a window.
class TCustomCheckBox : public TButtonControl {
  KIV_CLASS(TCustomCheckBox)
public:
  explicit TCustomCheckBox(TComponent* AOwner);

  TCheckBoxState State() const { return FState; }
  void SetState(TCheckBoxState Value);
  bool GetChecked() override { return FState == cbChecked; }
  void SetChecked(bool Value) override { SetState(Value ? cbChecked : cbUnchecked); }
  bool AllowGrayed() const { return FAllowGrayed; }
  void SetAllowGrayed(bool Value) { FAllowGrayed = Value; }
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& Message) override;
  virtual void Toggle();

private:
  TCheckBoxState FState = cbUnchecked;
  bool FAllowGrayed = false;
  TAlignment FAlignment = taRightJustify;
};

class TCheckBox : public TCustomCheckBox {
  KIV_CLASS(TCheckBox)
public:
  explicit TCheckBox(TComponent* AOwner) : TCustomCheckBox(AOwner) {}
};

// A radio button; checking one unchecks the radio buttons beside it (same parent).
class TRadioButton : public TButtonControl {
  KIV_CLASS(TRadioButton)
public:
  explicit TRadioButton(TComponent* AOwner);
  bool GetChecked() override { return FChecked; }
  void SetChecked(bool Value) override;
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& Message) override;

private:
  bool FChecked = false;
  TAlignment FAlignment = taRightJustify;
};

// ---------------------------------------------------------------------------------------------
// List and combo boxes. Their Items send LB_* / CB_* messages through the control's own
// WndProc (Perform), with BeginUpdate/EndUpdate as WM_SETREDRAW 0/1. Without a window the
// default handler keeps the entries itself, answering the same messages, and the window made
// later (or made again) gets them, with the selection, directly from its class procedure.
class TKivListStore;

class TCustomListControl : public TWinControl {
  KIV_CLASS(TCustomListControl)
public:
  explicit TCustomListControl(TComponent* AOwner);
  ~TCustomListControl() override;

  TStrings* Items() const { return FItems; }
  void SetItems(TStrings* Value) { FItems->Assign(Value); }
  int ItemIndex();
  void SetItemIndex(int Value);  // no selection notice
  void Clear() { FItems->Clear(); }
  // The height of an item of an owner-drawn list (of every item when fixed, the default one
  // that OnMeasureItem may change when variable).
  int ItemHeight() const { return FItemHeight; }
  void SetItemHeight(int Value);
  // Ready for OnDrawItem: bound to the item's DC, with the control's font and brush (the
  // highlight colours for a selected item).
  TCanvas* Canvas() const { return FCanvas; }
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;
  // Sorted is a window style: a change makes the window again.
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value) { SetCreationValue(FSorted, Value); }

  // The message numbers of this kind of list.
  struct TListMessages {
    UINT AddString, InsertString, DeleteString, ResetContent, GetCount, GetText, GetTextLen,
        GetItemData, SetItemData, GetCurSel, SetCurSel, FindStringExact, Err;
  };
  const TListMessages& Msgs() const { return *FMsgs; }

protected:
  TCustomListControl(TComponent* AOwner, const TListMessages* AMsgs);
  void CreateWnd() override;
  void DestroyWnd() override;
  void DefaultHandler(TMessage& Message) override;
  void Dispatch(TMessage& Message) override;
  // Owner drawing: whether the style draws its items, and whether their heights vary.
  virtual bool IsOwnerDraw() const { return false; }
  virtual bool IsVariableHeight() const { return false; }
  // OnDrawItem, or the item's text on the prepared canvas.
  virtual void DrawItem(int Index, const TRect& Rect, TOwnerDrawState State);
  virtual void MeasureItem(int Index, int& Height);  // OnMeasureItem
  void CNDrawItem(TMessage& Message);
  void CNMeasureItem(TMessage& Message);
  void ApplyItemHeight();  // the fixed height to the window
  TControlCanvas* FCanvas = nullptr;
  int FItemHeight = 16;
  bool FSorted = false;

private:
  const TListMessages* FMsgs;
  TStrings* FItems;
  TKivListStore* FStore;  // the entries while there is no window
};

class TCustomListBox : public TCustomListControl {
  KIV_CLASS(TCustomListBox)
public:
  explicit TCustomListBox(TComponent* AOwner);

  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);
  // Columns > 0: a multi-column list, the client width shared by that many columns (kept so
  // on resize). TabWidth > 0: tabs expand at that distance, in the list's dialog units. A
  // negative value counts as 0. A change of style makes the window again, keeping the items,
  // the selection, the scroll position and the focus.
  int Columns() const { return FColumns; }
  void SetColumns(int Value);
  bool IntegralHeight() const { return FIntegralHeight; }
  void SetIntegralHeight(bool Value) { SetCreationValue(FIntegralHeight, Value); }
  TListBoxStyle Style() const { return FStyle; }
  void SetStyle(TListBoxStyle Value) { SetCreationValue(FStyle, Value); }
  int TabWidth() const { return FTabWidth; }
  void SetTabWidth(int Value);

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void DestroyWnd() override;
  void Dispatch(TMessage& Message) override;
  bool IsOwnerDraw() const override { return FStyle != lbStandard; }
  bool IsVariableHeight() const override { return FStyle == lbOwnerDrawVariable; }

private:
  TBorderStyle FBorderStyle = bsSingle;
  int FColumns = 0;
  bool FIntegralHeight = false;
  TListBoxStyle FStyle = lbStandard;
  int FTabWidth = 0;
  int FTopIndex = 0;  // the first entry shown, kept while the window is made again
  void ApplyColumnWidth();
  void ApplyTabWidth();
};

class TListBox : public TCustomListBox {
  KIV_CLASS(TListBox)
public:
  explicit TListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}
};

class TCustomComboBox : public TCustomListControl {
  KIV_CLASS(TCustomComboBox)
public:
  explicit TCustomComboBox(TComponent* AOwner);

  TComboBoxStyle Style() const { return FStyle; }
  void SetStyle(TComboBoxStyle Value);
  // The number of entries the dropped-down list shows (fewer when there are fewer; at least
  // one); a change holds from the next drop-down.
  int DropDownCount() const { return FDropDownCount; }
  void SetDropDownCount(int Value) { FDropDownCount = Value; }
  int MaxLength() const { return FMaxLength; }
  void SetMaxLength(int Value);

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& Message) override;
  virtual void Change();    // OnChange
  virtual void DropDown();  // OnDropDown
  bool IsOwnerDraw() const override {
    return FStyle == csOwnerDrawFixed || FStyle == csOwnerDrawVariable;
  }
  bool IsVariableHeight() const override { return FStyle == csOwnerDrawVariable; }

private:
  friend LRESULT CALLBACK ComboEditWndProc(HWND, UINT, WPARAM, LPARAM);
  // The combo box's own edit (comboedit.cpp): its focus and key messages are the combo box's.
  void HookEdit();
  TComboBoxStyle FStyle = csDropDown;
  int FDropDownCount = 8;
  int FMaxLength = 0;
  int FDroppedIndex = -1;  // the choice when the list dropped down; Escape returns to it
  void ApplyDropDownHeight();
};

class TComboBox : public TCustomComboBox {
  KIV_CLASS(TComboBox)
public:
  explicit TComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {}
};

// ---------------------------------------------------------------------------------------------
// A frame with a caption around other controls; it reflects their notifications.
class TCustomGroupBox : public TCustomControl {
  KIV_CLASS(TCustomGroupBox)
public:
  explicit TCustomGroupBox(TComponent* AOwner);

protected:
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;
};

class TGroupBox : public TCustomGroupBox {
  KIV_CLASS(TGroupBox)
public:
  explicit TGroupBox(TComponent* AOwner) : TCustomGroupBox(AOwner) {}
};
