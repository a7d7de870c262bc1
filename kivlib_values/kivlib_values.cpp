// The value base, its registry persistence, the value controller base and the procedure
// slots that the runtime calls.
#include "kivlib_values.h"

#include <windows.h>

#include <exception>
#include <vector>

#include "forms.h"
#include "kivlib_create.h"

// ---------------------------------------------------------------------------------------------
// Registry helpers.

String RegPathKey(const String& path) {
  // With "A\B\C" this gives "A\B" and RegPathValueName gives "C". A path ending in a backslash
  // gives an empty value name, which the registry takes as the key's default value.
  String::size_type p = path.rfind('\\');
  return p == String::npos ? path : path.substr(0, p);
}

String RegPathValueName(const String& path) {
  String::size_type p = path.rfind('\\');
  return p == String::npos ? path : path.substr(p + 1);
}

namespace {

// Opens an existing key and never creates one, so reading an unsaved setting leaves no empty key
// behind. The caller closes the handle; null means there is nothing to close.
HKEY OpenPathKey(const String& path) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, RegPathKey(path).c_str(), 0, KEY_ALL_ACCESS, &key) !=
      ERROR_SUCCESS)
    return nullptr;
  return key;
}

// Creates the key with any missing parents, or opens it if it exists, so a first save needs no
// preparation. The caller closes the handle.
HKEY CreatePathKey(const String& path) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, RegPathKey(path).c_str(), 0, nullptr,
                      REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key,
                      &disposition) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

}  // namespace

