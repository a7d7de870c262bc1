// Popup menus and their items.
#include "menus.h"

#include <algorithm>
#include <cstddef>
#include <map>
#include <vector>

namespace {

// Command numbers of the live items. Construct-on-first-use: items may be made from any
// unit's start-up.
std::map<UINT, TMenuItem*>& Commands() {
  // The map is never deleted, so items destroyed during program exit can still take themselves out
  // of it.
  static std::map<UINT, TMenuItem*>* M = new std::map<UINT, TMenuItem*>();
  return *M;
}

// Numbers run from 1 to 0x7FFF and then start again at 1. The loop passes over those still in the
// map: after 0x7FFF, with item 1 alive and 2 free, the result is 2.
UINT NextCommand() {
  static UINT Next = 0;
  auto& M = Commands();
  do {
    Next = Next >= 0x7FFF ? 1 : Next + 1;  // WM_COMMAND carries 16 bits; keep clear of 0
  } while (M.count(Next));
  return Next;
}

// The posted WM_COMMAND of a chosen entry runs the entry's Click.
void PopupListWndProc(TMessage& Message);

struct TPopupList {
  HWND Window = nullptr;
};

TPopupList& PopupList() {
  static TPopupList* L = new TPopupList();
  return *L;
}

void PopupListWndProc(TMessage& Message) {
  if (Message.Msg == WM_COMMAND && HIWORD(Message.WParam) == 0 && Message.LParam == 0) {
    if (TMenuItem* Item = TMenuItem::FindCommand(LOWORD(Message.WParam))) {
      try {
        Item->Click();
      } catch (...) {
        HandleCurrentException();
      }
    }
    Message.Result = 0;
    return;
  }
  // A submenu about to show is a click on its entry, whose handler may still set the entries'
  // checks, captions and states.
  if (Message.Msg == WM_INITMENUPOPUP && HIWORD(Message.LParam) == 0) {
    if (TMenuItem* Item = TMenuItem::FindMenu(reinterpret_cast<HMENU>(Message.WParam))) {
      try {
        Item->Click();
      } catch (...) {
        HandleCurrentException();
      }
    }
    Message.Result = 0;
    return;
  }
  Message.Result = DefWindowProcA(PopupList().Window, Message.Msg, Message.WParam, Message.LParam);
}

// MakeMethod binds a member function to an object; this stateless wrapper gives the free function
// such an object.
struct TPopupListThunk {
  void Handle(TMessage& Message) { PopupListWndProc(Message); }
};

// The reader finds these classes by name also where no published field declares them.
const bool Registered = [] {
  const TPersistentClass Classes[] = {TPopupMenu::StaticClass(), TMenuItem::StaticClass()};
  // The second argument is the last index, not the count: 1 registers both classes.
  RegisterClasses(Classes, 1);
  return true;
}();

}  // namespace

// Creates the window at the first call, and again if the old handle no longer names a window. The
// thunk is static because the window goes on calling it after this function returns.
HWND PopupListWindow() {
  TPopupList& L = PopupList();
  if (!L.Window || !IsWindow(L.Window)) {
    static TPopupListThunk Thunk;
    L.Window = AllocateHWnd(MakeMethod<&TPopupListThunk::Handle>(&Thunk));
  }
  return L.Window;
}

// ---------------------------------------------------------------------------------------------
// Menu items

KIV_BEGIN_CLASS(TMenuItem, TComponent)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP(Checked, Checked, SetChecked)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(GroupIndex, GroupIndex, SetGroupIndex)
  KIV_PROP(RadioItem, RadioItem, SetRadioItem)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnClick, OnClick, OnClick)
KIV_END_CLASS

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner), FCommand(NextCommand()) {
  // NextCommand only tests the map, so the number counts as taken from this line on.
  Commands()[FCommand] = this;
}

TMenuItem::~TMenuItem() {
  Commands().erase(FCommand);
  // Leaves the parent's list first, so that the parent keeps no pointer to a dead item.
  if (FParent) FParent->Remove(this);
  // Entries with an owner go with their owner; the others go with us.
  while (!FItems.empty()) {
    // The entry is unlinked before it is freed; otherwise its destructor would call Remove on the
    // list being emptied here.
    TMenuItem* I = FItems.back();
    FItems.pop_back();
    I->FParent = nullptr;
    if (!I->Owner()) TObject::Free(I);
  }
}

