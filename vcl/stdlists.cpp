// What the list and combo boxes share: window-backed Items, the entries kept while there is
// no window, owner drawing.
#include "stdctrls.h"

#include <vector>

#include "stdctrls_internal.h"

using namespace LayerDetail;

// List and combo boxes

struct TKivListStore {
  // One entry held while there is no window. Data is the window's item data, that is, the bits of
  // the object pointer that TListStrings stores through SetItemData; 0 means no object.
  struct TEntry {
    String S;
    LPARAM Data;
  };
  std::vector<TEntry> Items;
  // Index into Items, or -1 for no selection. DefaultHandler shifts it on inserts and deletes so
  // that it stays on the same entry.
  int CurSel = -1;
};

const TCustomListControl::TListMessages LayerDetail::ListBoxMessages = {
    LB_ADDSTRING, LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT, LB_GETCOUNT,
    LB_GETTEXT,   LB_GETTEXTLEN,   LB_GETITEMDATA,  LB_SETITEMDATA,  LB_GETCURSEL,
    LB_SETCURSEL, LB_FINDSTRINGEXACT, static_cast<UINT>(LB_ERR)};
const TCustomListControl::TListMessages LayerDetail::ComboBoxMessages = {
    CB_ADDSTRING, CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT, CB_GETCOUNT,
    CB_GETLBTEXT, CB_GETLBTEXTLEN, CB_GETITEMDATA,  CB_SETITEMDATA,  CB_GETCURSEL,
    CB_SETCURSEL, CB_FINDSTRINGEXACT, static_cast<UINT>(CB_ERR)};

namespace {

// Items of a list or combo box: every operation is a message through the control's Perform.
class TListStrings : public TStrings {
public:
  // AList is kept but not owned; the list control creates this object and frees it in its
  // destructor.
  explicit TListStrings(TCustomListControl* AList) : FList(AList) {}

