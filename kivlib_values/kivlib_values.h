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

// The application's title, which replaces "<project>" in registry path templates ("Pelms" for
// Pelms.scr unless the program sets another title).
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
  // This class's VNotify for ns; false when a handler freed the controller, whose family then
  // touches nothing more of it.
  bool FireEvents(TValueNotifications ns);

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
// Double values: a floating-point number limited by the captioned ranges, stored as text.
class TKivVCustomDouble : public TKivValue {
  KIV_CLASS(TKivVCustomDouble)
public:
  explicit TKivVCustomDouble(TComponent* AOwner);
  ~TKivVCustomDouble() override;

  // The smallest and largest bound of all ranges; 0.0 and 100.0 without ranges.
  virtual double GetMin();
  virtual double GetMax();
  // The last range holding x, or -1.
  virtual int IndexFromDouble(double x);
  // The Def of range i; EListError outside the collection.
  virtual double DoubleFromIndex(int i);

  double GetValue();
  // Exact comparison; no load first and no range test.
  void SetValue(double x);
  TKivVDoubleRanges* GetRanges() const { return FRanges; }
  // Leaves the ranges as they are: they are edited through GetRanges.
  void SetRanges(TKivVDoubleRanges* ranges);
  void RangesChange(TObject* Sender);

protected:
  double FValue = 0.0;
  TKivVDoubleRanges* FRanges = nullptr;
};

class TKivVDouble : public TKivVCustomDouble {
  KIV_CLASS(TKivVDouble)
public:
  explicit TKivVDouble(TComponent* AOwner);
  // The number as FloatToStr writes it, with the user's decimal separator.
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
  double GetDef() const { return FDef; }
  void SetDef(double x);

protected:
  double FDef = 0.0;
};

// ---------------------------------------------------------------------------------------------
// Font value: a whole font kept as the comma text of charset, colour, size, name, pitch, style.
// A font whose change reports go to its owner's callback only (OnChange never fires).
class TKivShieldedFont : public TFont {
  KIV_CLASS(TKivShieldedFont)
public:
  explicit TKivShieldedFont(TNotifyEvent callback);

protected:
  void Changed() override;
  TNotifyEvent FChangeCallback;
};

class TKivVFont : public TKivValue {
  KIV_CLASS(TKivVFont)
public:
  explicit TKivVFont(TComponent* AOwner);
  ~TKivVFont() override;
  void LoadFromRegistry() override;
  void SaveToRegistry() override;

  // The font itself (loaded first); changes made to it are reported once it has been loaded.
  TKivShieldedFont* GetValue();
  // Copies every attribute of the given font; no load first.
  void SetValue(TFont* font);
  TFont* GetDef() const { return FDef; }
  void SetDef(TFont* font);
  void FontChanged(TObject* Sender);

protected:
  TKivShieldedFont* FValue = nullptr;
  TFont* FDef = nullptr;
};

// ---------------------------------------------------------------------------------------------
// String-list and file-list values.
// A string list that reports to its owner once per change made outside an update bracket, and
// once at the close of every outermost bracket.
class TKivShieldedStringList : public TStringList {
  KIV_CLASS(TKivShieldedStringList)
public:
  explicit TKivShieldedStringList(TNotifyEvent callback);

protected:
  void SetUpdateState(bool Updating) override;
  void Changed() override;
  TNotifyEvent FChangeCallback;
  bool FChangePending = false;
  bool FUpdating = false;
};

class TKivVStrings : public TKivValue {
  KIV_CLASS(TKivVStrings)
public:
  explicit TKivVStrings(TComponent* AOwner);
  ~TKivVStrings() override;
  // The item list itself (not a copy), loaded first.
  virtual TStrings* GetItems();
  // Does nothing here.
  virtual void SetItems(TStrings* items);

protected:
  TStrings* FItems = nullptr;
};

// A list the user edits, stored as its comma text.
class TKivVStringList : public TKivVStrings {
  KIV_CLASS(TKivVStringList)
public:
  explicit TKivVStringList(TComponent* AOwner);
  ~TKivVStringList() override;
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
  void SetItems(TStrings* items) override;
  TStrings* GetDef() const { return FDef; }
  void SetDef(TStrings* items);
  void StringListChanged(TObject* Sender);

protected:
  TStringList* FDef = nullptr;
};

// File masks stored as their comma text; the items are the names the masks find on disk.
class TKivVFileList : public TKivVStrings {
  KIV_CLASS(TKivVFileList)
public:
  explicit TKivVFileList(TComponent* AOwner);
  ~TKivVFileList() override;
  void LoadFromRegistry() override;
  void SaveToRegistry() override;
  // The found names, searched again after a load or a change of the masks.
  TStrings* GetItems() override;
  // The masks as they are, without loading first.
  TStrings* GetMasks() const { return FMasks; }
  void SetMasks(TStrings* masks);
  TStrings* GetDefMasks() const { return FDefMasks; }
  void SetDefMasks(TStrings* masks);
  void MasksChanged(TObject* Sender);
  void ItemsNeeded();
  bool ItemsValid() const { return FItemsValid; }

protected:
  TStringList* FDefMasks = nullptr;
  bool FItemsValid = false;
  TKivShieldedStringList* FMasks = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Screen-mode value: the index of an entry of a mode list ("normal", or a display mode, or one
// of four fixed resolutions for 3dfx hardware), stored as the entry's text.
// -1 means unspecified; the entry with all three -1 is "normal".
struct TKivModeEntry {
  int Width = -1;
  int Height = -1;
  int Bpp = -1;
};

class TKivVScreenMode : public TKivValue {
  KIV_CLASS(TKivVScreenMode)
public:
  explicit TKivVScreenMode(TComponent* AOwner);
  ~TKivVScreenMode() override;
  void LoadFromRegistry() override;
  void SaveToRegistry() override;

  // A list of TKivModeEntry*, built at first use.
  TList* GetModeList();
  void DiscardModeList();
  int GetCount();
  // EListError outside the list.
  TKivModeEntry* GetModes(int i);

  int GetIndex();
  String GetCaption();
  void SetIndexLightly(int i);
  // Takes the entry's dimensions as the request, then selects it.
  void SetIndex(int i);
  void SetDimensions(int width, int height, int bpp);
  int GetWidth() const { return FWidth; }
  int GetHeight() const { return FHeight; }
  int GetBpp() const { return FBpp; }
  void SetWidth(int n);
  void SetHeight(int n);
  void SetBpp(int n);
  int GetDefWidth() const { return FDefWidth; }
  int GetDefHeight() const { return FDefHeight; }
  int GetDefBpp() const { return FDefBpp; }
  void SetDefWidth(int n);
  void SetDefHeight(int n);
  void SetDefBpp(int n);
  bool GetIgnoreBpp() const { return FIgnoreBpp; }
  bool GetFor3dfx() const { return FFor3dfx; }
  void SetIgnoreBpp(bool v);
  void SetFor3dfx(bool v);

  // The first entry of least distance from the request; 0 for an empty list.
  int IndexFromDimensions(int width, int height, int bpp);
  // "normal", or "WxH", or "WxHxB" when the depth counts.
  String StringFromIndex(int i);

protected:
  bool DepthCounts() const { return !FIgnoreBpp && !FFor3dfx; }
  TList* FModeList = nullptr;
  int FDefWidth = -1;
  int FDefHeight = -1;
  int FDefBpp = -1;
  int FIndex = 0;
  bool FIgnoreBpp = true;
  bool FFor3dfx = false;
  int FWidth = 0;
  int FHeight = 0;
  int FBpp = 0;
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
