#include "classes.h"

#include <algorithm>
#include <cassert>

// ---------------------------------------------------------------------------------------------
// TObject

TObject::~TObject() = default;

// The class record is made on the first call and is not deleted here, so it can still be asked for
// while other static objects are being destroyed.
const TMetaClass* TObject::StaticClass() {
  static const TMetaClass* const Meta = new TMetaClass("TObject", nullptr, nullptr, nullptr);
  return Meta;
}

const TMetaClass* TObject::ClassType() const { return StaticClass(); }
String TObject::ClassName() const { return ClassType()->ClassName(); }
bool TObject::InheritsFrom(const TMetaClass* AClass) const {
  return ClassType()->InheritsFrom(AClass);
}

void TObject::Free() {
  if (FFreeing) return;  // already on its way out (a notice handler freeing it again)
  // Set before the hooks run, because they can call out to handlers that reach this object again.
  // The hooks come before delete since a virtual call made from a destructor no longer reaches the
  // overrides of derived classes.
  FFreeing = true;
  BeforeDestruction();
  PrepareDestroy();
  delete this;
}

// Form for pointers that may be null; the member form needs an object because it reads FFreeing.
void TObject::Free(TObject* Obj) {
  if (Obj) Obj->Free();
}

void TObject::AfterConstruction() {}
void TObject::BeforeDestruction() {}
void TObject::PrepareDestroy() {}

// ---------------------------------------------------------------------------------------------
// TPersistent

KIV_BEGIN_ABSTRACT_CLASS(TPersistent, TObject)
KIV_END_CLASS

void TPersistent::Assign(TPersistent* Source) {
  // The source gets the chance to write itself into this object. A class that can read a certain
  // source type handles it in its own Assign and passes everything else on to here, as TStrings
  // and TCollection do.
  if (Source)
    Source->AssignTo(this);
  else
    AssignError(nullptr);
}

// The default knows no target, so it fails. The error is raised on Dest to get the order right: a
// TStringList assigned to a TCollection gives "Cannot assign a TStringList to a TCollection".
void TPersistent::AssignTo(TPersistent* Dest) { Dest->AssignError(this); }

TPersistent* TPersistent::GetOwner() { return nullptr; }

void TPersistent::AssignError(TPersistent* Source) {
  String SourceName = Source ? Source->ClassName() : String("nil");
  throw EConvertError(
      Format("Cannot assign a %s to a %s", SourceName.c_str(), ClassName().c_str()));
}

// ---------------------------------------------------------------------------------------------
// TList

TList::~TList() = default;

// Does not return. The callers rely on this and index straight after their range check.
void TList::Error(int Index) {
  throw EListError(Format("List index out of bounds (%d)", Index));
}

int TList::Add(void* Item) {
  FItems.push_back(Item);
  return Count() - 1;
}

void TList::Insert(int Index, void* Item) {
  // Index may equal Count, which appends; Delete and Items accept at most Count - 1.
  if (Index < 0 || Index > Count()) Error(Index);
  FItems.insert(FItems.begin() + Index, Item);
}

// Takes out the first match only and returns the index it had, or -1 when the item is not in the
// list.
int TList::Remove(void* Item) {
  int I = IndexOf(Item);
  if (I >= 0) Delete(I);
  return I;
}

void TList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) Error(Index);
  FItems.erase(FItems.begin() + Index);
}

int TList::IndexOf(void* Item) const {
  for (int I = 0; I < Count(); ++I)
    if (FItems[static_cast<size_t>(I)] == Item) return I;
  return -1;
}

// Forgets the pointers without freeing what they point to; the list does not own its items.
void TList::Clear() { FItems.clear(); }

void* TList::Items(int Index) const {
  if (Index < 0 || Index >= Count()) Error(Index);
  return FItems[static_cast<size_t>(Index)];
}

void TList::SetItem(int Index, void* Item) {
  if (Index < 0 || Index >= Count()) Error(Index);
  FItems[static_cast<size_t>(Index)] = Item;
}