bool RegGetDWord(const String& path, int* out) {
  HKEY key = OpenPathKey(path);
  if (!key) return false;
  // The zeros stand in for bytes that a shorter value does not supply. A value longer than four
  // bytes makes the query fail, so it is never cut down to a wrong number.
  unsigned char data[4] = {0, 0, 0, 0};
  DWORD size = sizeof data;
  LONG rc = RegQueryValueExA(key, RegPathValueName(path).c_str(), nullptr, nullptr, data, &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return false;
  if (out) {
    // Each byte is widened to unsigned before the shift, so a high top byte does not run into a
    // sign bit. The stored bytes 2C 01 give 0x012C, which is 300; four bytes of FF give -1.
    unsigned int n = unsigned(data[0]) | unsigned(data[1]) << 8 | unsigned(data[2]) << 16 |
                     unsigned(data[3]) << 24;
    *out = static_cast<int>(n);
  }
  return true;
}

// A negative number survives the round trip: -1 is stored as 0xFFFFFFFF and RegGetDWord turns it
// back into -1. A failed write is not reported to the caller.
void RegSetDWord(const String& path, int value) {
  HKEY key = CreatePathKey(path);
  if (!key) return;
  DWORD data = static_cast<DWORD>(value);
  RegSetValueExA(key, RegPathValueName(path).c_str(), 0, REG_DWORD,
                 reinterpret_cast<const BYTE*>(&data), sizeof data);
  RegCloseKey(key);
}

bool RegGetString(const String& path, String& out) {
  HKEY key = OpenPathKey(path);
  if (!key) return false;
  const String name = RegPathValueName(path);
  DWORD size = 0;
  // This first query asks only for the size. MAXDWORD is refused because adding one to it would
  // wrap to zero where size_t has 32 bits.
  if (RegQueryValueExA(key, name.c_str(), nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS ||
      size == MAXDWORD) {
    RegCloseKey(key);
    return false;
  }
  // One more byte than the data, always zero, so that the text ends inside the buffer. A
  // size that cannot be had fails like any other failed read.
  std::vector<char> buffer;
  try {
    buffer.assign(size_t(size) + 1, '\0');
  } catch (const std::exception&) {
    RegCloseKey(key);
    return false;
  }
  // The size passed here is still that of the first query, without the extra byte, so the registry
  // cannot overwrite the final zero. If the value grew in between, the query fails and so does the
  // read.
  LONG rc = RegQueryValueExA(key, name.c_str(), nullptr, nullptr,
                             reinterpret_cast<BYTE*>(buffer.data()), &size);
  RegCloseKey(key);
  if (rc != ERROR_SUCCESS) return false;
  out = String(buffer.data());
  return true;
}

void RegSetString(const String& path, const String& value) {
  HKEY key = CreatePathKey(path);
  if (!key) return;
  // REG_SZ data includes its terminating zero, hence the added one: "ab" is stored as three bytes.
  RegSetValueExA(key, RegPathValueName(path).c_str(), 0, REG_SZ,
                 reinterpret_cast<const BYTE*>(value.c_str()),
                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(key);
}

void VCDebug(const String&) {}

String KivProjectName() { return Application ? Application->Title() : String(); }

// ---------------------------------------------------------------------------------------------
// TKivValue

KIV_BEGIN_ABSTRACT_CLASS(TKivValue, TComponent)
KIV_END_CLASS

TKivValue::TKivValue(TComponent* AOwner)
    : TComponent(AOwner), FRegistryPath("Software\\KivNest\\<project>\\<name>") {}

// The list is weak, so the controllers themselves are not freed here. The member becomes null
// before the list goes, so that code reached meanwhile finds no list instead of a freed one.
TKivValue::~TKivValue() {
  if (FControllers) {
    FControllers->Clear();
    TList* list = FControllers;
    FControllers = nullptr;
    TObject::Free(list);
  }
}

// FLoaded is not set here: each LoadFromRegistry override has to set it, or every call would read
// the registry again.
void TKivValue::ValueNeeded() {
  if (!FLoaded) LoadFromRegistry();
}

// A controller is listed once however often it is added, so it gets one call per delivery.
// FreeNotification makes its destruction reach Notification below, which takes it off the list.
void TKivValue::AddValueNotification(TKivValueController* controller) {
  if (!controller) return;  // nothing to deliver to
  if (!FControllers) FControllers = new TList;
  if (FControllers->IndexOf(controller) < 0) FControllers->Add(controller);
  controller->FreeNotification(this);
}

void TKivValue::RemoveValueNotification(TKivValueController* controller) {
  if (FControllers && FControllers->IndexOf(controller) >= 0) FControllers->Remove(controller);
}

void TKivValue::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == opRemove && FControllers && FControllers->IndexOf(AComponent) >= 0)
    FControllers->Remove(AComponent);
  TComponent::Notification(AComponent, Operation);
}

// The base call comes first so that handlers of vnName already read the new name. GetRegistryPath
// uses the name at each call, so a renaming also changes the path it returns for a template with
// "<name>".
void TKivValue::SetName(const String& NewName) {
  TComponent::SetName(NewName);
  Changed(vnName);
}

// Calls must come in pairs and may nest. After two openings the count is 2; vnRange and vnChange
// raised now only collect in FPending. The first close gives 1 and delivers nothing, the second
// gives 0 and delivers both kinds in one set.
void TKivValue::SetUpdating(bool updating) {
  FUpdateCount += updating ? 1 : -1;
  if (FUpdateCount == 0 && !FPending.Empty()) HandleChange();
}

// The kind is recorded before delivery is tried, so nothing is lost when HandleChange returns
// early. Inside a bracket, or before any controller was ever linked, it stays pending and goes out
// with a later delivery.
void TKivValue::Changed(TValueNotification kind) {
  FPending.Include(kind);
  HandleChange();
}

void TKivValue::HandleChange() {
  if (FUpdateCount > 0 || !FControllers) return;
  // The count is read again at every step and each controller gets the set of that moment:
  // a controller that raises a change runs a nested delivery, which empties the set.
  // A controller freed by its handler leaves the list: the one after it moves into its place
  // and is notified at the same index. A handler that frees the value itself (or its owner)
  // ends the delivery.
  TComponentWatch Watch(this);
  for (int i = 0; FControllers && i < FControllers->Count();) {
    void* Notified = FControllers->Items(i);
    static_cast<TKivValueController*>(Notified)->ValueNotification(FPending);
    if (!Watch.Alive()) return;
    // Notified is only compared here, not dereferenced, since it may be gone. With A, B, C in the
    // list and i at 1, B leaving moves C to index 1; the pointers differ, i stays 1 and C is
    // served next.
    if (i < FControllers->Count() && FControllers->Items(i) == Notified) ++i;
  }
  FPending.Clear();
}

namespace {

// Replaces the first occurrence of placeholder (lower case) in s, compared without case.
void ReplaceFirstPlaceholder(String& s, const String& placeholder, const String& by) {
  // The position is found in the lowered copy but used in the original, which keeps the case of
  // the rest of the path. This relies on lowering leaving the text's length unchanged.
  String::size_type p = AnsiLowerCase(s).find(placeholder);
  if (p != String::npos) s.replace(p, placeholder.size(), by);
}

}  // namespace

String TKivValue::GetRegistryPath() {
  if (ComponentState().Contains(csDesigning)) return FRegistryPath;
  String path = FRegistryPath;
  // With the title "Pelms" and the name "Speed", the default template becomes
  // "Software\KivNest\Pelms\Speed". Only the local copy is expanded, so a later change of title or
  // name takes effect at the next call.
  ReplaceFirstPlaceholder(path, "<project>", KivProjectName());
  ReplaceFirstPlaceholder(path, "<name>", Name());
  return path;
}

void TKivValue::SetRegistryPath(const String& path) { FRegistryPath = path; }

// ---------------------------------------------------------------------------------------------
// TKivValueController

KIV_BEGIN_CLASS(TKivValueController, TComponent)
  KIV_PROP(Value, FValue, SetValue)
  KIV_PROP(OnRange, OnRange, OnRange)
  KIV_PROP(OnName, OnName, OnName)
  KIV_PROP(OnChange, OnChange, OnChange)
  KIV_PROP(OnLink, OnLink, OnLink)
  KIV_PROP(OnRemove, OnRemove, OnRemove)
  KIV_PROP(OnNotify, OnNotify, OnNotify)
KIV_END_CLASS

TKivValueController::TKivValueController(TComponent* AOwner) : TComponent(AOwner) {}

// No unlinking is done here: the value was registered for this controller's end in
// AddValueNotification and drops it from its list by itself.
TKivValueController::~TKivValueController() {
  VCDebug("VC: destructing...");
}

void TKivValueController::ValueNotification(TValueNotifications ns) { VNotify(ns); }

// This controller serves as a probe: a derived SetValue may refuse the value, and then FValue
// differs and no copy is made. The copy must be created before the probe is unlinked, because
// Assign takes the link from FValue. Any link the probe had before is lost.
void TKivValueController::EnumControllersOfValue(TComponent* owner, TKivValue* value,
                                                 TList* list) {
  SetValue(value);
  if (FValue != value) return;
  TKivValueController* copy = CreateCopy(owner);
  SetValue(nullptr);
  if (list) list->Add(copy);
}

// ClassType gives the run-time class, so a derived controller is copied as its own class. The base
// Assign carries over the link alone, not the event handlers.
TKivValueController* TKivValueController::CreateCopy(TComponent* owner) {
  TComponent* created = KivCreateOwnedComponent(owner, ClassType());
  TKivValueController* copy = dynamic_cast<TKivValueController*>(created);
  if (copy) copy->Assign(this);
  return copy;
}

// The old value is left before FValue is overwritten, and FValue is set before the events fire, so
// handlers see the new link. Linking reports vnLink, vnRange and vnName; unlinking reports vnLink
// alone. VNotify stays last because a handler may free this controller.
void TKivValueController::SetValue(TKivValue* value) {
  if (value == FValue) return;
  if (FValue) FValue->RemoveValueNotification(this);
  FValue = value;
  TValueNotifications ns{vnLink};
  if (value) {
    value->FreeNotification(this);
    value->AddValueNotification(this);
    ns << vnRange << vnName;
  }
  VNotify(ns);
}

String TKivValueController::GetTitle() {
  if (!FValue) return String();
  if (FValue->Owner()) return FValue->Owner()->Name() + "->" + FValue->Name();
  return FValue->Name();
}

// A handler may free the controller: the events after it are not fired.
void TKivValueController::VNotify(TValueNotifications ns) {
  static const struct {
    TValueNotification Kind;
    void (TKivValueController::*Event)();
  } Order[] = {{vnLink, &TKivValueController::VLink},   {vnName, &TKivValueController::VName},
               {vnRange, &TKivValueController::VRange}, {vnChange, &TKivValueController::VChange},
               {vnRemove, &TKivValueController::VRemove}};
  TComponentWatch Watch(this);
  for (const auto& E : Order) {
    // The call through the member pointer is virtual, so a derived VLink or VChange runs. Each
    // event reads FValue afresh, so if a handler relinks the controller, the later events carry
    // the new value.
    if (ns.Contains(E.Kind)) (this->*E.Event)();
    if (!Watch.Alive()) return;
  }
  if (OnNotify) OnNotify(FValue, ns);
}

// The qualified name bypasses virtual dispatch, so an override of VNotify can call this without
// calling itself again.
bool TKivValueController::FireEvents(TValueNotifications ns) {
  TComponentWatch Watch(this);
  TKivValueController::VNotify(ns);
  return Watch.Alive();
}

void TKivValueController::VRange() {
  if (OnRange) OnRange(FValue);
}
void TKivValueController::VName() {
  if (OnName) OnName(FValue);
}
void TKivValueController::VChange() {
  if (OnChange) OnChange(FValue);
}
void TKivValueController::VLink() {
  if (OnLink) OnLink(FValue);
}
void TKivValueController::VRemove() {
  if (OnRemove) OnRemove(FValue);
}

void TKivValueController::Assign(TPersistent* Source) {
  if (TKivValueController* source = dynamic_cast<TKivValueController*>(Source))
    SetValue(source->FValue);
}

void TKivValueController::Notification(TComponent* AComponent, TOperation Operation) {
  if (AComponent && AComponent == FValue && Operation == opRemove) {
    VCDebug("VC:" + GetTitle() + ":Notification... removing link to value");
    // The link is cleared directly and not through SetValue, which would call
    // RemoveValueNotification on a value that is being destroyed. Handlers of the two events
    // therefore get a null Sender.
    FValue = nullptr;
    VNotify(TValueNotifications{vnLink, vnRemove});
    VCDebug("VC:" + GetTitle() + ":Notification... done!");
  }
  TComponent::Notification(AComponent, Operation);
}

// ---------------------------------------------------------------------------------------------
// Saving and reloading every value of an owner.

void SaveValuesToRegistryImplementation(TComponent* owner) {
  // Only components owned directly by the owner are visited; those owned by its components are
  // not.
  if (!owner) return;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (TKivValue* value = dynamic_cast<TKivValue*>(owner->Components(i))) value->SaveToRegistry();
}

// Unlike ValueNeeded, this reads every value again even if it is already loaded.
void LoadValuesFromRegistryImplementation(TComponent* owner) {
  if (!owner) return;
  for (int i = 0; i < owner->ComponentCount(); ++i)
    if (TKivValue* value = dynamic_cast<TKivValue*>(owner->Components(i)))
      value->LoadFromRegistry();
}

// ---------------------------------------------------------------------------------------------
// The shared settings as the runtime asks for them.

namespace {

// Sizes the cache arrays and bounds the accepted kinds to 0 through 4. A further kind needs this
// count, SysValueClass and the switch in GetSysValueImplementation changed together, as their
// default branches stand for the fifth kind.
const int kSysKinds = 5;

// What the first search of each kind found. The entry forgets a component when it is
// destroyed, so a later question falls back to the runtime's own registry reader instead of
// touching a freed object; the kind is not searched again.
class TSysValueCache : public TComponent {
public:
  using TComponent::TComponent;
  // Kept apart from Found because a null entry there is ambiguous: it can mean not yet searched,
  // searched without success, or destroyed since.
  bool Searched[kSysKinds] = {};
  TComponent* Found[kSysKinds] = {};

  void Remember(int kind, TComponent* found) {
    Searched[kind] = true;
    Found[kind] = found;
    if (found) found->FreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove)
      for (TComponent*& found : Found)
        if (found == AComponent) found = nullptr;
    TComponent::Notification(AComponent, Operation);
  }
};

TSysValueCache& SysValueCache() {
  // Lives to the end of the process; never freed, so that no destruction order matters.
  static TSysValueCache* cache = new TSysValueCache(nullptr);
  return *cache;
}

const TMetaClass* SysValueClass(int kind) {
  switch (kind) {
    case svPasswordDelay: return TKivVSysPasswordDelay::StaticClass();
    case svMouseThreshold: return TKivVSysMouseThreshold::StaticClass();
    case svMute: return TKivVSysMute::StaticClass();
    case svActiveConfig: return TKivVSysDisableActiveConfig::StaticClass();
    default: return TKivVSysUsePassword::StaticClass();
  }
}

}  // namespace

