// Dialog controls bound to settings values. A viewer control shows what its controller gives
// it and hands the user's edits back; a controller knows one value type and one kind of
// control and translates between the two; the value persists itself and notifies every
// controller linked to it. The unit's start installs the dialog-OK check and registers the
// standard controller classes by name, so that form resources can name them.
#pragma once

#include "comctrls.h"
#include "menus.h"

#include "kivlib_values.h"

class TKivEditController;
class TKivListBoxController;
class TKivTrackBarController;
class TKivCheckBoxController;
class TKivRadioButtonController;
class TKivCornersController;
class TKivEditIntegerMagnitudeController;
class TKivListBoxCustomUnitsController;

// The members every value-bound viewer has: its controller (one it owns streams as its child
// "Controller1"), ValueChanged, which shows the controller's state, and the link plumbing
// (KIVCTL_VIEWER_LINKS). What follows it in the class body is protected.
#define KIVCTL_VIEWER_MEMBERS(ControllerClass)                                     \
public:                                                                            \
  ControllerClass* Controller() const { return FController; }                      \
  void SetController(ControllerClass* controller);                                 \
  void ValueChanged(TValueNotifications ns);                                       \
  void Notification(TComponent* AComponent, TOperation Operation) override;        \
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;                 \
  TComponent* GetChildOwner() override;                                            \
                                                                                   \
protected:                                                                         \
  void Loaded() override;                                                          \
  bool FUpdating = false;                                                          \
  ControllerClass* FController = nullptr;

// The members of a family base controller that drives viewers of one class (the plumbing in
// KIVCTL_CONTROLLER_LINKS; VNotify is the family's own). What follows it is protected.
#define KIVCTL_CONTROLLER_MEMBERS(ViewerClass)                                     \
public:                                                                            \
  virtual void SetViewer(ViewerClass* viewer);                                     \
  bool CanControlViewer(TComponent* viewer) override;                              \
  void Notification(TComponent* AComponent, TOperation Operation) override;        \
  void VNotify(TValueNotifications ns) override;                                   \
  ViewerClass* GetViewer() const { return FViewer; }                               \
                                                                                   \
protected:                                                                         \
  ViewerClass* FViewer = nullptr;

// =============================================================================================
// Controller framework

// The common base of the controllers that drive a viewer control.
class TKivValueViewerControllerAncestor : public TKivValueController {
  KIV_CLASS(TKivValueViewerControllerAncestor)
public:
  explicit TKivValueViewerControllerAncestor(TComponent* AOwner);
  // Its own name when it sits on a form or data module, else the value's title.
  String GetTitle() override;
  // Whether the component is a viewer this controller can drive (for design tools).
  // Raises EAbstractError in a class that does not answer it.
  virtual bool CanControlViewer(TComponent* viewer);
};

using TEnumKivControllersProc = void (*)(TComponentClass controllerClass);

// The registry of controller classes: classes registered while no callback is installed wait
// in PendingControllerClasses, in order.
class TKivAutoReg {
public:
  TKivAutoReg();
  ~TKivAutoReg();
  TList* PendingControllerClasses = nullptr;
  TEnumKivControllersProc EnumKivControllersProc = nullptr;
};

extern TKivAutoReg* ControllerRegistry;

// Registers the classes with the class registry, then hands each to the installed callback
// or leaves it pending. lastIndex is the number of classes minus one.
void RegisterKivControllers(const TComponentClass classes[], int lastIndex);
// Installs the callback and hands it the pending classes in order. A null callback leaves
// the pending classes where they are.
void SetEnumKivControllersProc(TEnumKivControllersProc proc);
void InstallNotifyEditIsDialogOkay();
void ControlsUnitInitialization();
void ControlsUnitFinalization();

// =============================================================================================
// Validating edit

KIV_ENUM(TNotifyEditInvalidityAllowed, iaNever, iaInsideOnly, iaInsideMainly, iaAlways)
KIV_ENUM(TNotifyEditNotifyImmediacy, niImmediate, niOnKillFocus)
using TValidateOrChangeEvent = TMethod<void(TObject* Sender, String& Text, bool& Valid)>;