void TList::Exchange(int Index1, int Index2) {
  if (Index1 < 0 || Index1 >= Count()) Error(Index1);
  if (Index2 < 0 || Index2 >= Count()) Error(Index2);
  std::swap(FItems[static_cast<size_t>(Index1)], FItems[static_cast<size_t>(Index2)]);
}

// NewIndex is the position after the move. With A B C D, Move(0, 2) first leaves B C D and then
// inserts at 2, giving B C A D. Both indexes are checked before the erase, so a bad one leaves the
// list as it was, but two equal indexes return without any check.
void TList::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  if (NewIndex < 0 || NewIndex >= Count()) Error(NewIndex);
  void* Item = Items(CurIndex);
  FItems.erase(FItems.begin() + CurIndex);
  FItems.insert(FItems.begin() + NewIndex, Item);
}

// ---------------------------------------------------------------------------------------------
// TComponent

KIV_BEGIN_CLASS(TComponent, TPersistent)
  KIV_PROP(Name, Name, SetName)
  KIV_PROP(Tag, Tag, SetTag)
KIV_END_CLASS

TComponent::TComponent(TComponent* AOwner) {
  // This runs before the constructors of derived classes, so whoever gets the opInsert notice sees
  // a component whose derived part is not built yet.
  if (AOwner) AOwner->InsertComponent(this);
}

namespace {
TComponentWatch* gComponentWatches = nullptr;  // the innermost first
}  // namespace

TComponentWatch::TComponentWatch(TComponent* AComponent)
    : FComponent(AComponent), FNext(gComponentWatches) {
  gComponentWatches = this;
}

TComponentWatch::~TComponentWatch() {
  for (TComponentWatch** P = &gComponentWatches; *P; P = &(*P)->FNext)
    if (*P == this) {
      *P = FNext;
      break;
    }
}

