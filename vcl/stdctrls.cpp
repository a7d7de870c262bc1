// Standard controls on the system's EDIT, BUTTON, LISTBOX and COMBOBOX classes, and the
// layer's own label and group box.
#include "stdctrls.h"

#include <commctrl.h>

#include <vector>

namespace {

// Answers a reflected WM_CTLCOLOR* (or, with Base 0, one sent to the control itself) with the
// control's font colour on its brush; any other message is left, and false returned.
bool AnswerCtlColor(TWinControl* Control, TMessage& Message, UINT Base = CN_BASE) {
  if (Message.Msg < Base + WM_CTLCOLORMSGBOX || Message.Msg > Base + WM_CTLCOLORSTATIC)
    return false;
  HDC DC = reinterpret_cast<HDC>(Message.WParam);
  SetTextColor(DC, ColorToRGB(Control->Font()->Color()));
  SetBkColor(DC, ColorToRGB(Control->Brush()->Color()));
  Message.Result = reinterpret_cast<LRESULT>(Control->Brush()->Handle());
  return true;
}

// The reader finds these classes by name also where no published field declares them.
const bool Registered = [] {
  const TPersistentClass Classes[] = {
      TLabel::StaticClass(),    TEdit::StaticClass(),     TMemo::StaticClass(),
      TButton::StaticClass(),   TCheckBox::StaticClass(), TRadioButton::StaticClass(),
      TListBox::StaticClass(),  TComboBox::StaticClass(), TGroupBox::StaticClass()};
  RegisterClasses(Classes, 8);
  return true;
}();

}  // namespace

// ---------------------------------------------------------------------------------------------
// Labels

KIV_BEGIN_CLASS(TCustomLabel, TGraphicControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TLabel, TCustomLabel)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(AutoSize, AutoSize, SetAutoSize)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(FocusControl, FocusControl, SetFocusControl)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(ShowAccelChar, ShowAccelChar, SetShowAccelChar)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(Transparent, Transparent, SetTransparent)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(WordWrap, WordWrap, SetWordWrap)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
KIV_END_CLASS

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
  FControlStyle.Include(csOpaque).Include(csReplicatable);
  FWidth = 65;
  FHeight = 17;
}

UINT TCustomLabel::DrawTextFlags() const {
  UINT F = DT_EXPANDTABS;
  switch (FAlignment) {
    case taRightJustify: F |= DT_RIGHT; break;
    case taCenter: F |= DT_CENTER; break;
    default: F |= DT_LEFT; break;
  }
  if (FWordWrap) F |= DT_WORDBREAK;
  if (!FShowAccelChar) F |= DT_NOPREFIX;
  return F;
}

void TCustomLabel::Paint() {
  TCanvas* C = Canvas();
  TRect R(0, 0, Width(), Height());
  if (!FTransparent) {
    C->Brush()->SetColor(Color());
    C->Brush()->SetStyle(bsSolid);
    C->FillRect(R);
  }
  C->Brush()->SetStyle(bsClear);
  C->SetFont(Font());
  String Text = Caption();
  if (FAutoSize && FWordWrap && Text.empty()) Text = " ";
  HDC DC = C->Handle();
  SetBkMode(DC, TRANSPARENT);
  RECT RR = R;
  if (!Enabled()) {
    OffsetRect(&RR, 1, 1);
    SetTextColor(DC, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &RR, DrawTextFlags());
    OffsetRect(&RR, -1, -1);
    SetTextColor(DC, GetSysColor(COLOR_BTNSHADOW));
  } else {
    SetTextColor(DC, ColorToRGB(Font()->Color()));
  }
  DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &RR, DrawTextFlags());
}

void TCustomLabel::AdjustBounds() {
  if (!FAutoSize || ComponentState().Contains(csLoading) || ComponentState().Contains(csReading))
    return;
  String Text = Caption();
  if (Text.empty() || (FShowAccelChar && Text == "&")) Text = " ";
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  RECT R{0, 0, Width(), 0};
  DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DrawTextFlags() | DT_CALCRECT);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  int X = Left();
  const int W = R.right - R.left, H = R.bottom - R.top;
  if (FAlignment == taRightJustify) X = Left() + Width() - W;
  SetBounds(X, Top(), W, H);
}

void TCustomLabel::Loaded() {
  TGraphicControl::Loaded();
  AdjustBounds();
}

void TCustomLabel::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CM_TEXTCHANGED:
      TGraphicControl::Dispatch(Message);
      Invalidate();
      AdjustBounds();
      return;
    case CM_FONTCHANGED:
      TGraphicControl::Dispatch(Message);
      AdjustBounds();
      return;
    default:
      TGraphicControl::Dispatch(Message);
  }
}

void TCustomLabel::SetAlignment(TAlignment Value) {
  if (Value == FAlignment) return;
  FAlignment = Value;
  Invalidate();
}