// A single-line edit that judges its text as it is typed, colours an invalid text, keeps the
// focus while its text is invalid (by policy) and reports valid changes through
// ContentsChanged, at once or when the focus leaves.
class TNotifyEdit : public TCustomEdit {
  KIV_CLASS(TNotifyEdit)
public:
  explicit TNotifyEdit(TComponent* AOwner);
  ~TNotifyEdit() override;

  virtual void SetInvalidityAllowed(TNotifyEditInvalidityAllowed v);
  virtual void SetNotifyImmediacy(TNotifyEditNotifyImmediacy v);
  virtual void UpdateValidity();
  virtual bool ValidateOrChange(String& text);
  virtual void IndicateValidity();
  virtual void ContentsChanged();
  // The colour of the valid state; it replaces the control's own Color.
  virtual void SetColor(TColor c);
  virtual void SetColorInvalid(TColor c);

  // Hands over a pending valid change and answers true; with invalid text focuses the edit
  // and answers false.
  bool IsDialogOkay();

  TNotifyEditInvalidityAllowed InvalidityAllowed() const { return FInvalidityAllowed; }
  TNotifyEditNotifyImmediacy NotifyImmediacy() const { return FNotifyImmediacy; }
  TColor GetColor() const { return FColor; }
  TColor ColorInvalid() const { return FColorInvalid; }
  bool Valid() const { return FValid; }
  bool ChangePending() const { return FChangePending; }
  const String& LastValidText() const { return FLastValidText; }

  void WndProc(TMessage& Message) override;

  TValidateOrChangeEvent OnValidateOrChange;
  TNotifyEvent OnChange;  // fired by ContentsChanged only

protected:
  TNotifyEditInvalidityAllowed FInvalidityAllowed = iaInsideMainly;
  TNotifyEditNotifyImmediacy FNotifyImmediacy = niImmediate;
  bool FValid = true;
  bool FChangePending = false;
  String FLastValidText;
  TColor FColor = clWindow;
  TColor FColorInvalid = clRed;
  bool FLeavingToCancel = false;
};

// Walks the form's components in order; the first edit with invalid text gets the focus and
// the answer is false. Every valid edit hands over its pending change.
bool NotifyEditIsDialogOkayImplementation(TCustomForm* form);

// =============================================================================================
// Edit binding

class TKivUpDown;

class TKivEdit : public TNotifyEdit {
  KIV_CLASS(TKivEdit)
public:
  explicit TKivEdit(TComponent* AOwner);

  bool ValidateOrChange(String& text) override;
  void ContentsChanged() override;
  // Gives the up-down the controller's bounds and position, without writing back the text
  // the up-down puts into the edit; the position only when withPosition is set.
  void FixUpDown(TKivUpDown* upDown, bool withPosition = true);
  // Gives every up-down associated with this edit the controller's bounds again (the unit
  // of a magnitude changed); the position too while the edit's text is valid, so that an
  // invalid text stays for the user to mend.
  void RefreshUpDowns();

  KIVCTL_VIEWER_MEMBERS(TKivEditController)
};

// An up-down that takes its range and position from the controller of its associated edit,
// when it is associated and when its window is made.
class TKivUpDown : public TCustomUpDown {
  KIV_CLASS(TKivUpDown)
public:
  explicit TKivUpDown(TComponent* AOwner);
  TWinControl* MyGetAssociate() const { return Associate(); }
  void MySetAssociate(TWinControl* control);
  // Min, Max and Position, each narrowed to 16 bits.
  void SetBoundsFromValue(int min, int max, int position);
  // Min and Max only, each narrowed to 16 bits.
  void SetRangeFromValue(int min, int max);

protected:
  void CreateWnd() override;
};

class TKivEditController : public TKivValueViewerControllerAncestor {
  KIV_CLASS(TKivEditController)
public:
  explicit TKivEditController(TComponent* AOwner);
  virtual bool IsTextValid(const String& text) = 0;
  // Bounds and position for an attached up-down; false when it is to take none.
  virtual bool GetUpDown(int& min, int& max, int& position);
  virtual String GetText() = 0;
  virtual void SetText(const String& text) = 0;

  KIVCTL_CONTROLLER_MEMBERS(TKivEdit)
};

class TKivEditStringController : public TKivEditController {
  KIV_CLASS(TKivEditStringController)
public:
  explicit TKivEditStringController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  bool IsTextValid(const String& text) override;
  String GetText() override;
  void SetText(const String& text) override;

protected:
  TKivVCustomString* FTypedValue = nullptr;
};