TComponent::~TComponent() {
  for (TComponentWatch* W = gComponentWatches; W; W = W->FNext)
    if (W->FComponent == this) W->FComponent = nullptr;
  // Components end through Free(), which has already sent the free notifications and freed
  // the child controls while every override was in place.
  assert(FreeInProgress() && "a component must be ended with Free()");
  if (!FreeInProgress()) {
    Destroying();
    SendFreeNotifications();
  }
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

TComponent* TComponent::Components(int Index) const {
  if (Index < 0 || Index >= ComponentCount()) TList::Error(Index);
  return FComponents[static_cast<size_t>(Index)];
}

int TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& L = FOwner->FComponents;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

// Looks only at directly owned components and ignores case. An empty name finds nothing, since
// several components may be unnamed at once.
TComponent* TComponent::FindComponent(const String& AName) const {
  if (AName.empty()) return nullptr;
  for (TComponent* C : FComponents)
    if (SameText(C->FName, AName)) return C;
  return nullptr;
}

// Only links the two sides. Checks, field references and notices are left to InsertComponent.
void TComponent::Insert(TComponent* AComponent) {
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
}

void TComponent::Remove(TComponent* AComponent) {
  auto It = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (It != FComponents.end()) FComponents.erase(It);
  AComponent->FOwner = nullptr;
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (AComponent->FOwner == this) return;
  // A component has one owner at a time, so the old one lets go first, with its own opRemove
  // notice and its field cleared.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  ValidateRename(AComponent, String(), AComponent->FName);
  Insert(AComponent);
  // Needs FOwner, so it must follow Insert.
  AComponent->SetReference(true);
  if (FComponentState.Contains(csDesigning)) AComponent->SetDesigning(true);
  // Sent last, when the component is already in the list, so it receives the notice of its own
  // insertion too.
  Notification(AComponent, opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  if (AComponent->FOwner != this) return;
  // The notice goes out while the component is still listed and linked. SetReference then needs
  // FOwner to find the field, so Remove has to be last.
  Notification(AComponent, opRemove);
  AComponent->SetReference(false);
  Remove(AComponent);
}

void TComponent::DestroyComponents() {
  // Frees the newest first. Each is unlinked before Free, so its destructor finds no owner and
  // does not call RemoveComponent. The list is tested afresh on each pass because freeing one
  // component may free others.
  while (!FComponents.empty()) {
    TComponent* C = FComponents.back();
    Remove(C);
    C->Free();
  }
}

// Keeps a field of the owner in step with the component of the same name: one named Button1 is
// stored in the owner's Button1 field, or that field is set to null. Unnamed components and names
// without a field are skipped.
void TComponent::SetReference(bool Enable) {
  if (!FOwner || FName.empty()) return;
  const TFieldEntry* F = FOwner->ClassType()->FindField(FName);
  if (F) F->SetFn(FOwner, Enable ? this : nullptr);
}

// The comparison is exact, so a change of case alone still goes through. An empty name is accepted
// and skips the identifier check.
void TComponent::SetName(const String& NewName) {
  if (FName == NewName) return;
  if (!NewName.empty() && !IsValidIdent(NewName))
    throw EComponentError(Format("'%s' is not a valid component name", NewName.c_str()));
  // The owner does the check because it knows the sibling names. It comes before any change, so a
  // refused name leaves the component as it was.
  if (FOwner)
    FOwner->ValidateRename(this, FName, NewName);
  else
    ValidateRename(nullptr, FName, NewName);
  // SetReference looks the field up by the current FName, so the old field must be cleared before
  // the name changes and the new one set after.
  SetReference(false);
  FName = NewName;
  SetReference(true);
}

void TComponent::ValidateRename(TComponent* AComponent, const String& CurName,
                                const String& NewName) {
  // Going from button1 to Button1 counts as the same name and needs no search for duplicates.
  if (AComponent && !SameText(CurName, NewName) && AComponent->FOwner == this) {
    TComponent* Other = FindComponent(NewName);
    if (Other && Other != AComponent)
      throw EComponentError(Format("A component named %s already exists", NewName.c_str()));
  }
}

void TComponent::SetDesigning(bool Value, bool SetChildren) {
  SetComponentStateFlag(csDesigning, Value);
  if (SetChildren)
    for (TComponent* C : FComponents) C->SetDesigning(Value, true);
}

void TComponent::SetComponentStateFlag(TComponentStateFlag Flag, bool On) {
  if (On)
    FComponentState.Include(Flag);
  else
    FComponentState.Exclude(Flag);
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  // Drops the link on both sides, so neither component later notifies one that is gone.
  if (Operation == opRemove && AComponent) RemoveFreeNotification(AComponent);
  int I = ComponentCount() - 1;
  while (I >= 0) {
    FComponents[static_cast<size_t>(I)]->Notification(AComponent, Operation);
    --I;
    if (I >= ComponentCount()) I = ComponentCount() - 1;
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent || AComponent == this) return;
  // Siblings under one owner need no entry, since RemoveComponent passes the notice to all of the
  // owner's components. Otherwise both sides record each other, so whichever goes first can tell
  // the other. The search before adding also ends the mutual calls: the third call finds its entry
  // and stops.
  if (!FOwner || AComponent->FOwner != FOwner) {
    if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) ==
        FFreeNotifies.end()) {
      FFreeNotifies.push_back(AComponent);
      AComponent->FreeNotification(this);
    }
  }
  FComponentState.Include(csFreeNotification);
}

void TComponent::RemoveNotification(TComponent* AComponent) {
  auto It = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (It != FFreeNotifies.end()) FFreeNotifies.erase(It);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  RemoveNotification(AComponent);
  AComponent->RemoveNotification(this);
}

void TComponent::SendFreeNotifications() {
  int I = static_cast<int>(FFreeNotifies.size()) - 1;
  while (I >= 0) {
    FFreeNotifies[static_cast<size_t>(I)]->Notification(this, opRemove);
    --I;
    if (I >= static_cast<int>(FFreeNotifies.size())) I = static_cast<int>(FFreeNotifies.size()) - 1;
  }
  // Whoever did not drop us in its Notification forgets us now.
  while (!FFreeNotifies.empty()) {
    TComponent* C = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    C->RemoveNotification(this);
  }
}

