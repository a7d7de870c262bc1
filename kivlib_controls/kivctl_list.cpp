// Notifying list and combo boxes, their value-bound viewers, the list controllers and the
// units controllers.
#include "kivctl_viewer.h"

#include <cstdint>

namespace {

// Keeps list boxes and drop-down combo boxes in step with a bound value, in both directions.
// Window messages that alter the entries or the selection become ContentsChanged and
// SelectionChanged calls, which raise events and pass the change towards the attached controller.
// The other way round, a controller's VNotify reaches the viewer's ValueChanged, which asks the
// controller for captions and the selected index and updates the box. FUpdating marks such an
// update, so the messages it causes can be told from outside changes. Controllers change their own
// link pointer before calling the linked object, so a call back finds the new state. The units
// controllers link to a magnitude controller in the same manner.
bool IsListBoxContentMessage(UINT msg) {
  switch (msg) {
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
    case LB_DELETESTRING:
    case LB_RESETCONTENT:
    case LB_DIR:
    case LB_ADDFILE:
      return true;
  }
  return false;
}

// Item data messages such as CB_SETITEMDATA are not listed, so attaching an object to an existing
// entry does not count as a change of contents.
bool IsComboBoxContentMessage(UINT msg) {
  switch (msg) {
    case CB_ADDSTRING:
    case CB_DELETESTRING:
    case CB_DIR:
    case CB_INSERTSTRING:
    case CB_RESETCONTENT:
      return true;
  }
  return false;
}

constexpr WORD kSelChange = 1;  // LBN_SELCHANGE and CBN_SELCHANGE

// A combo box may sort its entries: each entry carries the index the controller gave it.
TObject* IndexObject(int i) { return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(i)); }

// The entry that carries the controller's index i; -1 for none.
int EntryOfIndex(TStrings* items, int i) {
  // Without this test a controller index of -1 (nothing selected) would be searched for among the
  // stored numbers.
  if (i < 0) return -1;
  // A search is needed because the position in a sorted box differs from the controller's index.
  // If "b" was added with 0 and "a" with 1, the sorted box holds "a", "b", and controller index 0
  // is found at entry 1.
  for (int e = 0; e < items->Count(); ++e)
    if (reinterpret_cast<std::intptr_t>(items->Objects(e)) == i) return e;
  return -1;
}

// The controller's index of entry e; -1 for none.
int IndexOfEntry(TStrings* items, int e) {
  if (e < 0 || e >= items->Count()) return -1;
  // The reverse of EntryOfIndex: in the same sorted box, entry 0 is "a" and gives controller index
  // 1.
  return static_cast<int>(reinterpret_cast<std::intptr_t>(items->Objects(e)));
}

// The colour number itself is stored in the pointer, so a string list can carry it beside the
// name. The result points at no object and must not be dereferenced or freed; ObjectColor turns it
// back into the number.
TObject* ColorObject(TColor c) {
  return reinterpret_cast<TObject*>(static_cast<std::intptr_t>(c));
}
TColor ObjectColor(TObject* o) {
  return static_cast<TColor>(reinterpret_cast<std::intptr_t>(o));
}

}  // namespace

// =============================================================================================
// Notifying controls

// The message handling of a notifying list of class Class on Base: a selection change is
// reported, and so is each change of the entries (IsContent tells the messages that change
// them), held back while redrawing is off and reported once it is on again.
#define KIVCTL_NOTIFYING_LIST(Class, Base, IsContent)                                  \
  void Class::WndProc(TMessage& Message) {                                             \
    if (Message.Msg == CN_COMMAND && HIWORD(Message.WParam) == kSelChange) {           \
      SelectionChanged();                                                              \
    } else if (Message.Msg == WM_SETREDRAW) {                                          \
      FRedrawSuspended = Message.WParam == 0;                                          \
      if (!FRedrawSuspended && FChangePending) ContentsChanged();                      \
    } else if (IsContent(Message.Msg)) {                                               \
      Base::WndProc(Message);                                                          \
      FChangePending = true;                                                           \
      if (!FRedrawSuspended) ContentsChanged();                                        \
      return;                                                                          \
    }                                                                                  \
    Base::WndProc(Message);                                                            \
  }                                                                                    \
  void Class::ContentsChanged() {                                                      \
    FChangePending = false;                                                            \
    if (OnContentsChange) OnContentsChange(this);                                      \
  }                                                                                    \
  void Class::SelectionChanged() {                                                     \
    if (OnSelectionChange) OnSelectionChange(this);                                    \
  }