class TKivEditIntegerController : public TKivEditController {
  KIV_CLASS(TKivEditIntegerController)
public:
  explicit TKivEditIntegerController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  bool IsTextValid(const String& text) override;
  bool GetUpDown(int& min, int& max, int& position) override;
  String GetText() override;
  void SetText(const String& text) override;

protected:
  TKivVCustomInteger* FTypedValue = nullptr;
};

class TKivEditDoubleController : public TKivEditController {
  KIV_CLASS(TKivEditDoubleController)
public:
  explicit TKivEditDoubleController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  bool IsTextValid(const String& text) override;
  String GetText() override;
  void SetText(const String& text) override;

protected:
  TKivVCustomDouble* FTypedValue = nullptr;
};

// Edits one 8-bit channel of a colour: BitShift 0 red, 8 green, 16 blue.
class TKivEditColorController : public TKivEditController {
  KIV_CLASS(TKivEditColorController)
public:
  explicit TKivEditColorController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  bool IsTextValid(const String& text) override;
  bool GetUpDown(int& min, int& max, int& position) override;
  String GetText() override;
  void SetText(const String& text) override;
  virtual TColor SetColorChannel(TColor color, unsigned char channel);
  virtual unsigned char GetColorChannel(TColor color);

  void Assign(TPersistent* Source) override;
  String GetTitle() override;
  void EnumControllersOfValue(TComponent* owner, TKivValue* value, TList* list) override;

  int BitShift() const { return FBitShift; }
  void SetBitShift(int shift);
  const String& ColorName() const { return FColorName; }
  void SetColorName(const String& name) { FColorName = name; }

protected:
  int FBitShift = 0;
  String FColorName;
  TKivVColor* FTypedValue = nullptr;
};

// =============================================================================================
// Magnitude and units controllers

// An integer edit controller that shows its value as a count of the unit chosen in a units
// list beside the edit.
class TKivEditIntegerMagnitudeController : public TKivEditIntegerController {
  KIV_CLASS(TKivEditIntegerMagnitudeController)
public:
  explicit TKivEditIntegerMagnitudeController(TComponent* AOwner);
  virtual void ViewUnitsChanged();
  bool CanControlViewer(TComponent* viewer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  bool IsTextValid(const String& text) override;
  bool GetUpDown(int& min, int& max, int& position) override;
  String GetText() override;
  void SetText(const String& text) override;

  void SetUnitsController(TKivListBoxCustomUnitsController* units);
  TKivListBoxCustomUnitsController* UnitsController() const { return FUnitsController; }
  // The value's number, or -1 without a value.
  int GetInteger();

protected:
  bool Linked() const;
  int Multiplier();
  TKivListBoxCustomUnitsController* FUnitsController = nullptr;
};

// =============================================================================================
// Notifying list and combo boxes and their viewers

// A list box that reports every batch of changes of its entries (ContentsChanged) and every
// selection by the user (SelectionChanged).
class TNotifyListBox : public TCustomListBox {
  KIV_CLASS(TNotifyListBox)
public:
  explicit TNotifyListBox(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
  virtual void ContentsChanged();
  virtual void SelectionChanged();

  TNotifyEvent OnContentsChange;
  TNotifyEvent OnSelectionChange;

protected:
  bool FChangePending = false;
  bool FRedrawSuspended = false;
};

// The same for a drop-down list (never free text).
class TNotifyComboBox : public TCustomComboBox {
  KIV_CLASS(TNotifyComboBox)
public:
  explicit TNotifyComboBox(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
  virtual void ContentsChanged();
  virtual void SelectionChanged();

  TNotifyEvent OnContentsChange;
  TNotifyEvent OnSelectionChange;

protected:
  bool FChangePending = false;
  bool FRedrawSuspended = false;
};

class TKivListBox : public TNotifyListBox {
  KIV_CLASS(TKivListBox)
public:
  explicit TKivListBox(TComponent* AOwner);
  void ContentsChanged() override;
  void SelectionChanged() override;
  KIVCTL_VIEWER_MEMBERS(TKivListBoxController)
};

class TKivComboBox : public TNotifyComboBox {
  KIV_CLASS(TKivComboBox)
public:
  explicit TKivComboBox(TComponent* AOwner);
  void ContentsChanged() override;
  void SelectionChanged() override;
  KIVCTL_VIEWER_MEMBERS(TKivListBoxController)
};

// =============================================================================================
// List controllers

class TKivListBoxController : public TKivValueViewerControllerAncestor {
  KIV_CLASS(TKivListBoxController)
public:
  explicit TKivListBoxController(TComponent* AOwner);
  // The viewer's entries changed (most controllers ignore it).
  virtual void SetContents(TStrings* items);
  virtual int GetNumRanges() = 0;
  virtual String GetRangeString(int i) = 0;
  // The entry that shows the value, -1 for none.
  virtual int GetItemIndex() = 0;
  // The user selected entry i (-1: none).
  virtual void SetItemIndex(int i);