void TComponent::Loaded() { FComponentState.Exclude(csLoading); }
TComponent* TComponent::GetChildOwner() { return nullptr; }
TComponent* TComponent::GetChildParent() { return this; }
void TComponent::GetChildren(TGetChildProc, TComponent*) {}
void TComponent::SetParentComponent(TComponent*) {}
TComponent* TComponent::GetParentComponent() const { return nullptr; }
bool TComponent::HasParent() const { return false; }
TPersistent* TComponent::GetOwner() { return FOwner; }

// Marks the whole tree of owned components before any of it is freed, so code run during the
// teardown can tell that a component is on its way out. The flag also stops a second walk.
void TComponent::Destroying() {
  if (FComponentState.Contains(csDestroying)) return;
  FComponentState.Include(csDestroying);
  for (TComponent* C : FComponents) C->Destroying();
}

void TComponent::BeforeDestruction() {
  if (!FComponentState.Contains(csDestroying)) Destroying();
}

void TComponent::ReadResourceStep() {}
void TComponent::Constructed() {}
void TComponent::ResourceRead() {}

void TComponent::PrepareDestroy() {
  // Others hear of the end before the children go, while this component is still complete.
  SendFreeNotifications();
  FreeChildren();
}

void TComponent::FreeChildren() {}

// Runs the steps that must wait until all constructors are done, so that virtual calls reach the
// final class. If one throws, the instance is freed and the exception passed on, so the caller
// must not free it again. The instance must come from new, because Free deletes it.
TComponent* CompleteCreation(TComponent* Instance) {
  try {
    Instance->ReadResourceStep();
    Instance->Constructed();
    Instance->AfterConstruction();
  } catch (...) {
    Instance->Free();
    throw;
  }
  return Instance;
}

// ---------------------------------------------------------------------------------------------
// TStrings

KIV_BEGIN_ABSTRACT_CLASS(TStrings, TPersistent)
KIV_END_CLASS

TStrings::~TStrings() = default;

int TStrings::Add(const String& S) {
  int Result = GetCount();
  Insert(Result, S);
  return Result;
}

int TStrings::AddObject(const String& S, TObject* AObject) {
  int Result = Add(S);
  PutObject(Result, AObject);
  return Result;
}

void TStrings::AddStrings(TStrings* Strings) {
  TUpdateGuard Update(this);
  for (int I = 0; I < Strings->Count(); ++I) AddObject(Strings->Get(I), Strings->GetObject(I));
}

void TStrings::Assign(TPersistent* Source) {
  if (TStrings* S = dynamic_cast<TStrings*>(Source)) {
    TUpdateGuard Update(this);
    if (S != this) {
      Clear();
      AddStrings(S);
    }
    return;
  }
  TPersistent::Assign(Source);
}

void TStrings::BeginUpdate() {
  // Called while the count is still zero, because TStringList::Changing is silent at any other
  // count. EndUpdate lowers the count first for the same reason.
  if (FUpdateCount == 0) SetUpdateState(true);
  ++FUpdateCount;
}

void TStrings::EndUpdate() {
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  if (FUpdateCount == 0) SetUpdateState(false);
}

void TStrings::InsertObject(int Index, const String& S, TObject* AObject) {
  Insert(Index, S);
  PutObject(Index, AObject);
}

// Ignores case through CompareStrings, and returns the first match or -1.
int TStrings::IndexOf(const String& S) const {
  for (int I = 0; I < GetCount(); ++I)
    if (CompareStrings(Get(I), S) == 0) return I;
  return -1;
}

int TStrings::IndexOfObject(TObject* AObject) const {
  for (int I = 0; I < GetCount(); ++I)
    if (GetObject(I) == AObject) return I;
  return -1;
}

void TStrings::Exchange(int Index1, int Index2) {
  TUpdateGuard Update(this);
  String S = Get(Index1);
  TObject* O = GetObject(Index1);
  Put(Index1, Get(Index2));
  PutObject(Index1, GetObject(Index2));
  Put(Index2, S);
  PutObject(Index2, O);
}

