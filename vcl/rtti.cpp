/*
 * Gives code access by name to enumerations, classes and properties at run time. Type information
 * turns identifiers into numbers and back; metaclasses search their own tables and then those of
 * their ancestors; a process-wide registry finds a class by its name. The property functions
 * taking a name resolve it through NeedProp to a TPropInfo, and the overloads taking a TPropInfo
 * check its kind, and before a write its setter, then call the stored function pointer.
 * Enumeration and set properties travel as ordinals and use the type information only for their
 * text.
 */
#include "rtti.h"

#include "classes.h"

// ---------------------------------------------------------------------------------------------
// Type information

static String StripBlanks(const String& S) {
  String R;
  // Inner blanks and control characters go too, not just those at the ends. The unsigned cast
  // keeps bytes above 127, which compare as negative where char is signed.
  for (char C : S)
    if (static_cast<unsigned char>(C) > ' ') R += C;
  return R;
}

// List is comma-separated text in which "=" sets the counter and later names count on from there:
// "A, B=5, C" gives A 0, B 5 and C 6. A null List leaves no identifiers.
TTypeInfo::TTypeInfo(const char* AName, TTypeKind AKind, const char* List)
    : Name(AName), Kind(AKind) {
  String All = StripBlanks(List ? List : "");
  int Next = 0;
  size_t I = 0;
  while (I < All.size()) {
    size_t J = All.find(',', I);
    if (J == String::npos) J = All.size();
    String Item = All.substr(I, J - I);
    size_t Eq = Item.find('=');
    if (Eq != String::npos) {
      Next = StrToInt(Item.substr(Eq + 1));
      Item = Item.substr(0, Eq);
    }
    // An item without a name uses up no number, so "A,,B" gives A 0 and B 1.
    if (!Item.empty()) Idents.push_back({Next++, Item});
    I = J + 1;
  }
}

// Entries are kept as given; values may repeat or come in any order, and lookups take the first
// match.
TTypeInfo::TTypeInfo(const char* AName, TTypeKind AKind, std::initializer_list<TIdentEntry> L)
    : Name(AName), Kind(AKind), Idents(L) {}

// The table is searched first, ignoring case, and the optional procedure is asked only when it has
// no match. Value has meaning only when the result is true.
bool TTypeInfo::IdentToInt(const String& Ident, int& Value) const {
  for (const TIdentEntry& E : Idents)
    if (SameText(E.Name, Ident)) {
      Value = E.Value;
      return true;
    }
  return IdentToIntProc && IdentToIntProc(Ident, Value);
}

// When several names share a value, the first listed is returned: with "A=1,B=1" both names read
// as 1, but 1 is written as A.
bool TTypeInfo::IntToIdent(int Value, String& Ident) const {
  for (const TIdentEntry& E : Idents)
    if (E.Value == Value) {
      Ident = E.Name;
      return true;
    }
  return IntToIdentProc && IntToIdentProc(Value, Ident);
}

String GetEnumName(const TTypeInfo* Info, int Value) {
  String S;
  if (Info && Info->IntToIdent(Value, S)) return S;
  return String();
}

// Returns -1 for an unknown name or null Info. An enumeration that has -1 as a real value needs
// IdentToInt, whose result tells the two apart.
int GetEnumValue(const TTypeInfo* Info, const String& Name) {
  int V;
  if (Info && Info->IdentToInt(Name, V)) return V;
  return -1;
}

String SetToString(const TTypeInfo* ElemInfo, unsigned long Bits, bool Brackets) {
  String R;
  for (int I = 0; I < 32; ++I)
    if (Bits & (1ul << I)) {
      if (!R.empty()) R += ',';
      R += GetEnumName(ElemInfo, I);
    }
  return Brackets ? "[" + R + "]" : R;
}

// The reverse of SetToString: "[A, C]" gives 1 | 4 = 5. Blanks and either bracket are optional,
// and empty text is the empty set.
unsigned long StringToSet(const TTypeInfo* ElemInfo, const String& Value) {
  String S = StripBlanks(Value);
  if (!S.empty() && S.front() == '[') S.erase(0, 1);
  if (!S.empty() && S.back() == ']') S.pop_back();
  unsigned long Bits = 0;
  size_t I = 0;
  while (I < S.size()) {
    size_t J = S.find(',', I);
    if (J == String::npos) J = S.size();
    String Item = S.substr(I, J - I);
    int V = GetEnumValue(ElemInfo, Item);
    // This must come before the shift: an unknown name arrives as -1, and a shift by a negative
    // count, or by 32 or more where unsigned long has 32 bits, is undefined.
    if (V < 0 || V > 31) throw EPropertyError(Format("Invalid property element: %s", Item.c_str()));
    Bits |= 1ul << V;
    I = J + 1;
  }
  return Bits;
}