  // Returns the position the entry really got, which in a sorted window need not be the last. The
  // system reports failure as -1 (error) or -2 (no space), so the test is for any negative answer.
  int Add(const String& S) override {
    const LRESULT R = Send(M().AddString, 0, reinterpret_cast<LPARAM>(S.c_str()));
    if (R < 0) throw EOutOfResources("Unable to insert a line");
    return static_cast<int>(R);
  }
  void Clear() override { Send(M().ResetContent, 0, 0); }
  void Delete(int Index) override { Send(M().DeleteString, static_cast<WPARAM>(Index), 0); }
  // The insert message puts the text exactly at Index even when the window has the sort style; Add
  // is the call that lets the window choose the place.
  void Insert(int Index, const String& S) override {
    if (Send(M().InsertString, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(S.c_str())) < 0)
      throw EOutOfResources("Unable to insert a line");
  }

protected:
  // Asks for the length first, then for the text, since the get-text message takes no buffer size.
  // The buffer needs one more byte for the terminating zero.
  String Get(int Index) const override {
    const LRESULT Len = Send(M().GetTextLen, static_cast<WPARAM>(Index), 0);
    if (Len < 0) Error(Index);
    std::vector<char> Buf(static_cast<size_t>(Len) + 1, '\0');
    const LRESULT Got = Send(M().GetText, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(Buf.data()));
    if (Got < 0) Error(Index);
    // The system may report a length greater than the text really has, so the smaller count wins:
    // a length of 10 with 7 characters copied gives a string of 7.
    return String(Buf.data(), static_cast<size_t>(Got < Len ? Got : Len));
  }
  int GetCount() const override { return static_cast<int>(Send(M().GetCount, 0, 0)); }
  TObject* GetObject(int Index) const override {
    // The range is checked beforehand because the answer can't show an error: item data of -1
    // looks the same as the error value.
    if (Index < 0 || Index >= GetCount()) Error(Index);
    return reinterpret_cast<TObject*>(Send(M().GetItemData, static_cast<WPARAM>(Index), 0));
  }
  void PutObject(int Index, TObject* AObject) override {
    if (Index < 0 || Index >= GetCount()) Error(Index);
    Send(M().SetItemData, static_cast<WPARAM>(Index), reinterpret_cast<LPARAM>(AObject));
  }
  // There is no message to replace a text, so the entry is deleted and inserted again. The object
  // and the selection must be read first, as the delete loses both. A selection on another entry
  // needs no help: with 3 selected, replacing entry 1 moves it to 2 and back to 3.
  void Put(int Index, const String& S) override {
    TObject* Obj = GetObject(Index);
    const int Sel = FList->ItemIndex();
    Delete(Index);
    InsertObject(Index, S, Obj);
    if (Sel == Index) FList->SetItemIndex(Sel);
  }
  void SetUpdateState(bool Updating) override {
    // The flag is inverted: WM_SETREDRAW takes 0 to stop drawing when an update begins and 1 to
    // resume when it ends.
    Send(WM_SETREDRAW, Updating ? 0 : 1, 0);
    // Changes made while drawing was off have not been shown, so the whole control is repainted
    // once at the end. Without a window there is nothing to repaint.
    if (!Updating && FList->HandleAllocated()) FList->Invalidate();
  }

private:
  const TCustomListControl::TListMessages& M() const { return FList->Msgs(); }
  // Perform rather than SendMessage, so that the call also works with no window: the message then
  // ends in DefaultHandler, which answers it from the stored entries.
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
  FCanvas = new TControlCanvas(this);
  FTabStop = true;
  // The window class takes the mouse itself; the clicks come from its notifications.
  FControlStyle.Exclude(csCaptureMouse).Exclude(csClickEvents);
  SetOwnColor(clWindow);
}

TCustomListControl::~TCustomListControl() {
  TObject::Free(FItems);
  TObject::Free(FCanvas);
  delete FStore;
}

void TCustomListControl::SetItemHeight(int Value) {
  // Zero, negative and unchanged heights are ignored, so FItemHeight stays positive and the window
  // is not repainted for nothing.
  if (Value <= 0 || Value == FItemHeight) return;
  FItemHeight = Value;
  ApplyItemHeight();
}

// The system measures a fixed-height list once, while its window is made, before the window
// has the number by which its parent finds it; so the height is set on the window instead.
void TCustomListControl::ApplyItemHeight() {
  // With no window the height just stays in FItemHeight, and CreateWnd calls this again once there
  // is one.
  if (!HandleAllocated() || !IsOwnerDraw() || !FDefWndProc) return;
  const bool Combo = FMsgs == &ComboBoxMessages;
  const UINT Msg = Combo ? CB_SETITEMHEIGHT : LB_SETITEMHEIGHT;
  // With variable heights each item's height comes from CNMeasureItem instead, so no common one is
  // set.
  if (!IsVariableHeight()) CallWindowProcA(FDefWndProc, Handle(), Msg, 0, FItemHeight);
  // For a combo box, index -1 stands for the selection field, the part seen while the list is
  // closed. It is set for the variable style too.
  if (Combo) CallWindowProcA(FDefWndProc, Handle(), Msg, static_cast<WPARAM>(-1), FItemHeight);
  Invalidate();
}

void TCustomListControl::Dispatch(TMessage& Message) {
  switch (Message.Msg) {
    case CN_DRAWITEM:
      CNDrawItem(Message);
      return;
    case CN_MEASUREITEM:
      CNMeasureItem(Message);
      return;
    default:
      TWinControl::Dispatch(Message);
  }
}

// Answers with the height for one item. FItemHeight is the starting value, and OnMeasureItem is
// asked only in the variable style. A result of zero or less becomes 1, so a handler that sets
// Height to 0 still gives a one-pixel item.
void TCustomListControl::CNMeasureItem(TMessage& Message) {
  MEASUREITEMSTRUCT* M = reinterpret_cast<MEASUREITEMSTRUCT*>(Message.LParam);
  if (!M) return;
  int Height = FItemHeight;
  if (IsVariableHeight()) MeasureItem(static_cast<int>(M->itemID), Height);
  M->itemHeight = static_cast<UINT>(Height > 0 ? Height : 1);
  Message.Result = 1;
}

void TCustomListControl::CNDrawItem(TMessage& Message) {
  const DRAWITEMSTRUCT* D = reinterpret_cast<const DRAWITEMSTRUCT*>(Message.LParam);
  if (!D) return;
  // The low word maps bit by bit to the set: 0x0011 has bits 0 and 4, so it gives odSelected and
  // odFocused.
  const TOwnerDrawState State = TOwnerDrawState::FromInt(LOWORD(D->itemState));
  // The system sends an itemID of all one bits when there is no item, as for a focused empty list.
  // The cast turns it into -1, and then just the background and the focus frame are drawn.
  const int Index = static_cast<int>(D->itemID);
  const TRect R(D->rcItem);
  {
    // The inner block bounds the life of Bound, so the canvas is tied to this DC just while the
    // item is drawn.
    TControlCanvas::TBinding Bound(FCanvas, D->hDC);
    // The control's own font and brush go on first, for each item anew; the highlight colours must
    // come after them or they would be replaced.
    FCanvas->SetFont(FFont);
    FCanvas->SetBrush(FBrush);
    if (Index >= 0 && State.Contains(odSelected)) {
      FCanvas->Brush()->SetColor(clHighlight);
      FCanvas->Font()->SetColor(clHighlightText);
    }
    if (Index >= 0)
      DrawItem(Index, R, State);
    else
      FCanvas->FillRect(R);
    // Drawn last, since the fill of the item's background would otherwise cover the frame.
    if (State.Contains(odFocused) && !State.Contains(odNoFocusRect))
      DrawFocusRect(D->hDC, &D->rcItem);
  }
  Message.Result = 1;
}

// A handler takes over the whole painting, background included: nothing is filled before it is
// called. The default path fills the rectangle and writes the text 2 pixels in from the left.
void TCustomListControl::DrawItem(int Index, const TRect& Rect, TOwnerDrawState State) {
  if (OnDrawItem) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  FCanvas->FillRect(Rect);
  if (Index < FItems->Count()) FCanvas->TextOut(Rect.Left + 2, Rect.Top, FItems->Strings(Index));
}

// Height arrives holding FItemHeight and keeps it when there is no handler.
void TCustomListControl::MeasureItem(int Index, int& Height) {
  if (OnMeasureItem) OnMeasureItem(this, Index, Height);
}

// Gives -1 when nothing is selected, with or without a window.
int TCustomListControl::ItemIndex() { return static_cast<int>(Perform(FMsgs->GetCurSel, 0, 0)); }

// Value -1 clears the selection. An unchanged value sends nothing.
void TCustomListControl::SetItemIndex(int Value) {
  if (ItemIndex() != Value) Perform(FMsgs->SetCurSel, static_cast<WPARAM>(Value), 0);
}

// The stored entries go to the new window through its class procedure: making (or making
// again) a window is not an edit of the list.
void TCustomListControl::CreateWnd() {
  // The base call comes first: it makes the window, and the steps below need its handle and class
  // procedure.
  TWinControl::CreateWnd();
  ApplyItemHeight();
  HWND H = Handle();
  // A sorted window places each entry where it belongs: its data goes to the position the
  // window gives it, and the selection is found again by entry once all are in.
  for (size_t i = 0; i < FStore->Items.size(); ++i) {
    const TKivListStore::TEntry& E = FStore->Items[i];
    // The answer is the place at that moment, and later entries may push it on. In a sorted window
    // "pear" is put at 0, then "apple" also at 0, leaving "pear" at 1. The data must therefore be
    // set at once, before the next entry goes in.
    const LRESULT At = CallWindowProcA(FDefWndProc, H, FMsgs->AddString, 0,
                                       reinterpret_cast<LPARAM>(E.S.c_str()));
    // New entries start with data 0, so zero needs no message; a negative position means the entry
    // was not added.
    if (E.Data && At >= 0) CallWindowProcA(FDefWndProc, H, FMsgs->SetItemData, At, E.Data);
  }
  const int Sel = FStore->CurSel;
  // Leaves out -1, so with no stored selection the new window has none either.
  if (Sel >= 0 && Sel < static_cast<int>(FStore->Items.size())) {
    const TKivListStore::TEntry& E = FStore->Items[Sel];
    const LRESULT N = CallWindowProcA(FDefWndProc, H, FMsgs->GetCount, 0, 0);
    // The stored index is the fallback when no entry matches.
    LRESULT Found = Sel;
    for (LRESULT k = 0; k < N; ++k) {
      const LRESULT Len = CallWindowProcA(FDefWndProc, H, FMsgs->GetTextLen, k, 0);
      // At least one zero byte, so an empty text or a failed length query is compared as an empty
      // string.
      std::vector<char> Buf(Len > 0 ? static_cast<size_t>(Len) + 1 : 1, '\0');
      if (Len > 0) CallWindowProcA(FDefWndProc, H, FMsgs->GetText, k, reinterpret_cast<LPARAM>(Buf.data()));
      // The data is compared as well as the text, to tell apart entries with equal texts but
      // different objects. With "pear" (selected, index 0) and "apple" stored, a sorted window has
      // "pear" at 1, and 1 is selected.
      if (E.S == Buf.data() && CallWindowProcA(FDefWndProc, H, FMsgs->GetItemData, k, 0) == E.Data) {
        Found = k;
        break;
      }
    }
    CallWindowProcA(FDefWndProc, H, FMsgs->SetCurSel, static_cast<WPARAM>(Found), 0);
  }
  // From here on the window holds the entries. The store is emptied so that they are not kept
  // twice.
  FStore->Items.clear();
  FStore->CurSel = -1;
}

void TCustomListControl::DestroyWnd() {
  // The entries are saved for a window that may be made again, which is not the case when the
  // control itself is being destroyed. This must come before the base call, after which the window
  // can no longer be asked.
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
    // The window's answer for no selection is -1, which is also the store's own value for it.
    FStore->CurSel = static_cast<int>(CallWindowProcA(FDefWndProc, H, FMsgs->GetCurSel, 0, 0));
  }
  TWinControl::DestroyWnd();
}