bool GetSysValueImplementation(TKivSysValue kind, TComponent* owner, int* out) {
  if (!owner) return false;
  const int k = static_cast<int>(kind);
  if (k < 0 || k >= kSysKinds) return false;
  TSysValueCache& cache = SysValueCache();
  // The cache is shared by the whole process and indexed by kind alone: the owner of the first
  // question for a kind decides the result, and later owners are not searched. A failed search is
  // remembered too.
  if (!cache.Searched[k]) {
    TComponent* found = nullptr;
    const TMetaClass* wanted = SysValueClass(k);
    for (int i = 0; i < owner->ComponentCount() && !found; ++i)
      if (owner->Components(i)->InheritsFrom(wanted)) found = owner->Components(i);
    cache.Remember(k, found);
  }
  TComponent* found = cache.Found[k];
  if (!found) return false;
  int answer = 0;
  // The casts below are valid only because each case names the same class that SysValueClass gave
  // for this kind; the two switches must stay in step.
  switch (k) {
    case svPasswordDelay:
      answer = static_cast<TKivVSysPasswordDelay*>(found)->GetValue();
      break;
    case svMouseThreshold: {
      TKivVSysMouseThreshold* threshold = static_cast<TKivVSysMouseThreshold*>(found);
      // The component holds the position of a range, while the caller wants the number belonging
      // to it.
      answer = threshold->IntegerFromIndex(threshold->GetIndex());
      break;
    }
    case svMute:
      answer = static_cast<TKivVSysMute*>(found)->GetValue() ? 1 : 0;
      break;
    case svActiveConfig:
      // The sense is reversed: the component stores "disabled" and the question is whether it is
      // active, so true answers 0 and false answers 1.
      answer = static_cast<TKivVSysDisableActiveConfig*>(found)->GetValue() ? 0 : 1;
      break;
    default:
      answer = static_cast<TKivVSysUsePassword*>(found)->GetValue() ? 1 : 0;
      break;
  }
  if (out) *out = answer;
  return true;
}

// ---------------------------------------------------------------------------------------------
// Unit start-up.

void InstallValueProcs() {
  GetSysValueProc = &GetSysValueImplementation;
  SaveValuesToRegistryProc = &SaveValuesToRegistryImplementation;
  LoadValuesFromRegistryProc = &LoadValuesFromRegistryImplementation;
}

// Only the first call fills the slots, so a slot replaced afterwards is not overwritten by a
// repeated call. InstallValueProcs has no such guard and fills them each time.
void ValuesUnitInitialization() {
  static bool done = false;
  if (done) return;
  done = true;
  InstallValueProcs();
}

namespace {
// Its constructor runs during static initialization. The order among source files is not fixed, so
// another static initializer that needs the slots must call ValuesUnitInitialization itself first.
struct TValuesUnitStart {
  TValuesUnitStart() { ValuesUnitInitialization(); }
} gValuesUnitStart;
}  // namespace