TMenuItem* TMenuItem::FindCommand(UINT Command) {
  auto& M = Commands();
  auto It = M.find(Command);
  return It == M.end() ? nullptr : It->second;
}

TMenuItem* TMenuItem::FindMenu(HMENU Menu) {
  if (!Menu) return nullptr;
  for (const auto& C : Commands())
    if (C.second->FMenu == Menu) return C.second;
  return nullptr;
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) TList::Error(Index);
  return FItems[static_cast<size_t>(Index)];
}

int TMenuItem::IndexOf(TMenuItem* Item) const {
  for (size_t i = 0; i < FItems.size(); ++i)
    if (FItems[i] == Item) return static_cast<int>(i);
  return -1;
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

// An item has at most one parent, so moving it takes a Remove first. Index may equal Count(),
// which appends. The checks come before any change, so a throw leaves both items as they were.
void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item == this) throw EInvalidOperation("Menu inserted twice");
  if (Index < 0 || Index > Count()) TList::Error(Index);
  if (Item->FParent) throw EInvalidOperation("Menu inserted twice");
  FItems.insert(FItems.begin() + Index, Item);
  Item->FParent = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
  const int I = IndexOf(Item);
  if (I < 0) return;
  FItems.erase(FItems.begin() + I);
  Item->FParent = nullptr;
}

// Only detaches the entry; unlike Clear, it does not free it.
void TMenuItem::Delete(int Index) { Remove(Items(Index)); }

// The loop ends because the destructor of each entry removes it from FItems. Entries with an owner
// are freed too.
void TMenuItem::Clear() {
  while (!FItems.empty()) TObject::Free(FItems.back());
}

void TMenuItem::SetCaption(const String& Value) {
  FCaption = Value;
  if (FParent && FParent->FMenu) {
    ModifyMenuA(FParent->FMenu, FCommand, MF_BYCOMMAND | MF_STRING, FCommand, Value.c_str());
    if (FRadioItem) ApplyType();
  }
}