  bool CanControlViewer(TComponent* viewer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void VNotify(TValueNotifications ns) override;

  // A TKivListBox, a TKivComboBox, or none; linking one unlinks the other.
  void SetViewer(TWinControl* control);
  TWinControl* GetViewer() const;
  void SendChangedToView(TValueNotifications ns);

protected:
  TKivListBox* FListBox = nullptr;
  TKivComboBox* FComboBox = nullptr;
};

class TKivListBoxIntegerController : public TKivListBoxController {
  KIV_CLASS(TKivListBoxIntegerController)
public:
  explicit TKivListBoxIntegerController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  int GetNumRanges() override;
  String GetRangeString(int i) override;
  int GetItemIndex() override;
  void SetItemIndex(int i) override;

protected:
  TKivVCustomInteger* FTypedValue = nullptr;
};

class TKivListBoxDoubleController : public TKivListBoxController {
  KIV_CLASS(TKivListBoxDoubleController)
public:
  explicit TKivListBoxDoubleController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  int GetNumRanges() override;
  String GetRangeString(int i) override;
  int GetItemIndex() override;
  void SetItemIndex(int i) override;

protected:
  TKivVCustomDouble* FTypedValue = nullptr;
};

// "false" and "true"; accepts TKivVBoolean and its descendants only.
class TKivListBoxBooleanController : public TKivListBoxController {
  KIV_CLASS(TKivListBoxBooleanController)
public:
  explicit TKivListBoxBooleanController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  int GetNumRanges() override;
  String GetRangeString(int i) override;
  int GetItemIndex() override;
  void SetItemIndex(int i) override;

protected:
  TKivVBoolean* FTypedValue = nullptr;
};

// The items of a string list; the viewer's entries become the value's items.
class TKivListBoxStringsController : public TKivListBoxController {
  KIV_CLASS(TKivListBoxStringsController)
public:
  explicit TKivListBoxStringsController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  void SetContents(TStrings* items) override;
  int GetNumRanges() override;
  String GetRangeString(int i) override;
  int GetItemIndex() override;

protected:
  TKivVStrings* FTypedValue = nullptr;
};

class TKivListBoxIndexController : public TKivListBoxController {
  KIV_CLASS(TKivListBoxIndexController)
public:
  explicit TKivListBoxIndexController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  int GetNumRanges() override;
  String GetRangeString(int i) override;
  int GetItemIndex() override;
  void SetItemIndex(int i) override;

protected:
  TKivVCustomIndex* FTypedValue = nullptr;
};

class TKivListBoxScreenModeController : public TKivListBoxController {
  KIV_CLASS(TKivListBoxScreenModeController)
public:
  explicit TKivListBoxScreenModeController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  int GetNumRanges() override;
  String GetRangeString(int i) override;
  int GetItemIndex() override;
  void SetItemIndex(int i) override;

protected:
  TKivVScreenMode* FTypedValue = nullptr;
};

// Named colours; the selected entry is the last one equal to the value's colour.
class TKivListBoxColorController : public TKivListBoxController {
  KIV_CLASS(TKivListBoxColorController)
public:
  explicit TKivListBoxColorController(TComponent* AOwner);
  ~TKivListBoxColorController() override;
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  int GetNumRanges() override;
  String GetRangeString(int i) override;
  int GetItemIndex() override;
  void SetItemIndex(int i) override;
  String GetTitle() override;
  void AddColor(TColor color, const String& name);
  TStringList* ColorList() const { return FColorList; }

protected:
  TStringList* FColorList;
  String FColorListName;
  TKivVColor* FTypedValue = nullptr;
};

// The 18 VGA colours.
class TKivListBoxRGBColorController : public TKivListBoxColorController {
  KIV_CLASS(TKivListBoxRGBColorController)
public:
  explicit TKivListBoxRGBColorController(TComponent* AOwner);
};

// A list of units for a magnitude controller; it has no value of its own.
class TKivListBoxCustomUnitsController : public TKivListBoxController {
  KIV_CLASS(TKivListBoxCustomUnitsController)
public:
  explicit TKivListBoxCustomUnitsController(TComponent* AOwner);
  // Base units in one chosen unit.
  virtual int GetValueMultiplier() = 0;
  virtual void SetMagnitudeController(TKivEditIntegerMagnitudeController* m);
  void SetValue(TKivValue* value) override;  // ignores every value
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TKivEditIntegerMagnitudeController* MagnitudeController() const { return FMagnitudeController; }

protected:
  TKivEditIntegerMagnitudeController* FMagnitudeController = nullptr;
};

// Two units: Units1 (the base unit, entry 0) and Units10 (Units10Value base units, entry 1).
class TKivListBoxTwoUnitsController : public TKivListBoxCustomUnitsController {
  KIV_CLASS(TKivListBoxTwoUnitsController)
public:
  explicit TKivListBoxTwoUnitsController(TComponent* AOwner);
  int GetNumRanges() override;
  String GetRangeString(int i) override;
  int GetItemIndex() override;
  void SetItemIndex(int i) override;
  int GetValueMultiplier() override;