KIV_BEGIN_CLASS(TNotifyListBox, TCustomListBox)
KIV_END_CLASS

TNotifyListBox::TNotifyListBox(TComponent* AOwner) : TCustomListBox(AOwner) {}

KIVCTL_NOTIFYING_LIST(TNotifyListBox, TCustomListBox, IsListBoxContentMessage)

KIV_BEGIN_CLASS(TNotifyComboBox, TCustomComboBox)
KIV_END_CLASS

TNotifyComboBox::TNotifyComboBox(TComponent* AOwner) : TCustomComboBox(AOwner) {
  // In this style the user can only pick an existing entry and cannot type free text, so a
  // selection can be expressed as an index.
  SetStyle(csDropDownList);
}

KIVCTL_NOTIFYING_LIST(TNotifyComboBox, TCustomComboBox, IsComboBoxContentMessage)

// =============================================================================================
// Viewers

KIV_BEGIN_CLASS(TKivListBox, TNotifyListBox)
  KIV_PROP(Controller, Controller, SetController)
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

TKivListBox::TKivListBox(TComponent* AOwner) : TNotifyListBox(AOwner) {}

// The two notifications match the two steps of ValueChanged: vnRange refills the entries and
// vnChange moves the selection.
void TKivListBox::SetController(TKivListBoxController* controller) {
  kivctl::ViewerSetController(this, FController, controller,
                              TValueNotifications{vnRange, vnChange});
}

// Pulls the controller's state into the box. It does nothing without a controller or while an
// update is already running; the latter also stops a controller that notifies its view from inside
// GetItemIndex, as TKivListBoxTwoUnitsController can.
void TKivListBox::ValueChanged(TValueNotifications ns) {
  if (FUpdating || !FController) return;
  FUpdating = true;
  // The entries come before the selection: clearing the list drops the selection, and the index
  // only has meaning against the refilled list.
  if (ns.Contains(vnRange)) {
    Items()->Clear();
    const int n = FController->GetNumRanges();
    for (int i = 0; i < n; ++i) Items()->Add(FController->GetRangeString(i));
  }
  // A controller answers -1 when it has nothing to select, which leaves the box without a
  // selection.
  if (ns.Contains(vnChange)) SetItemIndex(FController->GetItemIndex());
  FUpdating = false;
}

// The base call clears the pending flag and raises the event before the controller hears of the
// change. FUpdating is passed along because the Clear and Add calls in ValueChanged lead here as
// well.
void TKivListBox::ContentsChanged() {
  TNotifyListBox::ContentsChanged();
  kivctl::HandToController(this, FController, FUpdating,
                           [&] { FController->SetContents(Items()); });
}

// A list box entry stands at the controller's own index, so ItemIndex needs no translation here,
// unlike in TKivComboBox.
void TKivListBox::SelectionChanged() {
  TNotifyListBox::SelectionChanged();
  kivctl::HandToController(this, FController, FUpdating,
                           [&] { FController->SetItemIndex(ItemIndex()); });
}

KIVCTL_VIEWER_LINKS(TKivListBox, TNotifyListBox, TKivListBoxController, Items()->Clear())

KIV_BEGIN_CLASS(TKivComboBox, TNotifyComboBox)
  KIV_PROP(Controller, Controller, SetController)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DropDownCount, DropDownCount, SetDropDownCount)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ImeMode, ImeMode, SetImeMode)
  KIV_PROP(ImeName, ImeName, SetImeName)
  KIV_PROP(ItemHeight, ItemHeight, SetItemHeight)
  KIV_PROP(Items, Items, SetItems)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(Sorted, Sorted, SetSorted)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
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

TKivComboBox::TKivComboBox(TComponent* AOwner) : TNotifyComboBox(AOwner) {}

void TKivComboBox::SetController(TKivListBoxController* controller) {
  kivctl::ViewerSetController(this, FController, controller,
                              TValueNotifications{vnRange, vnChange});
}