void TCustomLabel::SetAutoSize(bool Value) {
  if (Value == FAutoSize) return;
  FAutoSize = Value;
  AdjustBounds();
}

void TCustomLabel::SetWordWrap(bool Value) {
  if (Value == FWordWrap) return;
  FWordWrap = Value;
  AdjustBounds();
  Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool Value) {
  if (Value == FShowAccelChar) return;
  FShowAccelChar = Value;
  Invalidate();
}

void TCustomLabel::SetTransparent(bool Value) {
  if (Value == FTransparent) return;
  FTransparent = Value;
  if (Value)
    FControlStyle.Exclude(csOpaque);
  else
    FControlStyle.Include(csOpaque);
  Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* Value) {
  if (Value == FFocusControl) return;
  FFocusControl = Value;
  if (Value) Value->FreeNotification(this);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
  TGraphicControl::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == FFocusControl) FFocusControl = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Edits

KIV_BEGIN_CLASS(TCustomEdit, TWinControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TEdit, TCustomEdit)
  KIV_PROP(AutoSelect, AutoSelect, SetAutoSelect)
  KIV_PROP(AutoSize, AutoSize, SetAutoSize)
  KIV_PROP(BorderStyle, BorderStyle, SetBorderStyle)
  KIV_PROP(CharCase, CharCase, SetCharCase)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(HideSelection, HideSelection, SetHideSelection)
  KIV_PROP(MaxLength, MaxLength, SetMaxLength)
  KIV_PROP(OEMConvert, OEMConvert, SetOEMConvert)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PasswordChar, PasswordChar, SetPasswordChar)
  KIV_PROP(ReadOnly, ReadOnly, SetReadOnly)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Text, Text, SetText)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnChange, OnChange, OnChange)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
KIV_END_CLASS

TCustomEdit::TCustomEdit(TComponent* AOwner) : TWinControl(AOwner) {
  FWidth = 121;
  FHeight = 21;
  FTabStop = true;
  SetOwnColor(clWindow);
}

void TCustomEdit::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  CreateSubClass(Params, "EDIT");
  Params.Style |= ES_AUTOHSCROLL | ES_AUTOVSCROLL | WS_TABSTOP;
  if (FReadOnly) Params.Style |= ES_READONLY;
  if (!FHideSelection) Params.Style |= ES_NOHIDESEL;
  if (FOEMConvert) Params.Style |= ES_OEMCONVERT;
  if (FCharCase == ecUpperCase) Params.Style |= ES_UPPERCASE;
  if (FCharCase == ecLowerCase) Params.Style |= ES_LOWERCASE;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomEdit::CreateWnd() {
  TWinControl::CreateWnd();
  HWND H = Handle();
  if (FMaxLength > 0) SendMessageA(H, EM_LIMITTEXT, FMaxLength, 0);
  if (FPasswordChar) SendMessageA(H, EM_SETPASSWORDCHAR, static_cast<BYTE>(FPasswordChar), 0);
}

void TCustomEdit::Change() {
  if (OnChange) OnChange(this);
}

void TCustomEdit::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    if (HIWORD(Message.WParam) == EN_CHANGE) Change();
    return;
  }
  if (AnswerCtlColor(this, Message)) return;
  TWinControl::Dispatch(Message);
}

int TCustomEdit::SelStart() {
  DWORD S = 0;
  Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&S), 0);
  return static_cast<int>(S);
}

void TCustomEdit::SetSelStart(int Value) {
  HandleNeeded();
  Perform(EM_SETSEL, static_cast<WPARAM>(Value), static_cast<LPARAM>(Value));
}

int TCustomEdit::SelLength() {
  DWORD S = 0, E = 0;
  Perform(EM_GETSEL, reinterpret_cast<WPARAM>(&S), reinterpret_cast<LPARAM>(&E));
  return static_cast<int>(E) - static_cast<int>(S);
}

void TCustomEdit::SetSelLength(int Value) {
  HandleNeeded();
  const int S = SelStart();
  Perform(EM_SETSEL, static_cast<WPARAM>(S), static_cast<LPARAM>(S + Value));
}

String TCustomEdit::SelText() {
  const String T = Text();
  const int S = SelStart(), L = SelLength();
  if (S < 0 || L <= 0 || static_cast<size_t>(S) >= T.size()) return String();
  return T.substr(static_cast<size_t>(S), static_cast<size_t>(L));
}

void TCustomEdit::SetSelText(const String& Value) {
  HandleNeeded();
  Perform(EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(Value.c_str()));
}

void TCustomEdit::SelectAll() {
  if (HandleAllocated()) Perform(EM_SETSEL, 0, -1);
}

void TCustomEdit::ClearSelection() {
  if (HandleAllocated()) Perform(WM_CLEAR, 0, 0);
}

bool TCustomEdit::Modified() {
  return HandleAllocated() && Perform(EM_GETMODIFY, 0, 0) != 0;
}