  const String& Units1() const { return FUnits1; }
  void SetUnits1(const String& s) { FUnits1 = s; }
  const String& Units10() const { return FUnits10; }
  void SetUnits10(const String& s) { FUnits10 = s; }
  int Units10Value() const { return FUnits10Value; }
  // Must be positive; other numbers are refused (the multiplier divides the value).
  void SetUnits10Value(int n);

protected:
  String FUnits1 = "seconds";
  String FUnits10 = "minutes";
  int FUnits10Value = 60;
  int FItemIndexCache = -1;
};

// =============================================================================================
// Track-bar binding

// A track bar that reports each real change of its position once (PositionChanged).
class TNotifyTrackBar : public TTrackBar {
  KIV_CLASS(TNotifyTrackBar)
public:
  explicit TNotifyTrackBar(TComponent* AOwner);
  void WndProc(TMessage& Message) override;
  virtual void PositionChanged();
  int LastPosition() const { return FLastPosition; }

  TNotifyEvent OnPositionChange;

protected:
  int FLastPosition = -1;
};

class TKivTrackBar : public TNotifyTrackBar {
  KIV_CLASS(TKivTrackBar)
public:
  explicit TKivTrackBar(TComponent* AOwner);
  // Range 0..100, thumb at 10.
  void Blank();
  void PositionChanged() override;
  KIVCTL_VIEWER_MEMBERS(TKivTrackBarController)
};

class TKivTrackBarController : public TKivValueViewerControllerAncestor {
  KIV_CLASS(TKivTrackBarController)
public:
  explicit TKivTrackBarController(TComponent* AOwner);
  virtual int GetMin() = 0;
  virtual int GetMax() = 0;
  virtual int GetPosition() = 0;
  virtual void SetPosition(int position) = 0;