// Works like TKivListBox::ValueChanged, except that each entry also carries its controller index,
// because Sorted may move it away from the place where it was added.
void TKivComboBox::ValueChanged(TValueNotifications ns) {
  if (FUpdating || !FController) return;
  FUpdating = true;
  if (ns.Contains(vnRange)) {
    Items()->Clear();
    SetText("");
    const int n = FController->GetNumRanges();
    for (int i = 0; i < n; ++i) Items()->AddObject(FController->GetRangeString(i), IndexObject(i));
  }
  // The controller's index is translated into the entry's present position; an index that no entry
  // carries becomes -1 and clears the selection.
  if (ns.Contains(vnChange)) SetItemIndex(EntryOfIndex(Items(), FController->GetItemIndex()));
  FUpdating = false;
}

void TKivComboBox::ContentsChanged() {
  TNotifyComboBox::ContentsChanged();
  kivctl::HandToController(this, FController, FUpdating,
                           [&] { FController->SetContents(Items()); });
}

void TKivComboBox::SelectionChanged() {
  TNotifyComboBox::SelectionChanged();
  // The reverse translation: the controller must receive the index it gave the entry, not the
  // entry's place in a possibly sorted list.
  kivctl::HandToController(this, FController, FUpdating,
                           [&] { FController->SetItemIndex(IndexOfEntry(Items(), ItemIndex())); });
}

// Both statements form a single macro argument, since a semicolon does not separate arguments; a
// comma outside parentheses would.
KIVCTL_VIEWER_LINKS(TKivComboBox, TNotifyComboBox, TKivListBoxController,
                    SetText(""); Items()->Clear())

// =============================================================================================
// List controllers

KIV_BEGIN_ABSTRACT_CLASS(TKivListBoxController, TKivValueViewerControllerAncestor)
KIV_END_CLASS

TKivListBoxController::TKivListBoxController(TComponent* AOwner)
    : TKivValueViewerControllerAncestor(AOwner) {}

// By default edits to the box's entries are ignored; a controller whose value is the list of
// entries has to override this.
void TKivListBoxController::SetContents(TStrings*) {}

// Does nothing unless overridden, so a controller without its own version leaves its value alone
// when the user selects an entry.
void TKivListBoxController::SetItemIndex(int) {}

// Replaces the ancestor's version, which throws. A null viewer fails both casts and gives false.
bool TKivListBoxController::CanControlViewer(TComponent* viewer) {
  return dynamic_cast<TKivListBox*>(viewer) || dynamic_cast<TKivComboBox*>(viewer);
}

// Moves the controller to another viewer, or unlinks it when control is null. At most one of
// FListBox and FComboBox is set afterwards; a control of any other type leaves both null.
void TKivListBoxController::SetViewer(TWinControl* control) {
  // Ends the mutual calls: when the viewer answers SetController(this) by setting itself as the
  // viewer, the link is already in place and nothing more happens.
  if (control && (control == FListBox || control == FComboBox)) return;
  if (!control && !FListBox && !FComboBox) return;
  TKivListBox* listBox = dynamic_cast<TKivListBox*>(control);
  TKivComboBox* comboBox = dynamic_cast<TKivComboBox*>(control);
  // A controller owned by its viewer stays with it: unlinking frees it.
  TComponent* oldViewer = FListBox ? static_cast<TComponent*>(FListBox) : FComboBox;
  // Worked out before unlinking, while the old viewer is still known.
  const bool ownedByOld = oldViewer && Owner() == oldViewer;
  // A controller owned by its viewer cannot be moved to another one; only a null control separates
  // the two.
  if (ownedByOld && control) return;
  if (TKivListBox* old = FListBox) {
    // Cleared before the call, so that a SetViewer(nullptr) coming back from the old viewer finds
    // no link and returns early.
    FListBox = nullptr;
    old->SetController(nullptr);
  }
  if (TKivComboBox* old = FComboBox) {
    FComboBox = nullptr;
    old->SetController(nullptr);
  }
  if (ownedByOld) return;
  FListBox = listBox;
  FComboBox = comboBox;
  if (FListBox) {
    // Asks to be told when the viewer is destroyed, so that Notification can drop the pointer.
    FListBox->FreeNotification(this);
    FListBox->SetController(this);
  }
  if (FComboBox) {
    FComboBox->FreeNotification(this);
    FComboBox->SetController(this);
  }
}