void TCustomEdit::SetModified(bool Value) {
  if (HandleAllocated()) Perform(EM_SETMODIFY, Value, 0);
}

void TCustomEdit::SetMaxLength(int Value) {
  if (Value < 0) Value = 0;
  FMaxLength = Value;
  if (HandleAllocated()) SendMessageA(Handle(), EM_LIMITTEXT, Value, 0);
}

void TCustomEdit::SetReadOnly(bool Value) {
  FReadOnly = Value;
  if (HandleAllocated()) SendMessageA(Handle(), EM_SETREADONLY, Value, 0);
}

void TCustomEdit::SetPasswordChar(char Value) {
  if (Value == FPasswordChar) return;
  FPasswordChar = Value;
  if (HandleAllocated()) {
    SendMessageA(Handle(), EM_SETPASSWORDCHAR, static_cast<BYTE>(Value), 0);
    Invalidate();
  }
}

void TCustomEdit::SetCharCase(TEditCharCase Value) { SetCreationValue(FCharCase, Value); }

void TCustomEdit::SetBorderStyle(TBorderStyle Value) { SetCreationValue(FBorderStyle, Value); }

void TCustomEdit::SetHideSelection(bool Value) { SetCreationValue(FHideSelection, Value); }

void TCustomEdit::SetOEMConvert(bool Value) { SetCreationValue(FOEMConvert, Value); }

// ---------------------------------------------------------------------------------------------
// Memos

namespace {

// The memo's text seen as lines (separated by CR LF; a final separator ends the last line).
class TMemoStrings : public TStrings {
public:
  explicit TMemoStrings(TCustomMemo* AMemo) : FMemo(AMemo) {}
  void Clear() override { FMemo->SetText(""); }
  void Delete(int Index) override {
    std::vector<String> L = Split();
    if (Index < 0 || Index >= static_cast<int>(L.size())) Error(Index);
    L.erase(L.begin() + Index);
    Join(L);
  }
  void Insert(int Index, const String& S) override {
    std::vector<String> L = Split();
    if (Index < 0 || Index > static_cast<int>(L.size())) Error(Index);
    L.insert(L.begin() + Index, S);
    Join(L);
  }

protected:
  String Get(int Index) const override {
    std::vector<String> L = Split();
    if (Index < 0 || Index >= static_cast<int>(L.size())) Error(Index);
    return L[static_cast<size_t>(Index)];
  }
  int GetCount() const override { return static_cast<int>(Split().size()); }
  void Put(int Index, const String& S) override {
    std::vector<String> L = Split();
    if (Index < 0 || Index >= static_cast<int>(L.size())) Error(Index);
    L[static_cast<size_t>(Index)] = S;
    Join(L);
  }
  void SetUpdateState(bool Updating) override {
    if (FMemo->HandleAllocated()) {
      FMemo->Perform(WM_SETREDRAW, Updating ? 0 : 1, 0);
      if (!Updating) FMemo->Invalidate();
    }
  }

private:
  std::vector<String> Split() const {
    const String T = FMemo->Text();
    std::vector<String> L;
    size_t P = 0;
    while (P < T.size()) {
      size_t E = T.find('\n', P);
      if (E == String::npos) E = T.size();
      size_t Stop = E;
      if (Stop > P && T[Stop - 1] == '\r') --Stop;
      L.push_back(T.substr(P, Stop - P));
      P = E + 1;
    }
    return L;
  }
  void Join(const std::vector<String>& L) {
    String T;
    for (const String& S : L) T += S + "\r\n";
    FMemo->SetText(T);
  }
  TCustomMemo* FMemo;
};

}  // namespace

KIV_BEGIN_CLASS(TCustomMemo, TCustomEdit)
KIV_END_CLASS

KIV_BEGIN_CLASS(TMemo, TCustomMemo)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(BorderStyle, BorderStyle, SetBorderStyle)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(HideSelection, HideSelection, SetHideSelection)
  KIV_PROP(Lines, Lines, SetLines)
  KIV_PROP(MaxLength, MaxLength, SetMaxLength)
  KIV_PROP(OEMConvert, OEMConvert, SetOEMConvert)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(ReadOnly, ReadOnly, SetReadOnly)
  KIV_PROP(ScrollBars, ScrollBars, SetScrollBars)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(WantReturns, WantReturns, SetWantReturns)
  KIV_PROP(WantTabs, WantTabs, SetWantTabs)
  KIV_PROP(WordWrap, WordWrap, SetWordWrap)
  KIV_PROP(OnChange, OnChange, OnChange)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
KIV_END_CLASS

TCustomMemo::TCustomMemo(TComponent* AOwner) : TCustomEdit(AOwner), FLines(new TMemoStrings(this)) {
  FWidth = 185;
  FHeight = 89;
  FAutoSize = false;
}

TCustomMemo::~TCustomMemo() { TObject::Free(FLines); }