// A change while the popup is shown goes to the shown menu at once.
void TMenuItem::SetChecked(bool Value) {
  FChecked = Value;
  if (FParent && FParent->FMenu)
    CheckMenuItem(FParent->FMenu, FCommand, MF_BYCOMMAND | (Value ? MF_CHECKED : MF_UNCHECKED));
  if (Value && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::SetRadioItem(bool Value) {
  if (Value == FRadioItem) return;
  FRadioItem = Value;
  ApplyType();
  if (FChecked && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::SetGroupIndex(int Value) {
  if (Value == FGroupIndex) return;
  FGroupIndex = Value;
  if (FChecked && FRadioItem) TurnSiblingsOff();
}

void TMenuItem::TurnSiblingsOff() {
  if (!FParent) return;
  for (TMenuItem* I : FParent->FItems)
    if (I != this && I->FRadioItem && I->FGroupIndex == FGroupIndex && I->FChecked) I->SetChecked(false);
}

namespace {

// The fields of the item information that every system knows (the oldest have no bitmap
// field and refuse a larger size).
constexpr UINT ItemInfoSize = offsetof(MENUITEMINFOA, hbmpItem);

void SetItemType(HMENU Menu, UINT Item, BOOL ByPosition, const String& Caption, bool Radio) {
  MENUITEMINFOA Info{};
  Info.cbSize = ItemInfoSize;
  Info.fMask = MIIM_TYPE;
  Info.fType = MFT_STRING | (Radio ? MFT_RADIOCHECK : 0);
  Info.dwTypeData = const_cast<char*>(Caption.c_str());
  SetMenuItemInfoA(Menu, Item, ByPosition, &Info);
}

}  // namespace

void TMenuItem::ApplyType() {
  if (FParent && FParent->FMenu && FCaption != "-")
    SetItemType(FParent->FMenu, FCommand, FALSE, FCaption, FRadioItem);
}

void TMenuItem::SetEnabled(bool Value) {
  FEnabled = Value;
  if (FParent && FParent->FMenu)
    EnableMenuItem(FParent->FMenu, FCommand, MF_BYCOMMAND | (Value ? MF_ENABLED : MF_GRAYED));
}

void TMenuItem::Click() {
  if (OnClick) OnClick(this);
}

void TMenuItem::AppendTo(HMENU Menu) {
  UINT Position = 0;
  for (TMenuItem* I : FItems) {
    if (!I->FVisible) continue;
    UINT Flags = (I->FChecked ? MF_CHECKED : MF_UNCHECKED) | (I->FEnabled ? MF_ENABLED : MF_GRAYED);
    if (I->FCaption == "-") {
      AppendMenuA(Menu, MF_SEPARATOR, 0, nullptr);
    } else if (!I->FItems.empty()) {
      HMENU Sub = CreatePopupMenu();
      I->FMenu = Sub;
      I->AppendTo(Sub);
      AppendMenuA(Menu, Flags | MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(Sub), I->FCaption.c_str());
    } else {
      AppendMenuA(Menu, Flags | MF_STRING, I->FCommand, I->FCaption.c_str());
    }
    if (I->FRadioItem && I->FCaption != "-") SetItemType(Menu, Position, TRUE, I->FCaption, true);
    ++Position;
  }
}

namespace {

// FMenu is private to TMenuItem and its friends, so the caller passes in the function that clears
// it.
void ForgetMenus(TMenuItem* Item, void (*Clear)(TMenuItem*)) {
  for (int i = 0; i < Item->Count(); ++i) ForgetMenus(Item->Items(i), Clear);
  Clear(Item);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Menus

KIV_BEGIN_ABSTRACT_CLASS(TMenu, TComponent)
KIV_END_CLASS

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), FItems(new TMenuItem(nullptr)) {}

// The root item was made without an owner, so it must be freed here.
TMenu::~TMenu() { TObject::Free(FItems); }

KIV_BEGIN_CLASS(TPopupMenu, TMenu)
  KIV_PROP(Alignment, Alignment, SetAlignment)
  KIV_PROP(AutoPopup, AutoPopup, SetAutoPopup)
  KIV_PROP(OnPopup, OnPopup, OnPopup)
KIV_END_CLASS

namespace {

// A Popup under way. The destructor of its menu marks it freed, and Popup then lets it be.
struct TShowing {
  TPopupMenu* Menu;
  bool Tracking = false;  // inside TrackPopupMenu
  bool Freed = false;
};

std::vector<TShowing*>& Showings() {
  static std::vector<TShowing*>* V = new std::vector<TShowing*>();
  return *V;
}

struct TShowingScope {
  TShowing S;
  explicit TShowingScope(TPopupMenu* Menu) : S{Menu} { Showings().push_back(&S); }
  ~TShowingScope() {
    std::vector<TShowing*>& V = Showings();
    V.erase(std::find(V.begin(), V.end(), &S));
  }
};

}  // namespace

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}

TPopupMenu::~TPopupMenu() {
  bool Shown = false, Tracking = false;
  for (TShowing* S : Showings()) {
    if (S->Menu != this) continue;
    S->Freed = Shown = true;
    Tracking = Tracking || S->Tracking;
  }
  if (!Shown) return;
  // Items owned elsewhere outlive the menu: they must not reach its menu handles.
  ForgetMenus(Items(), [](TMenuItem* I) { I->FMenu = nullptr; });
  // The popup list owns the menu: its default answer to WM_CANCELMODE ends the menu's loop
  // (where EndMenu is not to be had, on the oldest systems).
  if (Tracking) SendMessageA(PopupListWindow(), WM_CANCELMODE, 0, 0);
}

void TPopupMenu::SetPopupComponent(TComponent* Value) {
  FPopupComponent = Value;
  if (Value) Value->FreeNotification(this);
}

void TPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent && AComponent == FPopupComponent)
    FPopupComponent = nullptr;
}

void TPopupMenu::Popup(int X, int Y) {
  TShowingScope Scope(this);
  TShowing& Showing = Scope.S;
  if (OnPopup) OnPopup(this);
  if (Showing.Freed) return;
  HWND Owner = PopupListWindow();
  HMENU Menu = CreatePopupMenu();
  if (!Menu) return;
  TMenuItem* Root = Items();
  Root->FMenu = Menu;
  Root->AppendTo(Menu);
  UINT Flags = TPM_RIGHTBUTTON;
  Flags |= FAlignment == paRight ? TPM_RIGHTALIGN : FAlignment == paCenter ? TPM_CENTERALIGN : TPM_LEFTALIGN;
  // The owner is the hidden popup list, which is never activated: the form under the menu
  // stays the active window.
  Showing.Tracking = true;
  TrackPopupMenu(Menu, Flags, X, Y, 0, Owner, nullptr);
  if (!Showing.Freed) ForgetMenus(Root, [](TMenuItem* I) { I->FMenu = nullptr; });
  DestroyMenu(Menu);
}