  KIVCTL_CONTROLLER_MEMBERS(TKivTrackBar)
};

class TKivTrackBarIntegerController : public TKivTrackBarController {
  KIV_CLASS(TKivTrackBarIntegerController)
public:
  explicit TKivTrackBarIntegerController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  int GetMin() override;
  int GetMax() override;
  int GetPosition() override;
  void SetPosition(int position) override;

protected:
  TKivVCustomInteger* FTypedValue = nullptr;
};

// Maps the value's Min..Max onto positions 0..100.
class TKivTrackBarDoubleController : public TKivTrackBarController {
  KIV_CLASS(TKivTrackBarDoubleController)
public:
  explicit TKivTrackBarDoubleController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  int GetMin() override;
  int GetMax() override;
  int GetPosition() override;
  void SetPosition(int position) override;
  int DtoI(double x);
  double ItoD(int i);

protected:
  TKivVCustomDouble* FTypedValue = nullptr;
};

class TKivTrackBarIndexController : public TKivTrackBarController {
  KIV_CLASS(TKivTrackBarIndexController)
public:
  explicit TKivTrackBarIndexController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  int GetMin() override;
  int GetMax() override;
  int GetPosition() override;
  void SetPosition(int position) override;

protected:
  TKivVCustomIndex* FTypedValue = nullptr;
};

class TKivTrackBarScreenModeController : public TKivTrackBarController {
  KIV_CLASS(TKivTrackBarScreenModeController)
public:
  explicit TKivTrackBarScreenModeController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  int GetMin() override;
  int GetMax() override;
  int GetPosition() override;
  void SetPosition(int position) override;

protected:
  TKivVScreenMode* FTypedValue = nullptr;
};

// One 8-bit channel of a colour: BitShift 0 red, 8 green, 16 blue.
class TKivTrackBarColorController : public TKivTrackBarController {
  KIV_CLASS(TKivTrackBarColorController)
public:
  explicit TKivTrackBarColorController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  int GetMin() override;
  int GetMax() override;
  int GetPosition() override;
  void SetPosition(int position) override;
  virtual TColor SetColorChannel(TColor color, unsigned char channel);
  virtual unsigned char GetColorChannel(TColor color);

  void Assign(TPersistent* Source) override;
  String GetTitle() override;
  void EnumControllersOfValue(TComponent* owner, TKivValue* value, TList* list) override;

  int BitShift() const { return FBitShift; }
  void SetBitShift(int shift);
  const String& ColorName() const { return FColorName; }
  void SetColorName(const String& name) { FColorName = name; }

protected:
  int FBitShift = 0;
  String FColorName;
  TKivVColor* FTypedValue = nullptr;
};

// =============================================================================================
// Check-box binding

class TKivCheckBox : public TCustomCheckBox {
  KIV_CLASS(TKivCheckBox)
public:
  explicit TKivCheckBox(TComponent* AOwner);
  void Click() override;
  KIVCTL_VIEWER_MEMBERS(TKivCheckBoxController)
};

class TKivCheckBoxController : public TKivValueViewerControllerAncestor {
  KIV_CLASS(TKivCheckBoxController)
public:
  explicit TKivCheckBoxController(TComponent* AOwner);
  virtual bool GetChecked() = 0;
  virtual void SetChecked(bool checked) = 0;

  KIVCTL_CONTROLLER_MEMBERS(TKivCheckBox)
};

class TKivCheckBoxBooleanController : public TKivCheckBoxController {
  KIV_CLASS(TKivCheckBoxBooleanController)
public:
  explicit TKivCheckBoxBooleanController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  bool GetChecked() override;
  void SetChecked(bool checked) override;

protected:
  TKivVCustomBoolean* FTypedValue = nullptr;
};

// =============================================================================================
// Radio-button binding

// A radio button on the BUTTON class that leaves its siblings alone and reports every change
// of its checked state while it has a window (StateChanged).
class TNotifyRadioButton : public TButtonControl {
  KIV_CLASS(TNotifyRadioButton)
public:
  explicit TNotifyRadioButton(TComponent* AOwner);
  bool GetChecked() override { return FChecked; }
  void SetChecked(bool checked) override;
  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment alignment);
  virtual void StateChanged();
  void WndProc(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWindowHandle(const TCreateParams& Params) override;
  void CreateWnd() override;

  TAlignment FAlignment = taRightJustify;
  bool FChecked = false;
};

class TKivRadioButton : public TNotifyRadioButton {
  KIV_CLASS(TKivRadioButton)
public:
  explicit TKivRadioButton(TComponent* AOwner);
  void StateChanged() override;
  KIVCTL_VIEWER_MEMBERS(TKivRadioButtonController)
};

class TKivRadioButtonController : public TKivValueViewerControllerAncestor {
  KIV_CLASS(TKivRadioButtonController)
public:
  explicit TKivRadioButtonController(TComponent* AOwner);
  virtual bool GetChecked() = 0;
  virtual void SetChecked(bool checked) = 0;