void TCustomMemo::CreateParams(TCreateParams& Params) {
  TCustomEdit::CreateParams(Params);
  Params.Style &= ~static_cast<DWORD>(ES_AUTOHSCROLL);
  Params.Style |= ES_MULTILINE | ES_AUTOVSCROLL;
  if (!FWordWrap || FScrollBars == ssHorizontal || FScrollBars == ssBoth)
    Params.Style |= ES_AUTOHSCROLL;
  if (FScrollBars == ssHorizontal || FScrollBars == ssBoth) Params.Style |= WS_HSCROLL;
  if (FScrollBars == ssVertical || FScrollBars == ssBoth) Params.Style |= WS_VSCROLL;
  if (FWantReturns) Params.Style |= ES_WANTRETURN;
  if (FAlignment == taRightJustify) Params.Style |= ES_RIGHT;
  if (FAlignment == taCenter) Params.Style |= ES_CENTER;
}

void TCustomMemo::Dispatch(TMessage& Message) {
  if (Message.Msg == WM_GETDLGCODE) {
    TCustomEdit::Dispatch(Message);
    Message.Result &= ~static_cast<LRESULT>(DLGC_WANTALLKEYS | DLGC_WANTTAB);
    if (FWantTabs) Message.Result |= DLGC_WANTTAB;
    if (FWantReturns) Message.Result |= DLGC_WANTALLKEYS;
    return;
  }
  TCustomEdit::Dispatch(Message);
}

void TCustomMemo::SetAlignment(TAlignment Value) { SetCreationValue(FAlignment, Value); }

void TCustomMemo::SetScrollBars(TScrollStyle Value) { SetCreationValue(FScrollBars, Value); }

void TCustomMemo::SetWordWrap(bool Value) { SetCreationValue(FWordWrap, Value); }

// ---------------------------------------------------------------------------------------------
// Buttons

KIV_BEGIN_ABSTRACT_CLASS(TButtonControl, TWinControl)
KIV_END_CLASS

TButtonControl::TButtonControl(TComponent* AOwner) : TWinControl(AOwner) { FTabStop = true; }

bool TButtonControl::GetChecked() { return false; }

void TButtonControl::SetChecked(bool) {}

void TButtonControl::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (!ComponentState().Contains(csDesigning) && !Focused()) {
        // Taking the focus may run the old control's CM_EXIT, which may take it back.
        FClicksDisabled = true;
        ::SetFocus(Handle());
        FClicksDisabled = false;
        if (!Focused()) return;
      }
      break;
    case CN_COMMAND:
      if (FClicksDisabled) return;
      break;
  }
  TWinControl::WndProc(Message);
}

void TButtonControl::CreateWnd() { TWinControl::CreateWnd(); }

void TButtonControl::Dispatch(TMessage& Message) {
  if (AnswerCtlColor(this, Message)) return;
  TWinControl::Dispatch(Message);
}

KIV_BEGIN_CLASS(TButton, TButtonControl)
  KIV_PROP(Cancel, Cancel, SetCancel)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP(Default, Default, SetDefault)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ModalResult, ModalResult, SetModalResult)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
KIV_END_CLASS

TButton::TButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 75;
  FHeight = 25;
  FParentColor = false;
  FColor = clBtnFace;
}

void TButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  Params.Style |= WS_TABSTOP | (FDefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
}

void TButton::CreateWnd() {
  TButtonControl::CreateWnd();
  FActive = FDefault;
}

void TButton::Click() {
  if (TCustomForm* Form = GetParentForm(this)) Form->SetModalResult(FModalResult);
  TButtonControl::Click();
}

bool TButton::IsActive() {
  TCustomForm* Form = GetParentForm(this);
  TWinControl* Focus = Form ? Form->ActiveControl() : nullptr;
  if (Focus && dynamic_cast<TButton*>(Focus)) return Focus == this;
  return FDefault;
}

void TButton::SetButtonStyle(bool ADefault) {
  if (!HandleAllocated()) return;
  const LONG Style = GetWindowLongA(Handle(), GWL_STYLE) & 0x0F;
  const LONG Want = ADefault ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
  if (Style != Want && (Style == BS_PUSHBUTTON || Style == BS_DEFPUSHBUTTON))
    SendMessageA(Handle(), BM_SETSTYLE, Want, TRUE);
}

void TButton::SetDefault(bool Value) {
  if (Value == FDefault) return;
  FDefault = Value;
  if (HandleAllocated()) {
    FActive = IsActive();
    SetButtonStyle(FActive);
  }
}