void TStrings::Move(int CurIndex, int NewIndex) {
  if (CurIndex == NewIndex) return;
  TUpdateGuard Update(this);
  String S = Get(CurIndex);
  TObject* O = GetObject(CurIndex);
  Delete(CurIndex);
  InsertObject(NewIndex, S, O);
}

// Unlike IndexOf this respects case, and it compares the strings only, not their objects.
bool TStrings::Equals(TStrings* Strings) const {
  if (Strings->Count() != Count()) return false;
  for (int I = 0; I < Count(); ++I)
    if (Get(I) != Strings->Get(I)) return false;
  return true;
}

static bool NeedsQuotes(const String& S) {
  for (char C : S)
    if (static_cast<unsigned char>(C) <= ' ' || C == '"' || C == ',') return true;
  return false;
}

String TStrings::CommaText() const {
  int N = GetCount();
  // A single empty item needs its quotes; otherwise the result would be the same empty text as for
  // an empty list.
  if (N == 1 && Get(0).empty()) return "\"\"";
  String R;
  for (int I = 0; I < N; ++I) {
    if (I > 0) R += ',';
    String S = Get(I);
    // Quotes inside an item are doubled. The items a b, x"y and c give "a b","x""y",c.
    if (NeedsQuotes(S)) {
      R += '"';
      for (char C : S) {
        if (C == '"') R += '"';
        R += C;
      }
      R += '"';
    } else {
      R += S;
    }
  }
  return R;
}

void TStrings::SetCommaText(const String& Value) {
  // The text ends at the first NUL, as a C string would.
  String V = Value.substr(0, Value.find('\0'));
  size_t I = 0, N = V.size();
  auto Blank = [&](size_t P) { return static_cast<unsigned char>(V[P]) <= ' '; };
  TUpdateGuard Update(this);
  Clear();
  while (I < N && Blank(I)) ++I;
  while (I < N) {
    String Item;
    if (V[I] == '"') {
      ++I;
      while (I < N) {
        if (V[I] == '"') {
          if (I + 1 < N && V[I + 1] == '"') {
            Item += '"';
            I += 2;
            continue;
          }
          ++I;
          break;
        }
        Item += V[I++];
      }
    } else {
      while (I < N && !Blank(I) && V[I] != ',') Item += V[I++];
    }
    Add(Item);
    while (I < N && Blank(I)) ++I;
    if (I < N && V[I] == ',') {
      ++I;
      while (I < N && Blank(I)) ++I;
    }
  }
}

// Every line gets a line end, the last one too. SetText adds no empty item for a final line end,
// so the two fit together.
String TStrings::Text() const {
  String R;
  for (int I = 0; I < GetCount(); ++I) {
    R += Get(I);
    R += "\r\n";
  }
  return R;
}

void TStrings::SetText(const String& Value) {
  TUpdateGuard Update(this);
  Clear();
  size_t I = 0, N = Value.size();
  while (I < N) {
    size_t J = I;
    while (J < N && Value[J] != '\r' && Value[J] != '\n') ++J;
    Add(Value.substr(I, J - I));
    if (J < N && Value[J] == '\r') ++J;
    if (J < N && Value[J] == '\n') ++J;
    I = J;
  }
}

TObject* TStrings::GetObject(int) const { return nullptr; }

void TStrings::Put(int Index, const String& S) {
  // Read before the Delete, which would lose the object along with the old string.
  TObject* O = GetObject(Index);
  Delete(Index);
  InsertObject(Index, S, O);
}

void TStrings::PutObject(int, TObject*) {}
void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const String& S1, const String& S2) const {
  return AnsiCompareText(S1, S2);
}

void TStrings::Error(int Index) const { TList::Error(Index); }

// ---------------------------------------------------------------------------------------------
// TStringList

KIV_BEGIN_CLASS(TStringList, TStrings)
KIV_END_CLASS

TStringList::~TStringList() {
  // The handlers are dropped first, so nothing that happens later in the destruction can call
  // them.
  OnChange = nullptr;
  OnChanging = nullptr;
}

// Silent inside an update; the outermost BeginUpdate and EndUpdate report once through
// SetUpdateState instead.
void TStringList::Changing() {
  if (UpdateCount() == 0 && OnChanging) OnChanging(this);
}