// ---------------------------------------------------------------------------------------------
// Metaclasses

bool TPropInfo::IsWritable() const {
  // Each kind has its own setter slot, the four ordinal kinds sharing one, so a new kind needs a
  // case here or it reports as read-only.
  switch (Kind) {
    case tkInteger:
    case tkBool:
    case tkEnumeration:
    case tkSet:
      return SetOrdFn != nullptr;
    case tkString:
      return SetStrFn != nullptr;
    case tkFloat:
      return SetFloatFn != nullptr;
    case tkClass:
      return SetObjFn != nullptr;
    case tkMethod:
      return SetMethodFn != nullptr;
    default:
      return false;
  }
}

// A class counts as inheriting from itself; a null C gives false.
bool TMetaClass::InheritsFrom(const TMetaClass* C) const {
  for (const TMetaClass* M = this; M; M = M->ClassParent())
    if (M == C) return true;
  return false;
}

TComponent* TMetaClass::Create(TComponent* AOwner) const {
  if (!FFactory)
    throw EComponentError(Format("Cannot create an instance of %s", FName.c_str()));
  // The new instance goes through CompleteCreation before the caller gets it, a step CreateItem
  // does not have.
  return CompleteCreation(FFactory(AOwner));
}

TCollectionItem* TMetaClass::CreateItem(TCollection* ACollection) const {
  if (!FItemFactory)
    throw EComponentError(Format("Cannot create an instance of %s", FName.c_str()));
  return FItemFactory(ACollection);
}

// The search runs from the class towards its ancestors, so a redeclared property hides the
// inherited one. The result points into the class's table and is not the caller's to free.
const TPropInfo* TMetaClass::FindProp(const String& Name) const {
  for (const TMetaClass* M = this; M; M = M->ClassParent())
    for (const TPropInfo& P : M->FProps)
      if (SameText(P.Name, Name)) return &P;
  return nullptr;
}

const TMethodEntry* TMetaClass::FindMethod(const String& Name) const {
  for (const TMetaClass* M = this; M; M = M->ClassParent())
    for (const TMethodEntry& E : M->FMethods)
      if (SameText(E.Name, Name)) return &E;
  return nullptr;
}

const TFieldEntry* TMetaClass::FindField(const String& Name) const {
  for (const TMetaClass* M = this; M; M = M->ClassParent())
    for (const TFieldEntry& E : M->FFields)
      if (SameText(E.Name, Name)) return &E;
  return nullptr;
}

// Matches the type of a declared field, not the field's name, and does so without the registry.
// Fields that report no class are skipped.
const TMetaClass* TMetaClass::FindFieldClass(const String& ClassName) const {
  for (const TMetaClass* M = this; M; M = M->ClassParent())
    for (const TFieldEntry& E : M->FFields) {
      const TMetaClass* C = E.FieldClass();
      if (C && SameText(C->ClassName(), ClassName)) return C;
    }
  return nullptr;
}

std::vector<const TPropInfo*> TMetaClass::GetPropList() const {
  std::vector<const TMetaClass*> Chain;
  // Inserting at the front puts the root ancestor first, so inherited properties precede those of
  // descendants.
  for (const TMetaClass* M = this; M; M = M->ClassParent()) Chain.insert(Chain.begin(), M);
  std::vector<const TPropInfo*> R;
  for (const TMetaClass* M : Chain)
    for (const TPropInfo& P : M->FProps) {
      bool Replaced = false;
      for (const TPropInfo*& Q : R)
        if (SameText(Q->Name, P.Name)) {
          // Q refers to the slot in R, so a redeclared property replaces the inherited one in its
          // place: a base with A, B and a descendant with B, C list as A, the descendant's B, C.
          Q = &P;
          Replaced = true;
        }
      if (!Replaced) R.push_back(&P);
    }
  return R;
}

// ---------------------------------------------------------------------------------------------
// Registry

namespace {
std::vector<const TMetaClass*>& Registry() {
  // Created on first use and never destroyed, so classes can be registered from static
  // initializers and looked up during shutdown, whatever the order of the source files.
  static std::vector<const TMetaClass*>* R = new std::vector<const TMetaClass*>();
  return *R;
}
}  // namespace

// Null and a class already present are ignored; a different class of the same name throws before
// the list changes. UnRegisterClass and GetClass rely on this uniqueness.
void RegisterClass(TPersistentClass AClass) {
  if (!AClass) return;
  for (const TMetaClass* C : Registry()) {
    if (C == AClass) return;
    if (C->ClassName() == AClass->ClassName())
      throw EFilerError(Format("A class named %s already exists", AClass->ClassName().c_str()));
  }
  Registry().push_back(AClass);
}