void TButton::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_COMMAND:
      if (HIWORD(Message.WParam) == BN_CLICKED) Click();
      return;
    case CM_DIALOGKEY: {
      const WPARAM Key = Message.WParam;
      const bool NoShift = GetKeyState(VK_SHIFT) >= 0 && GetKeyState(VK_CONTROL) >= 0 &&
                           GetKeyState(VK_MENU) >= 0;
      if (((Key == VK_RETURN && IsActive()) || (Key == VK_ESCAPE && FCancel)) && NoShift &&
          CanFocus()) {
        Click();
        Message.Result = 1;
        return;
      }
      TButtonControl::Dispatch(Message);
      return;
    }
    case CM_FOCUSCHANGED: {
      TControl* Sender = reinterpret_cast<TControl*>(Message.LParam);
      FActive = dynamic_cast<TButton*>(Sender) ? Sender == this : FDefault;
      SetButtonStyle(FActive);
      TButtonControl::Dispatch(Message);
      return;
    }
    default:
      TButtonControl::Dispatch(Message);
  }
}

// ---------------------------------------------------------------------------------------------
// Check boxes

KIV_BEGIN_CLASS(TCustomCheckBox, TButtonControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TCheckBox, TCustomCheckBox)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(AllowGrayed, AllowGrayed, SetAllowGrayed)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP(Checked, GetChecked, SetChecked)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(State, State, SetState)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
KIV_END_CLASS

TCustomCheckBox::TCustomCheckBox(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 97;
  FHeight = 17;
}

void TCustomCheckBox::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  // The box toggles through Toggle (so every change is seen), never by itself.
  Params.Style |= WS_TABSTOP | BS_3STATE;
  if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TCustomCheckBox::CreateWnd() {
  TButtonControl::CreateWnd();
  SendMessageA(Handle(), BM_SETCHECK, static_cast<WPARAM>(FState), 0);
}

void TCustomCheckBox::SetState(TCheckBoxState Value) {
  if (Value < cbUnchecked || Value > cbGrayed || Value == FState) return;
  FState = Value;
  if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, static_cast<WPARAM>(FState), 0);
  if (!ClicksDisabled()) Click();
}

void TCustomCheckBox::Toggle() {
  switch (FState) {
    case cbUnchecked: SetState(FAllowGrayed ? cbGrayed : cbChecked); break;
    case cbChecked: SetState(cbUnchecked); break;
    default: SetState(cbChecked); break;
  }
}

void TCustomCheckBox::SetAlignment(TAlignment Value) { SetCreationValue(FAlignment, Value); }

void TCustomCheckBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    if (HIWORD(Message.WParam) == BN_CLICKED) Toggle();
    return;
  }
  TButtonControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// Radio buttons

KIV_BEGIN_CLASS(TRadioButton, TButtonControl)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP(Checked, GetChecked, SetChecked)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
KIV_END_CLASS

TRadioButton::TRadioButton(TComponent* AOwner) : TButtonControl(AOwner) {
  FWidth = 113;
  FHeight = 17;
}

void TRadioButton::CreateParams(TCreateParams& Params) {
  TButtonControl::CreateParams(Params);
  CreateSubClass(Params, "BUTTON");
  Params.Style |= BS_RADIOBUTTON;
  if (FAlignment == taLeftJustify) Params.Style |= BS_LEFTTEXT;
}

void TRadioButton::CreateWnd() {
  TButtonControl::CreateWnd();
  SendMessageA(Handle(), BM_SETCHECK, FChecked ? BST_CHECKED : BST_UNCHECKED, 0);
}

void TRadioButton::SetChecked(bool Value) {
  if (Value == FChecked) return;
  FChecked = Value;
  SetTabStop(Value);
  if (HandleAllocated()) SendMessageA(Handle(), BM_SETCHECK, Value ? BST_CHECKED : BST_UNCHECKED, 0);
  if (Value) {
    if (TWinControl* P = Parent())
      for (int i = 0; i < P->ControlCount(); ++i)
        if (TRadioButton* R = dynamic_cast<TRadioButton*>(P->Controls(i)))
          if (R != this) R->SetChecked(false);
    if (!ClicksDisabled()) Click();
  }
}

void TRadioButton::SetAlignment(TAlignment Value) { SetCreationValue(FAlignment, Value); }