  KIVCTL_CONTROLLER_MEMBERS(TKivRadioButton)
};

// Checked when the boolean equals ForTruth; a click writes ForTruth.
class TKivRadioButtonBooleanController : public TKivRadioButtonController {
  KIV_CLASS(TKivRadioButtonBooleanController)
public:
  explicit TKivRadioButtonBooleanController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  bool GetChecked() override;
  void SetChecked(bool checked) override;
  String GetTitle() override;
  void EnumControllersOfValue(TComponent* owner, TKivValue* value, TList* list) override;
  void Assign(TPersistent* Source) override;

  bool ForTruth() const { return FForTruth; }
  void SetForTruth(bool b);
  // True when a and b are equal.
  static bool xor_(bool a, bool b) { return a == b; }

protected:
  bool FForTruth = true;
  TKivVBoolean* FTypedValue = nullptr;
};

// Checked when the index value selects Index; a click selects it.
class TKivRadioButtonIndexController : public TKivRadioButtonController {
  KIV_CLASS(TKivRadioButtonIndexController)
public:
  explicit TKivRadioButtonIndexController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  bool GetChecked() override;
  void SetChecked(bool checked) override;
  String GetTitle() override;
  void EnumControllersOfValue(TComponent* owner, TKivValue* value, TList* list) override;
  void Assign(TPersistent* Source) override;

  int Index() const { return FIndex; }
  void SetIndex(int i);

protected:
  int FIndex = -1;
  TKivVCustomIndex* FTypedValue = nullptr;
};

// =============================================================================================
// Text controllers

// The published string "Caption" of the control, else its string "Text"; null when none.
const TPropInfo* FindTextProperty(TControl* control);

// Writes a value's text into the Caption or Text of any control (one way only).
class TKivTextController : public TKivValueViewerControllerAncestor {
  KIV_CLASS(TKivTextController)
public:
  explicit TKivTextController(TComponent* AOwner);
  ~TKivTextController() override;
  virtual void SetViewer(TControl* viewer);
  virtual String GetText() = 0;

  bool CanControlViewer(TComponent* viewer) override;
  void VNotify(TValueNotifications ns) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  TControl* Viewer() const { return FViewer; }

protected:
  TControl* FViewer = nullptr;
};

class TKivTextStringController : public TKivTextController {
  KIV_CLASS(TKivTextStringController)
public:
  explicit TKivTextStringController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  String GetText() override;

protected:
  TKivVCustomString* FTypedValue = nullptr;
};

class TKivTextIntegerController : public TKivTextController {
  KIV_CLASS(TKivTextIntegerController)
public:
  explicit TKivTextIntegerController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  String GetText() override;

protected:
  TKivVCustomInteger* FTypedValue = nullptr;
};

// The caption of the range that holds the value.
class TKivTextIntegerRangeController : public TKivTextIntegerController {
  KIV_CLASS(TKivTextIntegerRangeController)
public:
  explicit TKivTextIntegerRangeController(TComponent* AOwner);
  String GetText() override;
};

class TKivTextDoubleController : public TKivTextController {
  KIV_CLASS(TKivTextDoubleController)
public:
  explicit TKivTextDoubleController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  String GetText() override;

protected:
  TKivVCustomDouble* FTypedValue = nullptr;
};

class TKivTextDoubleRangeController : public TKivTextDoubleController {
  KIV_CLASS(TKivTextDoubleRangeController)
public:
  explicit TKivTextDoubleRangeController(TComponent* AOwner);
  String GetText() override;
};

class TKivTextIndexController : public TKivTextController {
  KIV_CLASS(TKivTextIndexController)
public:
  explicit TKivTextIndexController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  String GetText() override;

protected:
  TKivVCustomIndex* FTypedValue = nullptr;
};

class TKivTextScreenModeController : public TKivTextController {
  KIV_CLASS(TKivTextScreenModeController)
public:
  explicit TKivTextScreenModeController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  String GetText() override;

protected:
  TKivVScreenMode* FTypedValue = nullptr;
};

// One of two fixed texts, by whether a hot-corner service is present. It never has a value.
class TKivTextHotServicesController : public TKivTextController {
  KIV_CLASS(TKivTextHotServicesController)
public:
  explicit TKivTextHotServicesController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;  // ignores every value
  String GetText() override;
  TKivValue* GetValue() const { return nullptr; }
  // The services are asked once per controller, until Recheck.
  bool GetHots();
  void Recheck();

protected:
  bool FHots = false;
  bool FHotsChecked = false;
};

// =============================================================================================
// Hot-corner picker

enum TCornerAction : unsigned char { caDefault, caNever, caNow };

// Four corner cells on a small screen; a click on a cell opens a menu of Now, Never and
// Default. Keeps the choices as a corners string (top left, top right, bottom right, bottom
// left; 'Y', 'N' or '-') and reports every change through Changed and OnCornerChange.
class TNotifyCorners : public TCustomControl {
  KIV_CLASS(TNotifyCorners)
public:
  explicit TNotifyCorners(TComponent* AOwner);
  ~TNotifyCorners() override;