// Without a window the list answers its own messages from the stored entries.
void TCustomListControl::DefaultHandler(TMessage& Message) {
  // While there is a window, it holds the entries and the store plays no part.
  if (HandleAllocated()) {
    TWinControl::DefaultHandler(Message);
    return;
  }
  std::vector<TKivListStore::TEntry>& Items = FStore->Items;
  const int Count = static_cast<int>(Items.size());
  // The cast to int brings back -1 from callers that pass it as a WPARAM.
  const int Index = static_cast<int>(Message.WParam);
  // The int step keeps the sign: 0xFFFFFFFF becomes -1 and then an LRESULT of -1. Widened directly
  // from UINT to 64 bits it would be 4294967295, and the callers' tests for a negative answer
  // would miss it.
  const LRESULT Err = static_cast<LRESULT>(static_cast<int>(FMsgs->Err));
  const bool InRange = Index >= 0 && Index < Count;
  const UINT Msg = Message.Msg;
  if (Msg == FMsgs->AddString) {
    const char* S = reinterpret_cast<const char*>(Message.LParam);
    Items.push_back({S ? S : "", 0});
    // Count was taken before the push, so it is the index of the new entry. Sorting is left to the
    // window: entries are stored in the order they were added.
    Message.Result = Count;
  } else if (Msg == FMsgs->InsertString) {
    const char* S = reinterpret_cast<const char*>(Message.LParam);
    // Index -1 appends, as with the system's insert messages; an index equal to Count is valid too
    // and does the same.
    const int At = Index == -1 ? Count : Index;
    if (At < 0 || At > Count) {
      Message.Result = Err;
      return;
    }
    Items.insert(Items.begin() + At, {S ? S : "", 0});
    // An entry put at or before the selected one pushes it down: with 2 selected, an insert at 1
    // makes it 3.
    if (FStore->CurSel >= At) ++FStore->CurSel;
    Message.Result = At;
  } else if (Msg == FMsgs->DeleteString) {
    if (!InRange) {
      Message.Result = Err;
      return;
    }
    Items.erase(Items.begin() + Index);
    // Deleting the selected entry leaves no selection; deleting an earlier one moves it up, so
    // with 3 selected, deleting 1 makes it 2.
    if (FStore->CurSel == Index)
      FStore->CurSel = -1;
    else if (FStore->CurSel > Index)
      --FStore->CurSel;
    // The answer is the number of entries left, as the system's delete message gives it.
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
    // Copies the terminating zero too, so the caller's buffer must have room for the length plus
    // one, as TListStrings::Get provides.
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
    // An index out of range clears the selection and answers with the error value. So -1 is the
    // way to deselect, although its answer is an error.
    FStore->CurSel = InRange ? Index : -1;
    Message.Result = InRange ? Index : Err;
  } else if (Msg == FMsgs->FindStringExact) {
    const char* S = reinterpret_cast<const char*>(Message.LParam);
    Message.Result = Err;
    for (int k = 0; S && k < Count; ++k) {
      // The search starts after Index and wraps round to end with Index itself: with 3 entries and
      // Index 1 the order is 2, 0, 1, and with Index -1 it is 0, 1, 2. The comparison ignores
      // case.
      const int i = (Index + 1 + k) % (Count ? Count : 1);
      if (AnsiCompareText(Items[i].S, S) == 0) {
        Message.Result = i;
        break;
      }
    }
  } else if (Msg == WM_SETREDRAW) {
    // There is no drawing to hold back without a window, so BeginUpdate and EndUpdate are simply
    // accepted.
    Message.Result = 0;
  } else {
    TWinControl::DefaultHandler(Message);
  }
}