void TRadioButton::Dispatch(TMessage& Message) {
  if (Message.Msg == CN_COMMAND) {
    if (HIWORD(Message.WParam) == BN_CLICKED) SetChecked(true);
    else if (HIWORD(Message.WParam) == BN_DOUBLECLICKED) DblClick();
    return;
  }
  TButtonControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// List and combo boxes

struct TKivListStore {
  struct TEntry {
    String S;
    LPARAM Data;
  };
  std::vector<TEntry> Items;
  int CurSel = -1;
};

namespace {

const TCustomListControl::TListMessages ListBoxMessages = {
    LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT,
    LB_GETTEXT,   LB_GETTEXTLEN,   LB_GETITEMDATA,  LB_SETITEMDATA,  LB_GETCURSEL,
    LB_SETCURSEL, LB_FINDSTRINGEXACT, static_cast<UINT>(LB_ERR)};
const TCustomListControl::TListMessages ComboBoxMessages = {
    CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT,
    CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETITEMDATA,  CB_SETITEMDATA,  CB_GETCURSEL,
    CB_SETCURSEL, CB_FINDSTRINGEXACT, static_cast<UINT>(CB_ERR)};

// Items of a list or combo box: every operation is a message through the control's Perform.
class TListStrings : public TStrings {
public:
  explicit TListStrings(TCustomListControl* AList) : FList(AList) {}

  int Add(const String& S) override {
    const LRESULT R = Send(M().AddString, 0, reinterpret_cast<LPARAM>(S.c_str()));
    if (R < 0) throw EOutOfResources("Unable to insert a line");
    return static_cast<int>(R);
  }
  void Clear() override { Send(M().ResetContent, 0, 0); }
  void Delete(int Index) override { Send(M().DeleteString, static_cast<WPARAM>(Index), 0); }
  void Insert(int Index, const String& S) override {
    if (Send(M().InsertString, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str())) < 0)
      throw EOutOfResources("Unable to insert a line");
  }

protected:
  String Get(int Index) const override {
    const LRESULT Len = Send(M().GetTextLen, static_cast<WPARAM>(Index), 0);
    if (Len < 0) Error(Index);
    std::vector<char> Buf(static_cast<size_t>(Len) + 1, '\0');
    const LRESULT Got = Send(M().GetText, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(Buf.data()));
    if (Got < 0) Error(Index);
    return String(Buf.data(), static_cast<size_t>(Got < Len ? Got : Len));
  }
  int GetCount() const override { return static_cast<int>(Send(M().GetCount, 0, 0)); }
  TObject* GetObject(int Index) const override {
    if (Index < 0 || Index >= GetCount()) Error(Index);
    return reinterpret_cast<TObject*>(Send(M().GetItemData, static_cast<WPARAM>(Index), 0));
  }
  void PutObject(int Index, TObject* AObject) override {
    if (Index < 0 || Index >= GetCount()) Error(Index);
    Send(M().SetItemData, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(AObject));
  }
  void Put(int Index, const String& S) override {
    TObject* Obj = GetObject(Index);
    const int Sel = FList->ItemIndex();
    Delete(Index);
    InsertObject(Index, S, Obj);
    if (Sel == Index) FList->SetItemIndex(Sel);
  }
  void SetUpdateState(bool Updating) override {
    Send(WM_SETREDRAW, Updating ? 0 : 1, 0);
    if (!Updating && FList->HandleAllocated()) FList->Invalidate();
  }

private:
  const TCustomListControl::TListMessages& M() const { return FList->Msgs(); }
  LRESULT Send(UINT Msg, WPARAM W, LPARAM L) const { return FList->Perform(Msg, W, L); }
  TCustomListControl* FList;
};

}  // namespace

KIV_BEGIN_ABSTRACT_CLASS(TCustomListControl, TWinControl)
KIV_END_CLASS

TCustomListControl::TCustomListControl(TComponent* AOwner) : TCustomListControl(AOwner, &ListBoxMessages) {}

TCustomListControl::TCustomListControl(TComponent* AOwner, const TListMessages* AMsgs)
    : TWinControl(AOwner), FMsgs(AMsgs), FItems(nullptr), FStore(new TKivListStore) {
  FItems = new TListStrings(this);
  FTabStop = true;
  SetOwnColor(clWindow);
}

TCustomListControl::~TCustomListControl() {
  TObject::Free(FItems);
  delete FStore;
}

int TCustomListControl::ItemIndex() { return static_cast<int>(Perform(FMsgs->GetCurSel, 0, 0)); }

void TCustomListControl::SetItemIndex(int Value) {
  if (ItemIndex() != Value) Perform(FMsgs->SetCurSel, static_cast<WPARAM>(Value), 0);
}

// The stored entries go to the new window through its class procedure: making (or making
// again) a window is not an edit of the list.
void TCustomListControl::CreateWnd() {
  TWinControl::CreateWnd();
  HWND H = Handle();
  for (size_t i = 0; i < FStore->Items.size(); ++i) {
    const TKivListStore::TEntry& E = FStore->Items[i];
    CallWindowProcA(FDefWndProc, H, FMsgs->AddString, 0, reinterpret_cast<LPARAM>(E.S.c_str()));
    if (E.Data) CallWindowProcA(FDefWndProc, H, FMsgs->SetItemData, i, E.Data);
  }
  if (FStore->CurSel >= 0) CallWindowProcA(FDefWndProc, H, FMsgs->SetCurSel, FStore->CurSel, 0);
  FStore->Items.clear();
  FStore->CurSel = -1;
}