TWinControl* TKivListBoxController::GetViewer() const {
  if (FListBox) return FListBox;
  if (FComboBox) return FComboBox;
  return nullptr;
}

// Updates only the viewer and does not run the ancestor's VNotify, for changes that arise in the
// controller itself rather than in the value.
void TKivListBoxController::SendChangedToView(TValueNotifications ns) {
  if (FListBox)
    FListBox->ValueChanged(ns);
  else if (FComboBox)
    FComboBox->ValueChanged(ns);
}

// Clears the pointer to a viewer that is being destroyed, so later notifications do not reach a
// dead control.
void TKivListBoxController::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && AComponent) {
    if (AComponent == FListBox) FListBox = nullptr;
    if (AComponent == FComboBox) FComboBox = nullptr;
  }
  TKivValueViewerControllerAncestor::Notification(AComponent, Operation);
}

void TKivListBoxController::VNotify(TValueNotifications ns) {
  if (!FireEvents(ns)) return;
  if (ns.Contains(vnLink)) ns << vnRange << vnChange;
  if (ns.Contains(vnRange) || ns.Contains(vnChange)) {
    if (FListBox) FListBox->ValueChanged(ns);
    if (FComboBox) FComboBox->ValueChanged(ns);
  }
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivListBoxIntegerController, TKivListBoxController)
KIV_END_CLASS

TKivListBoxIntegerController::TKivListBoxIntegerController(TComponent* AOwner)
    : TKivListBoxController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivListBoxIntegerController, TKivListBoxController, TKivVCustomInteger)

int TKivListBoxIntegerController::GetNumRanges() {
  // Without a value or without ranges the count is 0, so ValueChanged leaves the box empty.
  return FTypedValue && FTypedValue->GetRanges() ? FTypedValue->GetRanges()->Count() : 0;
}

// The range test also guards the pointers: GetNumRanges is 0 when FTypedValue or its ranges are
// null, so every i is turned away before they are used.
String TKivListBoxIntegerController::GetRangeString(int i) {
  if (i < 0 || i >= GetNumRanges()) return String();
  return FTypedValue->GetRanges()->GetItem(i)->GetCaption();
}

// The value holds an integer, not a position, so it is converted to the index of a range here and
// back again in SetItemIndex.
int TKivListBoxIntegerController::GetItemIndex() {
  return FTypedValue ? FTypedValue->IndexFromInteger(FTypedValue->GetValue()) : -1;
}

void TKivListBoxIntegerController::SetItemIndex(int i) {
  // An index of -1, as from a box with no selection, leaves the value as it is. With three ranges,
  // only 0 to 2 get through.
  if (!FTypedValue || i < 0 || i >= GetNumRanges()) return;
  FTypedValue->SetValue(FTypedValue->IntegerFromIndex(i));
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivListBoxBooleanController, TKivListBoxController)
KIV_END_CLASS

TKivListBoxBooleanController::TKivListBoxBooleanController(TComponent* AOwner)
    : TKivListBoxController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivListBoxBooleanController, TKivListBoxController, TKivVBoolean)

int TKivListBoxBooleanController::GetNumRanges() { return 2; }

// The order is tied to GetItemIndex and SetItemIndex: entry 0 stands for false and entry 1 for
// true, so the captions cannot be swapped here alone.
String TKivListBoxBooleanController::GetRangeString(int i) {
  return i == 0 ? "false" : i == 1 ? "true" : "?";
}

int TKivListBoxBooleanController::GetItemIndex() {
  if (!FTypedValue) return -1;
  return FTypedValue->GetValue() ? 1 : 0;
}

void TKivListBoxBooleanController::SetItemIndex(int i) {
  // Without the test for -1, a lost selection would be stored as false.
  if (FTypedValue && i != -1) FTypedValue->SetValue(i == 1);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivListBoxIndexController, TKivListBoxController)
KIV_END_CLASS

TKivListBoxIndexController::TKivListBoxIndexController(TComponent* AOwner)
    : TKivListBoxController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivListBoxIndexController, TKivListBoxController, TKivVCustomIndex)

int TKivListBoxIndexController::GetNumRanges() {
  return FTypedValue && FTypedValue->GetRanges() ? FTypedValue->GetRanges()->Count() : 0;
}

