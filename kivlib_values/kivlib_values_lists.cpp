// String-list and file-list values.
#include <windows.h>

#include "forms.h"
#include "kivlib_values.h"

// ---------------------------------------------------------------------------------------------
// The shielded list

KIV_BEGIN_CLASS(TKivShieldedStringList, TStringList)
KIV_END_CLASS

TKivShieldedStringList::TKivShieldedStringList(TNotifyEvent callback)
    : FChangeCallback(callback) {}

// Outside an update bracket the callback runs at once; inside one the change is only marked, and
// SetUpdateState delivers it when the bracket closes.
void TKivShieldedStringList::Changed() {
  TStringList::Changed();
  FChangePending = true;
  if (FUpdating) return;
  FChangePending = false;
  if (FChangeCallback) FChangeCallback(this);
}

// The platform's close of a bracket runs Changed while FUpdating is still set, so the callback
// runs here, once, at the end of every outermost bracket.
void TKivShieldedStringList::SetUpdateState(bool Updating) {
  TStringList::SetUpdateState(Updating);
  FUpdating = Updating;
  if (!Updating && FChangePending) {
    // Cleared before the call, so a change made by the callback itself is noted afresh instead of
    // being wiped afterwards.
    FChangePending = false;
    if (FChangeCallback) FChangeCallback(this);
  }
}

// ---------------------------------------------------------------------------------------------
// The list value base

KIV_BEGIN_ABSTRACT_CLASS(TKivVStrings, TKivValue)
KIV_END_CLASS

TKivVStrings::TKivVStrings(TComponent* AOwner) : TKivValue(AOwner) {}

TKivVStrings::~TKivVStrings() { FreeAndNil(FItems); }

TStrings* TKivVStrings::GetItems() {
  ValueNeeded();
  return FItems;
}

// Assigned items are ignored at this level; TKivVStringList has its own SetItems that copies them.
void TKivVStrings::SetItems(TStrings*) {}

// ---------------------------------------------------------------------------------------------
// String lists

KIV_BEGIN_CLASS(TKivVStringList, TKivVStrings)
  KIV_PROP(Def, GetDef, SetDef)
  KIV_PROP(RegistryPath, GetRegistryPath, SetRegistryPath)
KIV_END_CLASS

TKivVStringList::TKivVStringList(TComponent* AOwner) : TKivVStrings(AOwner) {
  FItems = new TKivShieldedStringList(MakeMethod<&TKivVStringList::StringListChanged>(this));
  FDef = new TStringList();
}

TKivVStringList::~TKivVStringList() {
  // The items go first, while this class can still take their reports.
  FreeAndNil(FItems);
  // FItems is null by now, so the base destructor finds nothing left to free.
  FreeAndNil(FDef);
}

void TKivVStringList::LoadFromRegistry() {
  SetUpdating(true);
  String text;
  // Any text that can be read counts, even one that yields no items; the defaults stand in only
  // when the read fails.
  if (RegGetString(GetRegistryPath(), text)) {
    TStringList* read = new TStringList();
    read->SetCommaText(text);
    FItems->Assign(read);
    delete read;
  } else {
    FItems->Assign(FDef);
  }
  FLoaded = true;
  SetUpdating(false);
}

void TKivVStringList::SaveToRegistry() {
  ValueNeeded();
  RegSetString(GetRegistryPath(), FItems->CommaText());
}

void TKivVStringList::SetItems(TStrings* items) { FItems->Assign(items); }

void TKivVStringList::SetDef(TStrings* items) {
  FDef->Assign(items);
  if (ComponentState().Contains(csDesigning)) SetItems(items);
}

// The first load fills the list before FLoaded is set, so it stays silent; later edits and reloads
// are reported.
void TKivVStringList::StringListChanged(TObject*) {
  if (FLoaded) Changed(vnChange);
}

// ---------------------------------------------------------------------------------------------
// File lists

KIV_BEGIN_CLASS(TKivVFileList, TKivVStrings)
  KIV_PROP(DefMasks, GetDefMasks, SetDefMasks)
  KIV_PROP(RegistryPath, GetRegistryPath, SetRegistryPath)
KIV_END_CLASS

TKivVFileList::TKivVFileList(TComponent* AOwner) : TKivVStrings(AOwner) {
  // The file names are derived from the masks, so this list is a plain one without a callback.
  // Only the masks report changes.
  FItems = new TStringList();
  FDefMasks = new TStringList();
  FDefMasks->Add("*.*");
  FMasks = new TKivShieldedStringList(MakeMethod<&TKivVFileList::MasksChanged>(this));
}

// FItems is left to the base destructor, which frees it for both kinds of list.
TKivVFileList::~TKivVFileList() {
  FreeAndNil(FMasks);
  FreeAndNil(FDefMasks);
}

void TKivVFileList::LoadFromRegistry() {
  SetUpdating(true);
  String text;
  if (RegGetString(GetRegistryPath(), text)) {
    TStringList* read = new TStringList();
    read->SetCommaText(text);
    FMasks->Assign(read);
    delete read;
  } else {
    FMasks->Assign(FDefMasks);
  }
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVFileList::SaveToRegistry() {
  ValueNeeded();
  RegSetString(GetRegistryPath(), FMasks->CommaText());
}

// The order matters: ValueNeeded comes first because the masks must be in place before ItemsNeeded
// searches with them.
TStrings* TKivVFileList::GetItems() {
  ValueNeeded();
  ItemsNeeded();
  return FItems;
}

void TKivVFileList::SetMasks(TStrings* masks) { FMasks->Assign(masks); }

void TKivVFileList::SetDefMasks(TStrings* masks) {
  FDefMasks->Assign(masks);
  if (ComponentState().Contains(csDesigning)) SetMasks(masks);
}

// The names found so far belong to the old masks, so they are dropped even during the first load,
// when nothing is reported. The new search waits until GetItems is called.
void TKivVFileList::MasksChanged(TObject*) {
  FItemsValid = false;
  if (FLoaded) Changed(vnChange);
}

// Searches the disk once per change of the masks. Files that appear or vanish later do not alter
// the list until the masks change again.
void TKivVFileList::ItemsNeeded() {
  if (FItemsValid) return;
  FItemsValid = true;
  FItems->Clear();
  TCursor oldCursor = Screen ? Screen->Cursor() : crDefault;
  for (int m = 0; m < FMasks->Count(); ++m) {
    String mask = FMasks->Strings(m);
    String dir = ExtractFilePath(mask);
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA(mask.c_str(), &data);
    // A mask that matches nothing or names a missing folder is skipped, and the remaining masks
    // are still searched.
    if (find == INVALID_HANDLE_VALUE) continue;
    do {
      String name = dir + data.cFileName;
      // Masks may overlap: a.txt matches both *.txt and a.*, but is listed once.
      if (FItems->IndexOf(name) < 0) FItems->Add(name);
      if (FItems->Count() > 100 && Screen) Screen->SetCursor(crHourGlass);
    } while (FindNextFileA(find, &data));
    FindClose(find);
  }
  // The count only grows during the search, so this condition holds exactly when the hourglass was
  // set above.
  if (FItems->Count() > 100 && Screen) Screen->SetCursor(oldCursor);
}
