// Menus: popup menus and their items.
#pragma once

#include "controls.h"

// A menu entry. Items added to another item (Add, Insert) are its entries; freeing an item
// takes it out of its parent. Each item has a command number of its own, by which the chosen
// entry of a popup finds its way back to Click (OnClick with the item as Sender).
class TMenuItem : public TComponent {
  KIV_CLASS(TMenuItem)
public:
  explicit TMenuItem(TComponent* AOwner);
  ~TMenuItem() override;

  const String& Caption() const { return FCaption; }
  void SetCaption(const String& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value) { FVisible = Value; }
  // A radio item shows a round check mark; checking one unchecks the other radio items of its
  // GroupIndex under the same parent item.
  bool RadioItem() const { return FRadioItem; }
  void SetRadioItem(bool Value);
  int GroupIndex() const { return FGroupIndex; }
  void SetGroupIndex(int Value);
  UINT Command() const { return FCommand; }

  int Count() const { return static_cast<int>(FItems.size()); }
  TMenuItem* Items(int Index) const;  // EListError on a bad index
  TMenuItem* Parent() const { return FParent; }
  void Add(TMenuItem* Item);
  void Insert(int Index, TMenuItem* Item);  // EListError on a bad index
  void Remove(TMenuItem* Item);
  void Delete(int Index);
  int IndexOf(TMenuItem* Item) const;
  void Clear();  // frees the entries

  virtual void Click();

  // The item with this command number, or null (an item freed meanwhile).
  static TMenuItem* FindCommand(UINT Command);
  // The item whose entries Menu shows while its popup is shown, or null.
  static TMenuItem* FindMenu(HMENU Menu);

  TNotifyEvent OnClick;

private:
  friend class TMenu;
  friend class TPopupMenu;
  void AppendTo(HMENU Menu);
  void TurnSiblingsOff();
  void ApplyType();  // the round or square mark to the shown menu
  String FCaption;
  bool FChecked = false, FEnabled = true, FVisible = true, FRadioItem = false;
  int FGroupIndex = 0;
  UINT FCommand;
  TMenuItem* FParent = nullptr;
  std::vector<TMenuItem*> FItems;
  HMENU FMenu = nullptr;  // the popup being shown, while it is shown
};

class TMenu : public TComponent {
  KIV_CLASS(TMenu)
public:
  explicit TMenu(TComponent* AOwner);
  ~TMenu() override;
  TMenuItem* Items() const { return FItems; }

private:
  TMenuItem* FItems;
};

KIV_ENUM(TPopupAlignment, paLeft, paRight, paCenter)

// Popup(X, Y) (screen coordinates) shows the menu with TrackPopupMenu, owned by a hidden
// window of the layer; the chosen command arrives there posted, and runs the item's Click
// when the message loop (ProcessMessages, for instance) delivers it. A menu freed while it
// shows (by a handler run inside its loop, or with its owner) closes, and Popup returns
// without touching it. PopupComponent forgets a component that is freed.
class TPopupMenu : public TMenu {
  KIV_CLASS(TPopupMenu)
public:
  explicit TPopupMenu(TComponent* AOwner);
  ~TPopupMenu() override;
  virtual void Popup(int X, int Y);
  TPopupAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TPopupAlignment Value) { FAlignment = Value; }
  bool AutoPopup() const { return FAutoPopup; }
  void SetAutoPopup(bool Value) { FAutoPopup = Value; }
  TComponent* PopupComponent() const { return FPopupComponent; }
  void SetPopupComponent(TComponent* Value);

  TNotifyEvent OnPopup;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  TPopupAlignment FAlignment = paLeft;
  bool FAutoPopup = true;
  TComponent* FPopupComponent = nullptr;
};

// The hidden window that owns every popup and receives the chosen commands.
HWND PopupListWindow();