String TKivListBoxIndexController::GetRangeString(int i) {
  if (i < 0 || i >= GetNumRanges()) return String();
  return FTypedValue->GetRanges()->GetItem(i)->GetCaption();
}

// The value already holds a position, so unlike the integer controller no conversion between value
// and index is needed.
int TKivListBoxIndexController::GetItemIndex() {
  return FTypedValue ? FTypedValue->GetIndex() : -1;
}

void TKivListBoxIndexController::SetItemIndex(int i) {
  if (FTypedValue) FTypedValue->SetIndex(i);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivListBoxColorController, TKivListBoxController)
KIV_END_CLASS

TKivListBoxColorController::TKivListBoxColorController(TComponent* AOwner)
    : TKivListBoxController(AOwner), FColorList(new TStringList()), FColorListName("cols") {}

// Only the list is freed; its objects are colour numbers stored as pointers and own no memory.
TKivListBoxColorController::~TKivListBoxColorController() { delete FColorList; }

KIVCTL_TYPED_VALUE(TKivListBoxColorController, TKivListBoxController, TKivVColor)

int TKivListBoxColorController::GetNumRanges() { return FColorList->Count(); }

// The names come from the controller's own list, so they are available even when no value is
// attached.
String TKivListBoxColorController::GetRangeString(int i) {
  if (i < 0 || i >= FColorList->Count()) return String();
  return FColorList->Strings(i);
}

// Looks for the value's colour among the stored numbers and gives -1 when it is not listed. The
// loop runs to the end, so the last match wins: in TKivListBoxRGBColorController the colour 128,
// 128, 128 stands at 7 (Gray) and 16 (DkGray), and the result is 16.
int TKivListBoxColorController::GetItemIndex() {
  if (!FTypedValue) return -1;
  const TColor colour = FTypedValue->GetValue();
  int found = -1;
  for (int i = 0; i < FColorList->Count(); ++i)
    if (ObjectColor(FColorList->Objects(i)) == colour) found = i;
  return found;
}

void TKivListBoxColorController::SetItemIndex(int i) {
  if (!FTypedValue || i < 0 || i >= FColorList->Count()) return;
  FTypedValue->SetValue(ObjectColor(FColorList->Objects(i)));
}

// Adds the name of the colour list, so that controllers with different lists can be told apart;
// the RGB controller's title ends in "->VGACols".
String TKivListBoxColorController::GetTitle() {
  return TKivListBoxController::GetTitle() + "->" + FColorListName;
}

// The position in the list becomes the index shown in the viewer. No notification is sent, so a
// viewer already filled shows the new colour only after its next vnRange.
void TKivListBoxColorController::AddColor(TColor color, const String& name) {
  FColorList->AddObject(name, ColorObject(color));
}

KIV_BEGIN_CLASS(TKivListBoxRGBColorController, TKivListBoxColorController)
KIV_END_CLASS

TKivListBoxRGBColorController::TKivListBoxRGBColorController(TComponent* AOwner)
    : TKivListBoxColorController(AOwner) {
  // Replaces the "cols" set by the base constructor; GetTitle reads it on each call.
  FColorListName = "VGACols";
  static const struct {
    const char* name;
    int r, g, b;
  } colours[] = {
      {"Black", 0, 0, 0},        {"Maroon", 128, 0, 0},    {"Green", 0, 128, 0},
      {"Olive", 128, 128, 0},    {"Navy", 0, 0, 128},      {"Purple", 128, 0, 128},
      {"Teal", 0, 128, 128},     {"Gray", 128, 128, 128},  {"Silver", 192, 192, 192},
      {"Red", 255, 0, 0},        {"Lime", 0, 255, 0},      {"Yellow", 255, 255, 0},
      {"Blue", 0, 0, 255},       {"Fuchsia", 255, 0, 255}, {"Aqua", 0, 255, 255},
      {"LtGray", 192, 192, 192}, {"DkGray", 128, 128, 128}, {"White", 255, 255, 255},
  };
  // Packs the parts with red in the lowest byte and blue in the highest of the three: Maroon gives
  // 128, Navy 128 * 65536 = 8388608, and Teal 8388608 + 128 * 256 = 8421376.
  for (const auto& c : colours) AddColor(c.b * 65536 + c.g * 256 + c.r, c.name);
}