void TCustomListControl::DestroyWnd() {
  if (HandleAllocated() && FDefWndProc && !ComponentState().Contains(csDestroying)) {
    HWND H = Handle();
    FStore->Items.clear();
    const LRESULT N = CallWindowProcA(FDefWndProc, H, FMsgs->GetCount, 0, 0);
    for (LRESULT i = 0; i < N; ++i) {
      const LRESULT Len = CallWindowProcA(FDefWndProc, H, FMsgs->GetTextLen, i, 0);
      std::vector<char> Buf(Len > 0 ? static_cast<size_t>(Len) + 1 : 1, '\0');
      if (Len > 0) CallWindowProcA(FDefWndProc, H, FMsgs->GetText, i, reinterpret_cast<LPARAM>(Buf.data()));
      FStore->Items.push_back({String(Buf.data()), CallWindowProcA(FDefWndProc, H, FMsgs->GetItemData, i, 0)});
    }
    FStore->CurSel = static_cast<int>(CallWindowProcA(FDefWndProc, H, FMsgs->GetCurSel, 0, 0));
  }
  TWinControl::DestroyWnd();
}

// Without a window the list answers its own messages from the stored entries.
void TCustomListControl::DefaultHandler(TMessage& Message) {
  if (HandleAllocated()) {
    TWinControl::DefaultHandler(Message);
    return;
  }
  std::vector<TKivListStore::TEntry>& Items = FStore->Items;
  const int Count = static_cast<int>(Items.size());
  const int Index = static_cast<int>(Message.WParam);
  const LRESULT Err = static_cast<LRESULT>(static_cast<int>(FMsgs->Err));
  const bool InRange = Index >= 0 && Index < Count;
  const UINT Msg = Message.Msg;
  if (Msg == FMsgs->AddString) {
    const char* S = reinterpret_cast<const char*>(Message.LParam);
    Items.push_back({S ? S : "", 0});
    Message.Result = Count;
  } else if (Msg == FMsgs->InsertString) {
    const char* S = reinterpret_cast<const char*>(Message.LParam);
    const int At = Index == -1 ? Count : Index;
    if (At < 0 || At > Count) {
      Message.Result = Err;
      return;
    }
    Items.insert(Items.begin() + At, {S ? S : "", 0});
    if (FStore->CurSel >= At) ++FStore->CurSel;
    Message.Result = At;
  } else if (Msg == FMsgs->DeleteString) {
    if (!InRange) {
      Message.Result = Err;
      return;
    }
    Items.erase(Items.begin() + Index);
    if (FStore->CurSel == Index)
      FStore->CurSel = -1;
    else if (FStore->CurSel > Index)
      --FStore->CurSel;
    Message.Result = Count - 1;
  } else if (Msg == FMsgs->ResetContent) {
    Items.clear();
    FStore->CurSel = -1;
    Message.Result = 0;
  } else if (Msg == FMsgs->GetCount) {
    Message.Result = Count;
  } else if (Msg == FMsgs->GetTextLen) {
    Message.Result = InRange ? static_cast<LRESULT>(Items[Index].S.size()) : Err;
  } else if (Msg == FMsgs->GetText) {
    if (!InRange || !Message.LParam) {
      Message.Result = Err;
      return;
    }
    const String& S = Items[Index].S;
    memcpy(reinterpret_cast<char*>(Message.LParam), S.c_str(), S.size() + 1);
    Message.Result = static_cast<LRESULT>(S.size());
  } else if (Msg == FMsgs->GetItemData) {
    Message.Result = InRange ? Items[Index].Data : Err;
  } else if (Msg == FMsgs->SetItemData) {
    if (InRange) Items[Index].Data = Message.LParam;
    Message.Result = InRange ? 0 : Err;
  } else if (Msg == FMsgs->GetCurSel) {
    Message.Result = FStore->CurSel;
  } else if (Msg == FMsgs->SetCurSel) {
    FStore->CurSel = InRange ? Index : -1;
    Message.Result = InRange ? Index : Err;
  } else if (Msg == FMsgs->FindStringExact) {
    const char* S = reinterpret_cast<const char*>(Message.LParam);
    Message.Result = Err;
    for (int k = 0; S && k < Count; ++k) {
      const int i = (Index + 1 + k) % (Count ? Count : 1);
      if (AnsiCompareText(Items[i].S, S) == 0) {
        Message.Result = i;
        break;
      }
    }
  } else if (Msg == WM_SETREDRAW) {
    Message.Result = 0;
  } else {
    TWinControl::DefaultHandler(Message);
  }
}

KIV_BEGIN_CLASS(TCustomListBox, TCustomListControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TListBox, TCustomListBox)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(BorderStyle, BorderStyle, SetBorderStyle)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Columns, Columns, SetColumns)
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(IntegralHeight, IntegralHeight, SetIntegralHeight)
  KIV_PROP(ItemHeight, ItemHeight, SetItemHeight)
  KIV_PROP(Items, Items, SetItems)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(Sorted, Sorted, SetSorted)
  KIV_PROP(Style, Style, SetStyle)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(TabWidth, TabWidth, SetTabWidth)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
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
  if (FSorted) Params.Style |= LBS_SORT;
  if (FBorderStyle == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::SetBorderStyle(TBorderStyle Value) { SetCreationValue(FBorderStyle, Value); }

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
}