  TCornerAction GetCorner(int corner);
  void SetCorner(int corner, TCornerAction action);
  TCornerAction GetTopLeft() { return GetCorner(0); }
  TCornerAction GetTopRight() { return GetCorner(1); }
  TCornerAction GetBotRight() { return GetCorner(2); }
  TCornerAction GetBotLeft() { return GetCorner(3); }
  void SetTopLeft(TCornerAction a) { SetCorner(0, a); }
  void SetTopRight(TCornerAction a) { SetCorner(1, a); }
  void SetBotRight(TCornerAction a) { SetCorner(2, a); }
  void SetBotLeft(TCornerAction a) { SetCorner(3, a); }
  static TCornerAction CornerActionFromChar(char c);
  static char CharFromCornerAction(TCornerAction action);
  void SetCornersFromString(const String& s);
  String GetStringFromCorners();
  // Brackets inside which changes are collected into one Changed.
  void SetUpdating(bool updating);
  virtual void Changed();
  virtual bool AreHotServicesRunning();
  void CornerClick(TObject* sender);
  TColor GetColor() const { return FColor; }
  void SetColor(TColor colour);
  TPicture* Picture() const { return FPicture; }
  void SetPicture(TPicture* picture);
  void RestorePicture(TPicture* picture);
  void PictureChanged(TObject* sender);
  TRect GetCornerRect(int corner);
  HPALETTE GetPalette() override;
  void WndProc(TMessage& Message) override;

  TPopupMenu* Menu() const { return FMenu; }
  TMenuItem* NowItem() const { return FNowItem; }
  TMenuItem* NeverItem() const { return FNeverItem; }
  TMenuItem* DefaultItem() const { return FDefaultItem; }
  int ClickedCorner() const { return FClickedCorner; }

  TNotifyEvent OnCornerChange;

protected:
  void Paint() override;

  TBitmap* FDefaultBitmap = nullptr;
  int FUpdateCount = 0;
  bool FChangePending = false;
  TPopupMenu* FMenu = nullptr;
  TMenuItem* FNowItem = nullptr;
  TMenuItem* FNeverItem = nullptr;
  TMenuItem* FDefaultItem = nullptr;
  int FClickedCorner = 0;
  TColor FColor = clBackground;
  String FCorners = "----";
  TPicture* FPicture = nullptr;
};

class TKivCorners : public TNotifyCorners {
  KIV_CLASS(TKivCorners)
public:
  explicit TKivCorners(TComponent* AOwner);
  bool AreHotServicesRunning() override;
  void Changed() override;
  KIVCTL_VIEWER_MEMBERS(TKivCornersController)
};

class TKivCornersController : public TKivValueViewerControllerAncestor {
  KIV_CLASS(TKivCornersController)
public:
  explicit TKivCornersController(TComponent* AOwner);
  virtual String GetCornersString() = 0;
  virtual void SetCornersString(const String& s) = 0;
  virtual bool AreHotServicesRunning();

  // The services are asked once per controller, until Recheck.
  bool GetHots();
  void Recheck();
  KIVCTL_CONTROLLER_MEMBERS(TKivCorners)

  bool FHots = false;
  bool FHotsChecked = false;
};

class TKivCornersStringController : public TKivCornersController {
  KIV_CLASS(TKivCornersStringController)
public:
  explicit TKivCornersStringController(TComponent* AOwner);
  void SetValue(TKivValue* value) override;
  void VNotify(TValueNotifications ns) override;
  String GetCornersString() override;
  void SetCornersString(const String& s) override;

protected:
  TKivVCustomString* FTypedValue = nullptr;
};