// LastIndex is inclusive: three classes take 2, and -1 registers nothing. If one throws, those
// before it stay registered.
void RegisterClasses(const TPersistentClass AClasses[], int LastIndex) {
  for (int I = 0; I <= LastIndex; ++I) RegisterClass(AClasses[I]);
}

void UnRegisterClass(TPersistentClass AClass) {
  auto& R = Registry();
  for (auto It = R.begin(); It != R.end(); ++It)
    if (*It == AClass) {
      R.erase(It);
      // Leaving at once matters, since erase has invalidated the iterator.
      return;
    }
}

// Names are compared exactly here, case included, unlike property, method and field names.
TPersistentClass GetClass(const String& ClassName) {
  for (const TMetaClass* C : Registry())
    if (C->ClassName() == ClassName) return C;
  return nullptr;
}

TPersistentClass FindClass(const String& ClassName) {
  TPersistentClass C = GetClass(ClassName);
  if (!C) throw EClassNotFound(Format("Class %s not found", ClassName.c_str()));
  return C;
}

// ---------------------------------------------------------------------------------------------
// Property access

const TPropInfo* GetPropInfo(const TMetaClass* AClass, const String& PropName) {
  return AClass ? AClass->FindProp(PropName) : nullptr;
}

const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName) {
  // Uses the actual class of the instance, so properties added by descendants are found through a
  // base pointer.
  return Instance ? Instance->ClassType()->FindProp(PropName) : nullptr;
}

bool IsPublishedProp(const TObject* Instance, const String& PropName) {
  return GetPropInfo(Instance, PropName) != nullptr;
}

static const TPropInfo* NeedProp(TObject* Instance, const String& PropName) {
  // A null Instance also yields no property here, so the name overloads throw EPropertyError for
  // it before any getter or setter runs.
  const TPropInfo* P = GetPropInfo(Instance, PropName);
  if (!P) throw EPropertyError(Format("Property %s does not exist", PropName.c_str()));
  return P;
}

[[noreturn]] static void InvalidKind(const TPropInfo* P) {
  throw EPropertyError(Format("Invalid property type: %s", P->Name.c_str()));
}

[[noreturn]] static void ReadOnly(const TPropInfo* P) {
  throw EPropertyError(Format("Property %s is read-only", P->Name.c_str()));
}

String GetStrProp(TObject* Instance, const TPropInfo* Prop) {
  if (Prop->Kind != tkString) InvalidKind(Prop);
  return Prop->GetStrFn(Instance);
}
String GetStrProp(TObject* Instance, const String& PropName) {
  return GetStrProp(Instance, NeedProp(Instance, PropName));
}
void SetStrProp(TObject* Instance, const TPropInfo* Prop, const String& Value) {
  // The kind is checked before the setter, so a property of another kind reports a wrong type
  // rather than read-only. The other setters keep this order.
  if (Prop->Kind != tkString) InvalidKind(Prop);
  if (!Prop->SetStrFn) ReadOnly(Prop);
  Prop->SetStrFn(Instance, Value);
}
void SetStrProp(TObject* Instance, const String& PropName, const String& Value) {
  SetStrProp(Instance, NeedProp(Instance, PropName), Value);
}

static bool IsOrd(const TPropInfo* P) {
  return P->Kind == tkInteger || P->Kind == tkBool || P->Kind == tkEnumeration ||
         P->Kind == tkSet;
}

long long GetOrdProp(TObject* Instance, const TPropInfo* Prop) {
  if (!IsOrd(Prop)) InvalidKind(Prop);
  return Prop->GetOrdFn(Instance);
}
long long GetOrdProp(TObject* Instance, const String& PropName) {
  return GetOrdProp(Instance, NeedProp(Instance, PropName));
}
void SetOrdProp(TObject* Instance, const TPropInfo* Prop, long long Value) {
  if (!IsOrd(Prop)) InvalidKind(Prop);
  if (!Prop->SetOrdFn) ReadOnly(Prop);
  Prop->SetOrdFn(Instance, Value);
}
void SetOrdProp(TObject* Instance, const String& PropName, long long Value) {
  SetOrdProp(Instance, NeedProp(Instance, PropName), Value);
}

String GetEnumProp(TObject* Instance, const String& PropName) {
  const TPropInfo* P = NeedProp(Instance, PropName);
  // Throws for kinds that are not ordinal, so only those reach the text conversion below.
  long long V = GetOrdProp(Instance, P);
  if (P->Kind == tkBool) return V ? "True" : "False";
  String S;
  if (P->TypeInfo && P->TypeInfo->IntToIdent(static_cast<int>(V), S)) return S;
  // A value without a name, or a property without type information, comes back as decimal digits.
  return IntToStr(V);
}

