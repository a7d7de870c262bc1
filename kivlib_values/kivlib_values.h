// Settings values: typed setting components that load themselves lazily from the current
// user's registry, save themselves on request and tell their linked controllers what changed;
// their captioned ranges; the value controller base; the shared screen-saver settings.
#pragma once

#include "classes.h"
#include "graphics.h"
#include "kivtypes.h"

class TKivValueController;

// ---------------------------------------------------------------------------------------------
// What changed in a value, as delivered to its controllers.
KIV_ENUM(TValueNotification, vnRange, vnName, vnChange, vnLink, vnRemove)
using TValueNotifications = Set<TValueNotification>;
using TValueNotifyEvent = TMethod<void(TObject* Sender, TValueNotifications ns)>;

// ---------------------------------------------------------------------------------------------
// Registry helpers, all on HKEY_CURRENT_USER. A path is split at its last backslash into key
// and value name; without a backslash the whole text is both.
String RegPathKey(const String& path);
String RegPathValueName(const String& path);
// Any stored value of at most four bytes, whatever its type, as a little-endian number
// (missing high bytes are zero). `out` is written only on success and may be null.
bool RegGetDWord(const String& path, int* out);
void RegSetDWord(const String& path, int value);
// Any stored value as text, up to its first zero byte. `out` is written only on success.
bool RegGetString(const String& path, String& out);
void RegSetString(const String& path, const String& value);
// Trace hook of the value controllers; the text is discarded.
void VCDebug(const String& text);

// The application's title, which replaces "<project>" in registry path templates: the
// program file's name after its last backslash, cut before its first dot, first character
// unchanged and the rest in lower case ("Pelms.scr" gives "Pelms").
String KivProjectName();

// ---------------------------------------------------------------------------------------------
// TKivValue: the base of every setting.
class TKivValue : public TComponent {
  KIV_CLASS(TKivValue)
public:
  explicit TKivValue(TComponent* AOwner);
  ~TKivValue() override;

  virtual void LoadFromRegistry() = 0;
  virtual void SaveToRegistry() = 0;
  // Loads the value the first time its content is needed.
  virtual void ValueNeeded();
  virtual void AddValueNotification(TKivValueController* controller);
  virtual void RemoveValueNotification(TKivValueController* controller);
  // Update bracket: changes raised inside are delivered once, when the outermost one closes.
  virtual void SetUpdating(bool updating);
  virtual void Changed(TValueNotification kind);
  virtual void HandleChange();
  // The template with the first "<project>" and the first "<name>" (any case) replaced by the
  // application title and the component's name; unexpanded at design time.
  virtual String GetRegistryPath();
  virtual void SetRegistryPath(const String& path);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  // Every naming raises vnName, also when the name stays the same.
  void SetName(const String& NewName) override;

  bool IsLoaded() const { return FLoaded; }
  TValueNotifications Pending() const { return FPending; }
  int UpdateCount() const { return FUpdateCount; }
  // Weak list of the linked controllers; null until the first link.
  TList* Controllers() const { return FControllers; }

protected:
  bool FLoaded = false;
  TList* FControllers = nullptr;
  int FUpdateCount = 0;
  TValueNotifications FPending;
  String FRegistryPath;
};

// ---------------------------------------------------------------------------------------------
// TKivValueController: watches one value and turns its notifications into events.
class TKivValueController : public TComponent {
  KIV_CLASS(TKivValueController)
public:
  explicit TKivValueController(TComponent* AOwner);
  ~TKivValueController() override;

  virtual void ValueNotification(TValueNotifications ns);
  // For a value this class accepts: a linked copy owned by `owner`, appended to `list`.
  virtual void EnumControllersOfValue(TComponent* owner, TKivValue* value, TList* list);
  virtual TKivValueController* CreateCopy(TComponent* owner);
  virtual void SetValue(TKivValue* value);
  // "Owner->Name" of the linked value (or its name alone), empty when unlinked.
  virtual String GetTitle();
  // Fires, in this order, OnLink, OnName, OnRange, OnChange, OnRemove for the kinds present,
  // then OnNotify with the whole set.
  virtual void VNotify(TValueNotifications ns);
  virtual void VRange();
  virtual void VName();
  virtual void VChange();
  virtual void VLink();
  virtual void VRemove();

  // A controller source links to the source's value; any other source is ignored.
  void Assign(TPersistent* Source) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

  TKivValue* GetValue() const { return FValue; }