// =============================================================================================
// Units controllers

KIV_BEGIN_ABSTRACT_CLASS(TKivListBoxCustomUnitsController, TKivListBoxController)
  KIV_PROP(MagnitudeController, MagnitudeController, SetMagnitudeController)
KIV_END_CLASS

TKivListBoxCustomUnitsController::TKivListBoxCustomUnitsController(TComponent* AOwner)
    : TKivListBoxController(AOwner) {}

// Links the two controllers in both directions. The field is changed before each call to the other
// side, so a call back with the same pointer ends at the first test instead of going round again.
void TKivListBoxCustomUnitsController::SetMagnitudeController(
    TKivEditIntegerMagnitudeController* m) {
  if (m == FMagnitudeController) return;
  if (TKivEditIntegerMagnitudeController* old = FMagnitudeController) {
    FMagnitudeController = nullptr;
    old->SetUnitsController(nullptr);
  }
  FMagnitudeController = m;
  if (m) {
    m->SetUnitsController(this);
    // Needed so that Notification can clear the field when the magnitude controller is destroyed
    // first.
    m->FreeNotification(this);
  }
}

// Attaching a value has no effect: a units controller takes its state from the magnitude
// controller instead.
void TKivListBoxCustomUnitsController::SetValue(TKivValue*) {}

void TKivListBoxCustomUnitsController::Notification(TComponent* AComponent,
                                                    TOperation Operation) {
  if (Operation == opRemove && AComponent && AComponent == FMagnitudeController)
    FMagnitudeController = nullptr;
  TKivListBoxController::Notification(AComponent, Operation);
}

KIV_BEGIN_CLASS(TKivListBoxTwoUnitsController, TKivListBoxCustomUnitsController)
  KIV_PROP(Units1, Units1, SetUnits1)
  KIV_PROP(Units10, Units10, SetUnits10)
  KIV_PROP(Units10Value, Units10Value, SetUnits10Value)
KIV_END_CLASS

TKivListBoxTwoUnitsController::TKivListBoxTwoUnitsController(TComponent* AOwner)
    : TKivListBoxCustomUnitsController(AOwner) {}

void TKivListBoxTwoUnitsController::SetUnits10Value(int n) {
  // Zero and negative numbers are ignored and the old number stays, because it serves both as the
  // threshold in GetItemIndex and as the multiplier.
  if (n > 0) FUnits10Value = n;
}

int TKivListBoxTwoUnitsController::GetNumRanges() { return 2; }

String TKivListBoxTwoUnitsController::GetRangeString(int i) {
  return i == 0 ? FUnits1 : i == 1 ? FUnits10 : String();
}

// Chooses the unit on first use and then keeps it; -1 in the cache means not chosen yet. With
// FUnits10Value at 10, a magnitude of 25 selects entry 1 and 7 selects entry 0, while exactly 10
// already counts as entry 1.
int TKivListBoxTwoUnitsController::GetItemIndex() {
  if (FItemIndexCache == -1 && FMagnitudeController) {
    const int n = FMagnitudeController->GetInteger();
    // A magnitude of -1 is taken as no number, so the cache stays open and the next call tries
    // again.
    if (n != -1) {
      // Stored before the view is told, because the viewer's ValueChanged calls GetItemIndex
      // again; with the cache filled that inner call returns at once.
      FItemIndexCache = n >= FUnits10Value ? 1 : 0;
      SendChangedToView(TValueNotifications{vnChange});
    }
  }
  return FItemIndexCache;
}

// The user's choice replaces the one derived from the magnitude, and the magnitude controller is
// then told that the units differ. An empty selection (-1) is ignored, so it does not reopen the
// automatic choice.
void TKivListBoxTwoUnitsController::SetItemIndex(int i) {
  if (i == -1) return;
  FItemIndexCache = i;
  if (FMagnitudeController) FMagnitudeController->ViewUnitsChanged();
}

// An undecided unit (-1) counts as the first one and gives 1. Since it goes through GetItemIndex,
// this call can itself settle the unit and update the viewer.
int TKivListBoxTwoUnitsController::GetValueMultiplier() {
  return GetItemIndex() == 1 ? FUnits10Value : 1;
}