void SetEnumProp(TObject* Instance, const String& PropName, const String& Value) {
  const TPropInfo* P = NeedProp(Instance, PropName);
  int V;
  if (P->Kind == tkBool) {
    if (SameText(Value, "True"))
      V = 1;
    else if (SameText(Value, "False"))
      V = 0;
    else
      throw EPropertyError(Format("Invalid property element: %s", Value.c_str()));
  } else if (!P->TypeInfo || !P->TypeInfo->IdentToInt(Value, V)) {
    throw EPropertyError(Format("Invalid property element: %s", Value.c_str()));
  }
  // The text is resolved in full before this write, so a bad name leaves the property unchanged.
  // Kind and setter are still checked in here.
  SetOrdProp(Instance, P, V);
}

String GetSetProp(TObject* Instance, const String& PropName, bool Brackets) {
  const TPropInfo* P = NeedProp(Instance, PropName);
  if (P->Kind != tkSet) InvalidKind(P);
  return SetToString(P->TypeInfo, static_cast<unsigned long>(P->GetOrdFn(Instance)), Brackets);
}

void SetSetProp(TObject* Instance, const String& PropName, const String& Value) {
  const TPropInfo* P = NeedProp(Instance, PropName);
  if (P->Kind != tkSet) InvalidKind(P);
  // Replaces the whole set rather than adding to it; the text is parsed first, so an invalid
  // element changes nothing.
  SetOrdProp(Instance, P, static_cast<long long>(StringToSet(P->TypeInfo, Value)));
}

double GetFloatProp(TObject* Instance, const TPropInfo* Prop) {
  // Ordinal properties are refused here, not converted to double.
  if (Prop->Kind != tkFloat) InvalidKind(Prop);
  return Prop->GetFloatFn(Instance);
}
double GetFloatProp(TObject* Instance, const String& PropName) {
  return GetFloatProp(Instance, NeedProp(Instance, PropName));
}
void SetFloatProp(TObject* Instance, const TPropInfo* Prop, double Value) {
  if (Prop->Kind != tkFloat) InvalidKind(Prop);
  if (!Prop->SetFloatFn) ReadOnly(Prop);
  Prop->SetFloatFn(Instance, Value);
}
void SetFloatProp(TObject* Instance, const String& PropName, double Value) {
  SetFloatProp(Instance, NeedProp(Instance, PropName), Value);
}

TObject* GetObjectProp(TObject* Instance, const TPropInfo* Prop) {
  if (Prop->Kind != tkClass) InvalidKind(Prop);
  return Prop->GetObjFn(Instance);
}
TObject* GetObjectProp(TObject* Instance, const String& PropName) {
  return GetObjectProp(Instance, NeedProp(Instance, PropName));
}
void SetObjectProp(TObject* Instance, const TPropInfo* Prop, TObject* Value) {
  if (Prop->Kind != tkClass) InvalidKind(Prop);
  if (!Prop->SetObjFn) ReadOnly(Prop);
  // The setter receives a plain TObject pointer, so the class is verified here. Null passes, to
  // clear the reference.
  if (Value && !Value->InheritsFrom(Prop->PropClass()))
    throw EPropertyError(Format("Invalid property value: %s", Prop->Name.c_str()));
  Prop->SetObjFn(Instance, Value);
}
void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value) {
  SetObjectProp(Instance, NeedProp(Instance, PropName), Value);
}

TMethodRef GetMethodProp(TObject* Instance, const TPropInfo* Prop) {
  if (Prop->Kind != tkMethod) InvalidKind(Prop);
  return Prop->GetMethodFn(Instance);
}
void SetMethodProp(TObject* Instance, const TPropInfo* Prop, const TMethodRef& Value) {
  if (Prop->Kind != tkMethod) InvalidKind(Prop);
  if (!Prop->SetMethodFn) ReadOnly(Prop);
  // Signatures are compared by content, because a handler with other parameters would be called
  // with the wrong arguments. A reference without Code skips the test, which lets an event be
  // cleared.
  if (Value.Code && (!Value.Signature || *Value.Signature != *Prop->MethodSignature))
    throw EPropertyError(Format("Incompatible method for event %s", Prop->Name.c_str()));
  Prop->SetMethodFn(Instance, Value);
}
void SetMethodProp(TObject* Instance, const String& PropName, const TMethodRef& Value) {
  SetMethodProp(Instance, NeedProp(Instance, PropName), Value);
}

// Binds the named method to this instance, searching ancestors too. A null instance or unknown
// name gives an empty reference, not an exception, so callers must test the result.
TMethodRef MethodAddress(TObject* Instance, const String& Name) {
  if (!Instance) return TMethodRef();
  const TMethodEntry* E = Instance->ClassType()->FindMethod(Name);
  return E ? E->BindFn(Instance) : TMethodRef();
}