  // Events; Sender is the value linked at the time of the call.
  TNotifyEvent OnRange;
  TNotifyEvent OnName;
  TNotifyEvent OnChange;
  TNotifyEvent OnLink;
  TNotifyEvent OnRemove;
  TValueNotifyEvent OnNotify;

protected:
  TKivValue* FValue = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Captioned ranges.
class TKivVRanges;

class TKivVRange : public TCollectionItem {
  KIV_CLASS(TKivVRange)
public:
  explicit TKivVRange(TCollection* ACollection);
  // Reports a change of this item alone to its collection.
  virtual void Changed();
  const String& GetCaption() const { return FCaption; }
  void SetCaption(const String& value);

protected:
  String FCaption;
};

class TKivVIntegerRange : public TKivVRange {
  KIV_CLASS(TKivVIntegerRange)
public:
  explicit TKivVIntegerRange(TCollection* ACollection);
  int GetMin() const { return FMin; }
  int GetMax() const { return FMax; }
  int GetDef() const { return FDef; }
  void SetMin(int value);
  void SetMax(int value);
  void SetDef(int value);

protected:
  int FMin = 0;
  int FMax = 100;
  int FDef = 10;
};

class TKivVDoubleRange : public TKivVRange {
  KIV_CLASS(TKivVDoubleRange)
public:
  explicit TKivVDoubleRange(TCollection* ACollection);
  double GetMin() const { return FMin; }
  double GetMax() const { return FMax; }
  double GetDef() const { return FDef; }
  void SetMin(double value);
  void SetMax(double value);
  void SetDef(double value);

protected:
  double FMin = 0.0;
  double FMax = 1.0;
  double FDef = 0.5;
};

// A collection of ranges owned by a value; every change of it calls the value's change event.
class TKivVRanges : public TOwnedCollection {
  KIV_CLASS(TKivVRanges)
public:
  TKivVRanges(TPersistent* owner, TCollectionItemClass itemClass, TNotifyEvent onChange);
  void Update(TCollectionItem* Item) override;
  virtual void Changed();
  virtual void RangeChange(TObject* Sender);

  TNotifyEvent FOnRangesChange;
};

class TKivVIntegerRanges : public TKivVRanges {
  KIV_CLASS(TKivVIntegerRanges)
public:
  TKivVIntegerRanges(TPersistent* owner, TNotifyEvent onChange);
  TKivVIntegerRange* GetItem(int i) const;
  void SetItem(int i, TKivVIntegerRange* item);
};

class TKivVIndexRanges : public TKivVRanges {
  KIV_CLASS(TKivVIndexRanges)
public:
  TKivVIndexRanges(TPersistent* owner, TNotifyEvent onChange);
  TKivVIntegerRange* GetItem(int i) const;
  void SetItem(int i, TKivVIntegerRange* item);
};

class TKivVDoubleRanges : public TKivVRanges {
  KIV_CLASS(TKivVDoubleRanges)
public:
  TKivVDoubleRanges(TPersistent* owner, TNotifyEvent onChange);
  TKivVDoubleRange* GetItem(int i) const;
  void SetItem(int i, TKivVDoubleRange* item);
};

// ---------------------------------------------------------------------------------------------
// Integer values: a number limited by the captioned ranges.
class TKivVCustomInteger : public TKivValue {
  KIV_CLASS(TKivVCustomInteger)
public:
  explicit TKivVCustomInteger(TComponent* AOwner);
  ~TKivVCustomInteger() override;

  virtual int GetValue();
  virtual void SetValue(int n);
  // The smallest and largest bound of all ranges; 0 and 100 without ranges.
  virtual int GetMin();
  virtual int GetMax();
  virtual void SetRanges(TKivVIntegerRanges* ranges);
  // The last range holding n, or -1.
  virtual int IndexFromInteger(int n);
  virtual int IndexFromCurrentInteger();
  // The Def of range i; EListError outside the collection.
  virtual int IntegerFromIndex(int i);

  TKivVIntegerRanges* GetRanges() const { return FRanges; }
  void RangesChange(TObject* Sender);

protected:
  int FValue = 0;
  TKivVIntegerRanges* FRanges = nullptr;
};

class TKivVInteger : public TKivVCustomInteger {
  KIV_CLASS(TKivVInteger)
public:
  explicit TKivVInteger(TComponent* AOwner);
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
  // Takes over the given collection by the collection assignment (only an empty one works).
  void SetRanges(TKivVIntegerRanges* ranges) override;
  int GetDef() const { return FDef; }
  void SetDef(int n);

protected:
  int FDef = 0;
};

// Index values: the position of one of the captioned ranges, or -1 for none.
class TKivVCustomIndex : public TKivValue {
  KIV_CLASS(TKivVCustomIndex)
public:
  explicit TKivVCustomIndex(TComponent* AOwner);
  ~TKivVCustomIndex() override;