void TStringList::Changed() {
  if (UpdateCount() == 0 && OnChange) OnChange(this);
}

void TStringList::SetUpdateState(bool Updating) {
  if (Updating)
    Changing();
  else
    Changed();
}

int TStringList::Add(const String& S) { return AddObject(S, nullptr); }

int TStringList::AddObject(const String& S, TObject* AObject) {
  int Result = GetCount();
  InsertObject(Result, S, AObject);
  return Result;
}

void TStringList::Clear() {
  // An empty list has nothing to change, so no events are raised.
  if (FList.empty()) return;
  Changing();
  FList.clear();
  Changed();
}

void TStringList::Delete(int Index) {
  if (Index < 0 || Index >= GetCount()) Error(Index);
  Changing();
  FList.erase(FList.begin() + Index);
  Changed();
}

void TStringList::Insert(int Index, const String& S) { InsertObject(Index, S, nullptr); }

void TStringList::InsertObject(int Index, const String& S, TObject* AObject) {
  // Index may equal the count, which AddObject uses to append. The check comes before Changing, so
  // a bad index raises no event.
  if (Index < 0 || Index > GetCount()) Error(Index);
  Changing();
  FList.insert(FList.begin() + Index, TItem{S, AObject});
  Changed();
}

void TStringList::Exchange(int Index1, int Index2) {
  if (Index1 < 0 || Index1 >= GetCount()) Error(Index1);
  if (Index2 < 0 || Index2 >= GetCount()) Error(Index2);
  // Swaps string and object together under one pair of events, where the inherited version
  // replaces them one by one.
  Changing();
  std::swap(FList[static_cast<size_t>(Index1)], FList[static_cast<size_t>(Index2)]);
  Changed();
}

String TStringList::Get(int Index) const {
  if (Index < 0 || Index >= GetCount()) Error(Index);
  return FList[static_cast<size_t>(Index)].S;
}

int TStringList::GetCount() const { return static_cast<int>(FList.size()); }

TObject* TStringList::GetObject(int Index) const {
  if (Index < 0 || Index >= GetCount()) Error(Index);
  return FList[static_cast<size_t>(Index)].Obj;
}

void TStringList::Put(int Index, const String& S) {
  if (Index < 0 || Index >= GetCount()) Error(Index);
  Changing();
  // Changes the string in place, so the object stays attached without the delete and insert of the
  // inherited Put.
  FList[static_cast<size_t>(Index)].S = S;
  Changed();
}