KIV_BEGIN_CLASS(TCustomComboBox, TCustomListControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TComboBox, TCustomComboBox)
  KIV_PROP(Style, Style, SetStyle)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP(DropDownCount, DropDownCount, SetDropDownCount)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ItemHeight, ItemHeight, SetItemHeight)
  KIV_PROP(Items, Items, SetItems)
  KIV_PROP(MaxLength, MaxLength, SetMaxLength)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(Sorted, Sorted, SetSorted)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Text, Text, SetText)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnChange, OnChange, OnChange)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnDropDown, OnDropDown, OnDropDown)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
KIV_END_CLASS

TCustomComboBox::TCustomComboBox(TComponent* AOwner) : TCustomListControl(AOwner, &ComboBoxMessages) {
  FWidth = 145;
  FHeight = 21;
}

void TCustomComboBox::CreateParams(TCreateParams& Params) {
  TCustomListControl::CreateParams(Params);
  CreateSubClass(Params, "COMBOBOX");
  Params.Style |= WS_VSCROLL | WS_TABSTOP | CBS_AUTOHSCROLL | CBS_HASSTRINGS;
  switch (FStyle) {
    case csSimple: Params.Style |= CBS_SIMPLE; break;
    case csDropDownList:
    case csOwnerDrawFixed:
    case csOwnerDrawVariable: Params.Style |= CBS_DROPDOWNLIST; break;
    default: Params.Style |= CBS_DROPDOWN; break;
  }
  if (FSorted) Params.Style |= CBS_SORT;
  // The window's height includes the dropped-down list.
  if (FStyle != csSimple) Params.Height = FHeight + FItemHeight * (FDropDownCount > 0 ? FDropDownCount : 8) + 2;
}

void TCustomComboBox::CreateWnd() {
  TCustomListControl::CreateWnd();
  if (FMaxLength > 0) SendMessageA(Handle(), CB_LIMITTEXT, FMaxLength, 0);
}

void TCustomComboBox::SetStyle(TComboBoxStyle Value) { SetCreationValue(FStyle, Value); }

void TCustomComboBox::SetMaxLength(int Value) {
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
  if (Message.Msg == CN_COMMAND) {
    switch (HIWORD(Message.WParam)) {
      case CBN_SELCHANGE: {
        const int I = ItemIndex();
        if (FStyle != csDropDownList && I >= 0) SetText(Items()->Strings(I));
        Click();
        Change();
        break;
      }
      case CBN_EDITCHANGE: Change(); break;
      case CBN_DROPDOWN: DropDown(); break;
    }
    return;
  }
  // Reflected, or from the combo's own edit and list.
  if (AnswerCtlColor(this, Message) || AnswerCtlColor(this, Message, 0)) return;
  TCustomListControl::Dispatch(Message);
}

// ---------------------------------------------------------------------------------------------
// Group boxes

KIV_BEGIN_CLASS(TCustomGroupBox, TCustomControl)
KIV_END_CLASS

KIV_BEGIN_CLASS(TGroupBox, TCustomGroupBox)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
KIV_END_CLASS

TCustomGroupBox::TCustomGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
  FControlStyle.Include(csAcceptsControls).Include(csSetCaption).Include(csOpaque);
  FWidth = 185;
  FHeight = 105;
}

void TCustomGroupBox::AdjustClientRect(TRect& Rect) {
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font()->Handle());
  TEXTMETRICA TM;
  GetTextMetricsA(DC, &TM);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  Rect.Top += TM.tmHeight;
  Rect.Left += 2;
  Rect.Right -= 2;
  Rect.Bottom -= 2;
}

void TCustomGroupBox::Paint() {
  TCanvas* C = Canvas();
  C->SetFont(Font());
  C->Brush()->SetColor(Color());
  C->Brush()->SetStyle(bsSolid);
  C->FillRect(TRect(0, 0, Width(), Height()));
  HDC DC = C->Handle();
  const int H = C->TextHeight("0");
  RECT Frame{0, H / 2, Width(), Height()};
  DrawEdge(DC, &Frame, EDGE_ETCHED, BF_RECT);
  const String Text = Caption();
  if (!Text.empty()) {
    RECT R{8, 0, 0, H};
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DT_CALCRECT | DT_SINGLELINE);
    R.right += 2;
    SetBkColor(DC, ColorToRGB(Color()));
    SetTextColor(DC, ColorToRGB(Font()->Color()));
    SetBkMode(DC, OPAQUE);
    DrawTextA(DC, Text.c_str(), static_cast<int>(Text.size()), &R, DT_SINGLELINE | DT_CENTER);
  }
}

void TCustomGroupBox::Dispatch(TMessage& Message) {
  if (Message.Msg == CM_TEXTCHANGED || Message.Msg == CM_FONTCHANGED) {
    TCustomControl::Dispatch(Message);
    Invalidate();
    return;
  }
  TCustomControl::Dispatch(Message);
}