  virtual int GetIndex();
  virtual void SetIndex(int i);
  virtual TKivVIndexRanges* GetRanges();
  virtual void SetRanges(TKivVIndexRanges* ranges);
  virtual void RangesChange(TObject* Sender);
  virtual int IndexFromInteger(int n);
  virtual int IntegerFromIndex(int i);
  virtual int IntegerFromCurrentIndex();

protected:
  int FIndex = 0;
  TKivVIndexRanges* FRanges = nullptr;
};

class TKivVIndex : public TKivVCustomIndex {
  KIV_CLASS(TKivVIndex)
public:
  explicit TKivVIndex(TComponent* AOwner);
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
  void SetRanges(TKivVIndexRanges* ranges) override;
  int GetDef() const { return FDef; }
  void SetDef(int n);

protected:
  int FDef = 0;
};

// ---------------------------------------------------------------------------------------------
// Boolean, string and colour values.
class TKivVCustomBoolean : public TKivValue {
  KIV_CLASS(TKivVCustomBoolean)
public:
  using TKivValue::TKivValue;
  bool GetValue();
  void SetValue(bool value);

protected:
  bool FValue = false;
};

class TKivVBoolean : public TKivVCustomBoolean {
  KIV_CLASS(TKivVBoolean)
public:
  using TKivVCustomBoolean::TKivVCustomBoolean;
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
  bool GetDef() const { return FDef; }
  void SetDef(bool value);

protected:
  bool FDef = true;
};

class TKivVCustomString : public TKivValue {
  KIV_CLASS(TKivVCustomString)
public:
  using TKivValue::TKivValue;
  String GetValue();
  void SetValue(const String& value);

protected:
  String FValue;
};

class TKivVString : public TKivVCustomString {
  KIV_CLASS(TKivVString)
public:
  using TKivVCustomString::TKivVCustomString;
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
  const String& GetDef() const { return FDef; }
  void SetDef(const String& value);

protected:
  String FDef;
};

class TKivVColor : public TKivValue {
  KIV_CLASS(TKivVColor)
public:
  using TKivValue::TKivValue;
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
  TColor GetValue();
  void SetValue(TColor value);
  TColor GetDef() const { return FDef; }
  void SetDef(TColor value);

protected:
  TColor FValue = 0;
  TColor FDef = 0;
};

// ---------------------------------------------------------------------------------------------
// The screen-saver settings that Windows shares among savers, under fixed registry values.
class TKivVSysPasswordDelay : public TKivVCustomInteger {
  KIV_CLASS(TKivVSysPasswordDelay)
public:
  explicit TKivVSysPasswordDelay(TComponent* AOwner);
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
};

class TKivVSysMouseThreshold : public TKivVCustomIndex {
  KIV_CLASS(TKivVSysMouseThreshold)
public:
  explicit TKivVSysMouseThreshold(TComponent* AOwner);
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
};

class TKivVSysMute : public TKivVCustomBoolean {
  KIV_CLASS(TKivVSysMute)
public:
  using TKivVCustomBoolean::TKivVCustomBoolean;
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
};

class TKivVSysDisableActiveConfig : public TKivVCustomBoolean {
  KIV_CLASS(TKivVSysDisableActiveConfig)
public:
  using TKivVCustomBoolean::TKivVCustomBoolean;
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
};

class TKivVSysUsePassword : public TKivVCustomBoolean {
  KIV_CLASS(TKivVSysUsePassword)
public:
  using TKivVCustomBoolean::TKivVCustomBoolean;
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
};

// A screen corner, and its position in the corners string.
enum TKivCorner : unsigned char { ccTopLeft, ccTopRight, ccBotRight, ccBotLeft };
// What a corner does: '-' nothing, 'Y' start the saver at once, 'N' never start it.
enum TKivCornerMode : unsigned char { cmDefault, cmNow, cmNever };

class TKivVSysCorners : public TKivVCustomString {
  KIV_CLASS(TKivVSysCorners)
public:
  using TKivVCustomString::TKivVCustomString;
  void LoadFromRegistry() override;
  // Writes "Mouse Corners", then tells the hot-corner services (also when nothing changed).
  void SaveToRegistry() override;
  // Four characters from s: 'Y' and 'N' kept, anything else (or nothing) '-'.
  static String CleanString(const String& s);
  // Stores the clean form of s.
  void SetValue(const String& s);
  void SetCorner(TKivCorner corner, TKivCornerMode mode);
  // From the stored string as it is, without loading first.
  TKivCornerMode GetCorner(TKivCorner corner) const;
};

// ---------------------------------------------------------------------------------------------
// The runtime's procedure slots, filled at unit start-up.
bool GetSysValueImplementation(TKivSysValue kind, TComponent* owner, int* out);
void SaveValuesToRegistryImplementation(TComponent* owner);
void LoadValuesFromRegistryImplementation(TComponent* owner);
void InstallValueProcs();
void ValuesUnitInitialization();

// Tells the hot-corner services that the screen-saver settings changed (the runtime's).
void NotifyHots();