void TStringList::PutObject(int Index, TObject* AObject) {
  if (Index < 0 || Index >= GetCount()) Error(Index);
  Changing();
  FList[static_cast<size_t>(Index)].Obj = AObject;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Collections

KIV_BEGIN_CLASS(TCollectionItem, TPersistent)
KIV_END_CLASS

TCollectionItem::TCollectionItem(TCollection* ACollection) {
  if (ACollection) ACollection->InsertItem(this);
}

TCollectionItem::~TCollectionItem() {
  // Leaving the collection is what takes a freed item off the list; TCollection::Delete and Clear
  // depend on it.
  if (FCollection) FCollection->RemoveItem(this);
}

void TCollectionItem::SetCollection(TCollection* Value) {
  if (FCollection == Value) return;
  if (FCollection) FCollection->RemoveItem(this);
  if (Value) {
    // RemoveItem has already reported to the old collection, but InsertItem reports nothing, so
    // the new one is told separately. The item also gets a new ID there.
    Value->InsertItem(this);
    Value->Changed();
  }
}

int TCollectionItem::Index() const {
  if (!FCollection) return -1;
  auto& L = FCollection->FItems;
  auto It = std::find(L.begin(), L.end(), this);
  return It == L.end() ? -1 : static_cast<int>(It - L.begin());
}

void TCollectionItem::SetIndex(int Value) {
  int Cur = Index();
  // An item without a collection is left alone, and so is one already in place.
  if (Cur < 0 || Cur == Value) return;
  auto& L = FCollection->FItems;
  if (Value < 0 || Value >= static_cast<int>(L.size())) TList::Error(Value);
  L.erase(L.begin() + Cur);
  L.insert(L.begin() + Value, this);
  // The items between the two positions shift as well, so the report covers all of them.
  Changed(true);
}

TPersistent* TCollectionItem::GetOwner() { return FCollection; }
String TCollectionItem::DisplayName() const { return ClassName(); }

void TCollectionItem::Changed(bool AllItems) {
  // A null item tells Update that any item may have changed; otherwise it names the one that did.
  if (FCollection && FCollection->FUpdateCount == 0)
    FCollection->Update(AllItems ? nullptr : this);
}

KIV_BEGIN_CLASS(TCollection, TPersistent)
KIV_END_CLASS

TCollection::TCollection(TCollectionItemClass AItemClass) : FItemClass(AItemClass) {}

TCollection::~TCollection() {
  FUpdateCount = 1;  // no reports while going away
  // Clear raises the count from 1 to 2 and lowers it to 1 again, so it does not reach zero and
  // Update is not called.
  Clear();
}

TCollectionItem* TCollection::Add() {
  // There is no InsertItem call here because an item given this collection joins it in its
  // constructor.
  TCollectionItem* Item = FItemClass->CreateItem(this);
  Added(Item);
  Changed();
  return Item;
}

TCollectionItem* TCollection::Insert(int Index) {
  TCollectionItem* Item = Add();
  // The new item starts at the end and is then moved, which gives a second report unless an update
  // is open or it is already in place.
  Item->SetIndex(Index);
  return Item;
}

void TCollection::Delete(int Index) {
  TCollectionItem* Item = Items(Index);
  // Called while the item is still in the list. Clear frees its items without this hook.
  Deleting(Item);
  Item->Free();
}

void TCollection::Clear() {
  if (FItems.empty()) return;
  TUpdateGuard Update(this);
  while (!FItems.empty()) FItems.back()->Free();
}

TCollectionItem* TCollection::Items(int Index) const {
  if (Index < 0 || Index >= Count()) TList::Error(Index);
  return FItems[static_cast<size_t>(Index)];
}

TCollectionItem* TCollection::FindItemID(int ID) const {
  for (TCollectionItem* I : FItems)
    if (I->FID == ID) return I;
  return nullptr;
}

void TCollection::BeginUpdate() { ++FUpdateCount; }

void TCollection::EndUpdate() {
  if (FUpdateCount == 0) return;
  --FUpdateCount;
  // Changed tests the count itself, so ending a nested update reports nothing. An EndUpdate
  // without a matching BeginUpdate has already returned above.
  Changed();
}

void TCollection::Assign(TPersistent* Source) {
  if (TCollection* C = dynamic_cast<TCollection*>(Source)) {
    TUpdateGuard Update(this);
    if (C != this) {
      Clear();
      for (int I = 0; I < C->Count(); ++I) Add()->Assign(C->Items(I));
    }
    return;
  }
  TPersistent::Assign(Source);
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Changed() {
  if (FUpdateCount == 0) Update(nullptr);
}

void TCollection::Added(TCollectionItem*) {}
void TCollection::Deleting(TCollectionItem*) {}

void TCollection::InsertItem(TCollectionItem* Item) {
  FItems.push_back(Item);
  Item->FCollection = this;
  // IDs count upwards and do not follow the position, so FindItemID still finds an item after it
  // has moved.
  Item->FID = FNextID++;
}

void TCollection::RemoveItem(TCollectionItem* Item) {
  auto It = std::find(FItems.begin(), FItems.end(), Item);
  if (It != FItems.end()) FItems.erase(It);
  // Cleared before the report, so a handler in Update sees the item already detached.
  Item->FCollection = nullptr;
  Changed();
}

KIV_BEGIN_CLASS(TOwnedCollection, TCollection)
KIV_END_CLASS

TOwnedCollection::TOwnedCollection(TPersistent* AOwner, TCollectionItemClass AItemClass)
    : TCollection(AItemClass), FOwner(AOwner) {}

TPersistent* TOwnedCollection::GetOwner() { return FOwner; }
