// Metaclasses, published properties, methods and fields, the class registry, sets and closures.
//
// A streamable class declares KIV_CLASS(T) in its body and one metadata table in its .cpp:
//
//   KIV_BEGIN_CLASS(TTimer, TComponent)
//     KIV_PROP(Interval, Interval, SetInterval)        // getter / setter member (or data member)
//     KIV_PROP(OnTimer, OnTimer, OnTimer)               // an event held in a data member
//     KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())  // an int with identifiers
//     KIV_PROP_RO(Value, Value)                         // read-only
//     KIV_METHOD(Timer1Timer)                           // bindable by name from a resource
//     KIV_FIELD(Timer1)                                 // component field bound by name
//   KIV_END_CLASS
//
// The table and the metaclass are constant data, made by the compiler: nothing runs to build
// them. The property kind follows the getter's type: bool, integral, enum (needs KIV_ENUM_TYPE),
// Set<E>, String, double, TMethod<...>, or a pointer to a TObject class (a component reference
// when it derives from TComponent, a string list, a collection, or else a nested persistent).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include "sysutils.h"

class TObject;
class TPersistent;
class TComponent;
class TStrings;
class TCollection;
class TCollectionItem;
class TMetaClass;

using TClass = const TMetaClass*;
using TPersistentClass = const TMetaClass*;
using TComponentClass = const TMetaClass*;
using TCollectionItemClass = const TMetaClass*;

// ---------------------------------------------------------------------------------------------
// Closures: a copyable {object, thunk} pair.
template <class Sig> class TMethod;

template <class R, class... A> class TMethod<R(A...)> {
public:
  using Signature = R(A...);
  using Thunk = R (*)(void*, A...);

  TMethod() = default;
  TMethod(std::nullptr_t) {}
  TMethod(void* AData, Thunk ACode) : Data(AData), Code(ACode) {}

  // Binds a member function: TNotifyEvent::Bind<&TForm1::Click>(form).
  template <auto M, class C> static TMethod Bind(C* Obj) {
    return TMethod(static_cast<void*>(Obj), &ThunkFor<M, C>);
  }
  template <auto M, class C> static R ThunkFor(void* D, A... Args) {
    return (static_cast<C*>(D)->*M)(std::forward<A>(Args)...);
  }

  bool Assigned() const { return Code != nullptr; }
  explicit operator bool() const { return Code != nullptr; }
  R operator()(A... Args) const { return Code(Data, std::forward<A>(Args)...); }
  bool operator==(const TMethod& O) const { return Data == O.Data && Code == O.Code; }
  bool operator!=(const TMethod& O) const { return !(*this == O); }
  bool operator==(std::nullptr_t) const { return Code == nullptr; }
  bool operator!=(std::nullptr_t) const { return Code != nullptr; }

  void* Data = nullptr;
  Thunk Code = nullptr;
};

template <class MP> struct KivMemberTraits;
template <class C, class R, class... A> struct KivMemberTraits<R (C::*)(A...)> {
  using Class = C;
  using Signature = R(A...);
};
template <class C, class R, class... A> struct KivMemberTraits<R (C::*)(A...) const> {
  using Class = C;
  using Signature = R(A...);
};

// MakeMethod<&TForm1::Click>(form) gives the TMethod of the member's signature.
template <auto M>
TMethod<typename KivMemberTraits<decltype(M)>::Signature> MakeMethod(
    typename KivMemberTraits<decltype(M)>::Class* Obj) {
  return TMethod<typename KivMemberTraits<decltype(M)>::Signature>::template Bind<M>(Obj);
}

using TNotifyEvent = TMethod<void(TObject* Sender)>;

// A type-erased method value, as the method table and the event properties exchange it.
struct TMethodRef {
  void* Data = nullptr;
  void (*Code)() = nullptr;
  const std::type_info* Signature = nullptr;
  bool Assigned() const { return Code != nullptr; }
};

// ---------------------------------------------------------------------------------------------
// Sets of enumeration members (ordinals 0..High). One byte up to High 7, two up to 15.
template <class E, int High = 7> class Set {
public:
  using Enum = E;
  static constexpr int MaxOrd = High;
  using Bits = std::conditional_t<(High < 8), std::uint8_t,
                                  std::conditional_t<(High < 16), std::uint16_t, std::uint32_t>>;

  constexpr Set() = default;
  constexpr Set(std::initializer_list<E> L) {
    for (E e : L) FBits |= Bit(e);
  }
  Set& Include(E e) { FBits |= Bit(e); return *this; }
  Set& Exclude(E e) { FBits &= static_cast<Bits>(~Bit(e)); return *this; }
  Set& operator<<(E e) { return Include(e); }
  Set& operator>>(E e) { return Exclude(e); }
  constexpr bool Contains(E e) const { return (FBits & Bit(e)) != 0; }
  constexpr bool Empty() const { return FBits == 0; }
  void Clear() { FBits = 0; }
  friend Set operator+(Set a, Set b) { return FromInt(a.FBits | b.FBits); }
  friend Set operator-(Set a, Set b) { return FromInt(a.FBits & ~b.FBits); }
  friend Set operator*(Set a, Set b) { return FromInt(a.FBits & b.FBits); }
  friend bool operator==(Set a, Set b) { return a.FBits == b.FBits; }
  friend bool operator!=(Set a, Set b) { return a.FBits != b.FBits; }
  constexpr Bits ToInt() const { return FBits; }
  static Set FromInt(unsigned long V) {
    Set s;
    s.FBits = static_cast<Bits>(V);
    return s;
  }

private:
  static constexpr Bits Bit(E e) { return static_cast<Bits>(Bits(1) << static_cast<int>(e)); }
  Bits FBits = 0;
};

template <class T> struct KivIsSet : std::false_type {};
template <class E, int H> struct KivIsSet<Set<E, H>> : std::true_type {};
template <class T> struct KivIsMethod : std::false_type {};
template <class S> struct KivIsMethod<TMethod<S>> : std::true_type {};

// ---------------------------------------------------------------------------------------------
// Type information of enumerations and of integers with identifiers (TColor, charsets).
enum TTypeKind { tkUnknown, tkInteger, tkBool, tkEnumeration, tkSet, tkString, tkFloat, tkClass,
                 tkMethod };

struct TIdentEntry {
  int Value;
  String Name;
};

class TTypeInfo {
public:
  // Idents is "a,b,c" (ordinals 0, 1, 2) or "a=1,b=4"; blanks are ignored.
  TTypeInfo(const char* AName, TTypeKind AKind, const char* Idents = "");
  TTypeInfo(const char* AName, TTypeKind AKind, std::initializer_list<TIdentEntry> Idents);

  String Name;
  TTypeKind Kind;
  std::vector<TIdentEntry> Idents;
  // Further identifiers beyond the table (graphics plugs its colour names in here).
  bool (*IdentToIntProc)(const String& Ident, int& Value) = nullptr;
  bool (*IntToIdentProc)(int Value, String& Ident) = nullptr;

  bool IdentToInt(const String& Ident, int& Value) const;  // case-insensitive
  bool IntToIdent(int Value, String& Ident) const;
};

// Type information of an enumeration, declared once beside it with KIV_ENUM_TYPE (in the
// global namespace).
template <class T> struct TTypeInfoOf;

#define KIV_ENUM_TYPE(T, Idents)                                               \
  template <> struct TTypeInfoOf<T> {                                          \
    static const TTypeInfo* Get() {                                            \
      static const TTypeInfo Info(#T, tkEnumeration, Idents);                  \
      return &Info;                                                            \
    }                                                                          \
  };
// Declares the enumeration and its type information in one go.
#define KIV_ENUM(T, ...)                                                       \
  enum T { __VA_ARGS__ };                                                      \
  KIV_ENUM_TYPE(T, #__VA_ARGS__)

// A char property: an integer that a resource may also give as a character ('*' or #42).
template <> struct TTypeInfoOf<char> {
  static const TTypeInfo* Get() { static const TTypeInfo Info("Char", tkInteger); return &Info; }
};

String GetEnumName(const TTypeInfo* Info, int Value);       // "" when out of range
int GetEnumValue(const TTypeInfo* Info, const String& Name);  // -1 when unknown
String SetToString(const TTypeInfo* ElemInfo, unsigned long Bits, bool Brackets = true);
unsigned long StringToSet(const TTypeInfo* ElemInfo, const String& Value);  // EPropertyError

// ---------------------------------------------------------------------------------------------
// Published properties, methods and fields: the entries of the constant class tables.
enum TObjKind { okNone, okPersistent, okComponent, okStrings, okCollection };

// The name of an entry, a string constant read as a String.
class TEntryName {
public:
  constexpr TEntryName() = default;
  constexpr TEntryName(const char* AText) : FText(AText) {}
  const char* c_str() const { return FText; }
  operator String() const { return FText; }
  friend bool operator==(const TEntryName& A, const String& B) { return B == A.FText; }
  friend bool operator==(const String& A, const TEntryName& B) { return A == B.FText; }
  friend bool operator!=(const TEntryName& A, const String& B) { return B != A.FText; }
  friend bool operator!=(const String& A, const TEntryName& B) { return A != B.FText; }
  friend String operator+(const TEntryName& A, const String& B) { return A.FText + B; }
  friend String operator+(const String& A, const TEntryName& B) { return A + B.FText; }

private:
  const char* FText = "";
};

// The type information of a property, fetched when read: a table is constant, type
// information is made on first use.
class TTypeInfoRef {
public:
  constexpr TTypeInfoRef() = default;
  constexpr TTypeInfoRef(const TTypeInfo* (*AGet)()) : FGet(AGet) {}
  operator const TTypeInfo*() const { return FGet ? FGet() : nullptr; }
  const TTypeInfo* operator->() const { return FGet(); }

private:
  const TTypeInfo* (*FGet)() = nullptr;
};

struct TPropInfo {
  TEntryName Name;
  TTypeKind Kind = tkUnknown;
  TObjKind ObjKind = okNone;                  // tkClass: what the pointer points to
  TTypeInfoRef TypeInfo;                      // enumeration / set element / integer identifiers
  const TMetaClass* (*PropClassFn)() = nullptr;  // tkClass: declared class of the value
  const std::type_info* MethodSignature = nullptr;  // tkMethod
  // tkInteger: the values the property's type holds (32 bits, signed or not, for an int).
  long long OrdMin = -2147483648LL;
  long long OrdMax = 4294967295LL;

  long long (*GetOrdFn)(TObject*) = nullptr;  // tkInteger, tkBool, tkEnumeration, tkSet (bits)
  void (*SetOrdFn)(TObject*, long long) = nullptr;
  String (*GetStrFn)(TObject*) = nullptr;
  void (*SetStrFn)(TObject*, const String&) = nullptr;
  double (*GetFloatFn)(TObject*) = nullptr;
  void (*SetFloatFn)(TObject*, double) = nullptr;
  TObject* (*GetObjFn)(TObject*) = nullptr;
  void (*SetObjFn)(TObject*, TObject*) = nullptr;
  TMethodRef (*GetMethodFn)(TObject*) = nullptr;
  void (*SetMethodFn)(TObject*, const TMethodRef&) = nullptr;

  const TMetaClass* PropClass() const { return PropClassFn ? PropClassFn() : nullptr; }
  bool IsWritable() const;
  bool IsStringKind() const { return Kind == tkString; }
};

struct TMethodEntry {
  TEntryName Name;
  const std::type_info* Signature = nullptr;
  TMethodRef (*BindFn)(TObject* Instance) = nullptr;  // the method bound to Instance
};

struct TFieldEntry {
  TEntryName Name;
  const TMetaClass* (*FieldClassFn)() = nullptr;
  void (*SetFn)(TObject* Instance, TComponent* Value) = nullptr;  // null when of another class
  const TMetaClass* FieldClass() const { return FieldClassFn ? FieldClassFn() : nullptr; }
};

// A class's own entries of one sort, in the order of its table.
template <class T> class TEntryList {
public:
  constexpr TEntryList() = default;
  constexpr TEntryList(const T* AData, std::size_t ACount) : FData(AData), FCount(ACount) {}
  const T* begin() const { return FData; }
  const T* end() const { return FData + FCount; }
  std::size_t size() const { return FCount; }
  bool empty() const { return FCount == 0; }
  const T& operator[](std::size_t I) const { return FData[I]; }

private:
  const T* FData = nullptr;
  std::size_t FCount = 0;
};

using TComponentFactory = TComponent* (*)(TComponent* AOwner);
using TItemFactory = TCollectionItem* (*)(TCollection* ACollection);

// A metaclass: constant data like its table (the name a string constant, the parent reached
// through its StaticClass).
class TMetaClass {
public:
  constexpr TMetaClass(const char* AName, const TMetaClass* (*AParent)(),
                       TComponentFactory AFactory, TItemFactory AItemFactory,
                       TEntryList<TPropInfo> AProps = {}, TEntryList<TMethodEntry> AMethods = {},
                       TEntryList<TFieldEntry> AFields = {})
      : FName(AName),
        FParent(AParent),
        FFactory(AFactory),
        FItemFactory(AItemFactory),
        FProps(AProps),
        FMethods(AMethods),
        FFields(AFields) {}

  String ClassName() const { return FName; }
  const TMetaClass* ClassParent() const { return FParent ? FParent() : nullptr; }
  bool InheritsFrom(const TMetaClass* C) const;  // true for the class itself

  // Creates a component of this class: the constructor, then the post-construction chain
  // (see CompleteCreation in classes.h). Raises EComponentError for a class without factory.
  TComponent* Create(TComponent* AOwner) const;
  TCollectionItem* CreateItem(TCollection* ACollection) const;
  bool CanCreate() const { return FFactory != nullptr; }
  bool CanCreateItem() const { return FItemFactory != nullptr; }

  // Look-ups by name (case-insensitive), most-derived class first.
  const TPropInfo* FindProp(const String& Name) const;
  const TMethodEntry* FindMethod(const String& Name) const;
  const TFieldEntry* FindField(const String& Name) const;
  // The declared class of a published field whose class is named ClassName, or null.
  const TMetaClass* FindFieldClass(const String& ClassName) const;
  // All published properties, base classes first, without the hidden ones.
  std::vector<const TPropInfo*> GetPropList() const;

  TEntryList<TPropInfo> OwnProps() const { return FProps; }
  TEntryList<TMethodEntry> OwnMethods() const { return FMethods; }
  TEntryList<TFieldEntry> OwnFields() const { return FFields; }

private:
  TEntryName FName;
  const TMetaClass* (*FParent)();
  TComponentFactory FFactory;
  TItemFactory FItemFactory;
  TEntryList<TPropInfo> FProps;
  TEntryList<TMethodEntry> FMethods;
  TEntryList<TFieldEntry> FFields;
};

// ---------------------------------------------------------------------------------------------
// Class registry, built on first use so that static initialisers may register.
// A second registration of a class is ignored; another class under a name already registered
// raises EFilerError "A class named %s already exists".
void RegisterClass(TPersistentClass AClass);
void RegisterClasses(const TPersistentClass AClasses[], int LastIndex);
void UnRegisterClass(TPersistentClass AClass);
TPersistentClass GetClass(const String& ClassName);   // exact name; null when not registered
TPersistentClass FindClass(const String& ClassName);  // EClassNotFound "Class %s not found"

// ---------------------------------------------------------------------------------------------
// Run-time property access.
const TPropInfo* GetPropInfo(const TMetaClass* AClass, const String& PropName);
const TPropInfo* GetPropInfo(const TObject* Instance, const String& PropName);
bool IsPublishedProp(const TObject* Instance, const String& PropName);
// The *ByName forms raise EPropertyError "Property %s does not exist"; a value of the wrong
// kind or a read-only property raises EPropertyError too.
String GetStrProp(TObject* Instance, const TPropInfo* Prop);
String GetStrProp(TObject* Instance, const String& PropName);
void SetStrProp(TObject* Instance, const TPropInfo* Prop, const String& Value);
void SetStrProp(TObject* Instance, const String& PropName, const String& Value);
long long GetOrdProp(TObject* Instance, const TPropInfo* Prop);
long long GetOrdProp(TObject* Instance, const String& PropName);
void SetOrdProp(TObject* Instance, const TPropInfo* Prop, long long Value);
void SetOrdProp(TObject* Instance, const String& PropName, long long Value);
String GetEnumProp(TObject* Instance, const String& PropName);  // identifier
void SetEnumProp(TObject* Instance, const String& PropName, const String& Value);
String GetSetProp(TObject* Instance, const String& PropName, bool Brackets = false);
void SetSetProp(TObject* Instance, const String& PropName, const String& Value);
double GetFloatProp(TObject* Instance, const TPropInfo* Prop);
double GetFloatProp(TObject* Instance, const String& PropName);
void SetFloatProp(TObject* Instance, const TPropInfo* Prop, double Value);
void SetFloatProp(TObject* Instance, const String& PropName, double Value);
TObject* GetObjectProp(TObject* Instance, const TPropInfo* Prop);
TObject* GetObjectProp(TObject* Instance, const String& PropName);
void SetObjectProp(TObject* Instance, const TPropInfo* Prop, TObject* Value);
void SetObjectProp(TObject* Instance, const String& PropName, TObject* Value);
TMethodRef GetMethodProp(TObject* Instance, const TPropInfo* Prop);
// Raises EPropertyError when the method's signature is not the event's.
void SetMethodProp(TObject* Instance, const TPropInfo* Prop, const TMethodRef& Value);
void SetMethodProp(TObject* Instance, const String& PropName, const TMethodRef& Value);

// A published method of Instance's class by name, bound to Instance; unassigned when absent.
TMethodRef MethodAddress(TObject* Instance, const String& Name);
// Converts a method value to a typed closure (unassigned on a signature mismatch).
template <class Sig> TMethod<Sig> MethodCast(const TMethodRef& M) {
  if (!M.Code || !M.Signature || *M.Signature != typeid(Sig)) return TMethod<Sig>();
  return TMethod<Sig>(M.Data, reinterpret_cast<typename TMethod<Sig>::Thunk>(M.Code));
}

// ---------------------------------------------------------------------------------------------
// Table building (used by the macros).
template <class T> constexpr TComponentFactory KivComponentFactoryOf() {
  if constexpr (std::is_base_of_v<TComponent, T> && !std::is_abstract_v<T>)
    return [](TComponent* AOwner) -> TComponent* { return new T(AOwner); };
  else
    return nullptr;
}
template <class T> constexpr TItemFactory KivItemFactoryOf() {
  if constexpr (std::is_base_of_v<TCollectionItem, T> && !std::is_abstract_v<T>)
    return [](TCollection* C) -> TCollectionItem* { return new T(C); };
  else
    return nullptr;
}

template <auto G, class Self> decltype(auto) KivGet(Self* O) {
  if constexpr (std::is_member_object_pointer_v<decltype(G)>)
    return (O->*G);
  else
    return (O->*G)();
}
template <auto S, class Self, class V> void KivSet(Self* O, V&& Value) {
  if constexpr (std::is_member_object_pointer_v<decltype(S)>)
    O->*S = std::forward<V>(Value);
  else
    (O->*S)(std::forward<V>(Value));
}

template <class P> const TMetaClass* KivStaticClassOf() { return P::StaticClass(); }

// The accessors are keyed by the member and the class that declares it, not by the publishing
// class: every class that publishes an inherited member shares one accessor. (A member of a
// class that is no TObject is reached through the publishing class.)
template <class MP> struct KivMemberClass;
template <class C, class T> struct KivMemberClass<T C::*> { using Type = C; };
template <auto M, class Self>
using KivThunkClass =
    std::conditional_t<std::is_base_of_v<TObject, typename KivMemberClass<decltype(M)>::Type>,
                       typename KivMemberClass<decltype(M)>::Type, Self>;
template <auto G, class C>
using KivValueOf = std::decay_t<decltype(KivGet<G>(static_cast<C*>(nullptr)))>;

template <auto G, class C> long long KivGetOrd(TObject* O) {
  if constexpr (KivIsSet<KivValueOf<G, C>>::value)
    return static_cast<long long>(KivGet<G>(static_cast<C*>(O)).ToInt());
  else
    return static_cast<long long>(KivGet<G>(static_cast<C*>(O)));
}
template <auto S, class C, class V> void KivSetOrd(TObject* O, long long Value) {
  if constexpr (std::is_same_v<V, bool>)
    KivSet<S>(static_cast<C*>(O), Value != 0);
  else if constexpr (KivIsSet<V>::value)
    KivSet<S>(static_cast<C*>(O), V::FromInt(static_cast<unsigned long>(Value)));
  else
    KivSet<S>(static_cast<C*>(O), static_cast<V>(Value));
}
template <auto G, class C> double KivGetFloat(TObject* O) {
  return static_cast<double>(KivGet<G>(static_cast<C*>(O)));
}
template <auto S, class C, class V> void KivSetFloat(TObject* O, double Value) {
  KivSet<S>(static_cast<C*>(O), static_cast<V>(Value));
}
template <auto G, class C> String KivGetStr(TObject* O) { return KivGet<G>(static_cast<C*>(O)); }
template <auto S, class C> void KivSetStr(TObject* O, const String& Value) {
  KivSet<S>(static_cast<C*>(O), Value);
}
template <auto G, class C> TMethodRef KivGetMethod(TObject* O) {
  using V = KivValueOf<G, C>;
  V M = KivGet<G>(static_cast<C*>(O));
  TMethodRef R;
  R.Data = M.Data;
  R.Code = reinterpret_cast<void (*)()>(M.Code);
  R.Signature = &typeid(typename V::Signature);
  return R;
}
template <auto S, class C, class V> void KivSetMethod(TObject* O, const TMethodRef& M) {
  KivSet<S>(static_cast<C*>(O), MethodCast<typename V::Signature>(M));
}
template <auto G, class C> TObject* KivGetObj(TObject* O) {
  using CT = std::remove_cv_t<std::remove_pointer_t<KivValueOf<G, C>>>;
  return const_cast<CT*>(KivGet<G>(static_cast<C*>(O)));
}
template <auto S, class C, class CT> void KivSetObj(TObject* O, TObject* Value) {
  KivSet<S>(static_cast<C*>(O), Value ? dynamic_cast<CT*>(Value) : nullptr);
}

template <class Self, auto G, auto S>
constexpr TPropInfo KivMakeProp(const char* Name, const TTypeInfo* (*Info)()) {
  using V = std::decay_t<decltype(KivGet<G>(static_cast<Self*>(nullptr)))>;
  using GC = KivThunkClass<G, Self>;
  constexpr bool W = !std::is_same_v<decltype(S), std::nullptr_t>;
  TPropInfo P;
  P.Name = Name;
  P.TypeInfo = Info;
  if constexpr (std::is_same_v<V, bool>) {
    P.Kind = tkBool;
  } else if constexpr (std::is_enum_v<V>) {
    P.Kind = tkEnumeration;
    if (!Info) P.TypeInfo = &TTypeInfoOf<V>::Get;
  } else if constexpr (std::is_integral_v<V>) {
    P.Kind = tkInteger;
    if constexpr (std::is_same_v<V, char>) {
      if (!Info) P.TypeInfo = &TTypeInfoOf<char>::Get;
      P.OrdMin = 0;  // a character code
      P.OrdMax = 255;
    } else if constexpr (sizeof(V) < 4) {
      P.OrdMin = std::numeric_limits<V>::min();
      P.OrdMax = std::numeric_limits<V>::max();
    }
  } else if constexpr (KivIsSet<V>::value) {
    P.Kind = tkSet;
    if (!Info) P.TypeInfo = &TTypeInfoOf<typename V::Enum>::Get;
  } else if constexpr (std::is_floating_point_v<V>) {
    P.Kind = tkFloat;
  } else if constexpr (std::is_same_v<V, String>) {
    P.Kind = tkString;
  } else if constexpr (KivIsMethod<V>::value) {
    P.Kind = tkMethod;
  } else {
    static_assert(std::is_pointer_v<V>, "unsupported published property type");
    P.Kind = tkClass;
  }

  if constexpr (std::is_same_v<V, bool> || std::is_enum_v<V> || std::is_integral_v<V> ||
                KivIsSet<V>::value) {
    P.GetOrdFn = &KivGetOrd<G, GC>;
    if constexpr (W) P.SetOrdFn = &KivSetOrd<S, KivThunkClass<S, Self>, V>;
  } else if constexpr (std::is_floating_point_v<V>) {
    P.GetFloatFn = &KivGetFloat<G, GC>;
    if constexpr (W) P.SetFloatFn = &KivSetFloat<S, KivThunkClass<S, Self>, V>;
  } else if constexpr (std::is_same_v<V, String>) {
    P.GetStrFn = &KivGetStr<G, GC>;
    if constexpr (W) P.SetStrFn = &KivSetStr<S, KivThunkClass<S, Self>>;
  } else if constexpr (KivIsMethod<V>::value) {
    P.MethodSignature = &typeid(typename V::Signature);
    P.GetMethodFn = &KivGetMethod<G, GC>;
    if constexpr (W) P.SetMethodFn = &KivSetMethod<S, KivThunkClass<S, Self>, V>;
  } else {
    using CT = std::remove_cv_t<std::remove_pointer_t<V>>;
    if constexpr (std::is_base_of_v<TComponent, CT>)
      P.ObjKind = okComponent;
    else if constexpr (std::is_base_of_v<TStrings, CT>)
      P.ObjKind = okStrings;
    else if constexpr (std::is_base_of_v<TCollection, CT>)
      P.ObjKind = okCollection;
    else
      P.ObjKind = okPersistent;
    P.PropClassFn = &KivStaticClassOf<CT>;
    P.GetObjFn = &KivGetObj<G, GC>;
    if constexpr (W) P.SetObjFn = &KivSetObj<S, KivThunkClass<S, Self>, CT>;
  }
  return P;
}

template <auto M, class C> TMethodRef KivBindMethod(TObject* O) {
  using Sig = typename KivMemberTraits<decltype(M)>::Signature;
  TMethodRef R;
  R.Data = static_cast<void*>(static_cast<C*>(O));
  R.Code = reinterpret_cast<void (*)()>(&TMethod<Sig>::template ThunkFor<M, C>);
  R.Signature = &typeid(Sig);
  return R;
}

template <class Self, auto M> constexpr TMethodEntry KivMakeMethod(const char* Name) {
  TMethodEntry E;
  E.Name = Name;
  E.Signature = &typeid(typename KivMemberTraits<decltype(M)>::Signature);
  E.BindFn = &KivBindMethod<M, KivThunkClass<M, Self>>;
  return E;
}

template <auto F, class C, class FT> void KivSetField(TObject* O, TComponent* Value) {
  static_cast<C*>(O)->*F = Value ? dynamic_cast<FT*>(Value) : nullptr;
}

template <class Self, auto F> constexpr TFieldEntry KivMakeField(const char* Name) {
  using FT = std::remove_pointer_t<std::decay_t<decltype(static_cast<Self*>(nullptr)->*F)>>;
  TFieldEntry E;
  E.Name = Name;
  E.FieldClassFn = &KivStaticClassOf<FT>;
  E.SetFn = &KivSetField<F, KivThunkClass<F, Self>, FT>;
  return E;
}

// In the class body: declares the metaclass accessors (and leaves the access public).
#define KIV_CLASS(T)                                                           \
public:                                                                        \
  static const TMetaClass* StaticClass();                                      \
  const TMetaClass* ClassType() const override;

// One entry of a class table as the macros list them; the entries of each sort are then
// gathered into a constant array of their own.
struct KivEntry {
  enum TSort { esNone, esProp, esMethod, esField };
  TSort Sort = esNone;
  TPropInfo Prop;
  TMethodEntry Method;
  TFieldEntry Field;
  constexpr KivEntry() {}
  constexpr KivEntry(const TPropInfo& P) : Sort(esProp), Prop(P) {}
  constexpr KivEntry(const TMethodEntry& M) : Sort(esMethod), Method(M) {}
  constexpr KivEntry(const TFieldEntry& F) : Sort(esField), Field(F) {}
};
template <std::size_t N>
constexpr std::size_t KivCountEntries(const KivEntry (&All)[N], KivEntry::TSort Sort) {
  std::size_t Count = 0;
  for (const KivEntry& E : All) Count += E.Sort == Sort;
  return Count;
}
template <class T, std::size_t Count, std::size_t N>
constexpr std::array<T, Count> KivGatherEntries(const KivEntry (&All)[N], KivEntry::TSort Sort,
                                                T KivEntry::*Member) {
  std::array<T, Count> R{};
  std::size_t I = 0;
  for (const KivEntry& E : All)
    if (E.Sort == Sort) R[I++] = E.*Member;
  return R;
}
template <class T, std::size_t Count>
constexpr TEntryList<T> KivEntryListOf(const std::array<T, Count>& A) {
  return TEntryList<T>(A.data(), Count);
}

#define KIV_BEGIN_CLASS_WITH(T, Parent, Factory, ItemFactory)                  \
  const TMetaClass* T::ClassType() const { return T::StaticClass(); }          \
  const TMetaClass* T::StaticClass() {                                         \
    using Self = T;                                                            \
    (void)static_cast<Self*>(nullptr);                                         \
    using KivParent = Parent;                                                  \
    static constexpr const char* KivName = #T;                                 \
    static constexpr TComponentFactory KivFactory = Factory;                   \
    static constexpr TItemFactory KivItemFactory = ItemFactory;                \
    static constexpr KivEntry KivAll[] = {KivEntry(),
// Opens the table of a class; its factory is `new T(owner)` for a concrete component or
// `new T(collection)` for a concrete collection item.
#define KIV_BEGIN_CLASS(T, Parent)                                             \
  KIV_BEGIN_CLASS_WITH(T, Parent, KivComponentFactoryOf<T>(), KivItemFactoryOf<T>())
// A class that is never created through its metaclass.
#define KIV_BEGIN_ABSTRACT_CLASS(T, Parent) KIV_BEGIN_CLASS_WITH(T, Parent, nullptr, nullptr)
#define KIV_PROP(Name, Getter, Setter)                                         \
  KivEntry(KivMakeProp<Self, &Self::Getter, &Self::Setter>(#Name, nullptr)),
#define KIV_PROP_RO(Name, Getter)                                              \
  KivEntry(KivMakeProp<Self, &Self::Getter, nullptr>(#Name, nullptr)),
#define KIV_PROP_T(Name, Getter, Setter, TypeInfo)                             \
  KivEntry(KivMakeProp<Self, &Self::Getter, &Self::Setter>(                    \
      #Name, []() -> const TTypeInfo* { return TypeInfo; })),
#define KIV_METHOD(Name) KivEntry(KivMakeMethod<Self, &Self::Name>(#Name)),
#define KIV_FIELD(Name) KivEntry(KivMakeField<Self, &Self::Name>(#Name)),
#define KIV_END_CLASS                                                          \
    };                                                                         \
    static constexpr auto KivProps =                                           \
        KivGatherEntries<TPropInfo, KivCountEntries(KivAll, KivEntry::esProp)>( \
            KivAll, KivEntry::esProp, &KivEntry::Prop);                        \
    static constexpr auto KivMethods =                                         \
        KivGatherEntries<TMethodEntry, KivCountEntries(KivAll, KivEntry::esMethod)>( \
            KivAll, KivEntry::esMethod, &KivEntry::Method);                    \
    static constexpr auto KivFields =                                          \
        KivGatherEntries<TFieldEntry, KivCountEntries(KivAll, KivEntry::esField)>( \
            KivAll, KivEntry::esField, &KivEntry::Field);                      \
    static constexpr TMetaClass KivMeta(KivName, &KivParent::StaticClass, KivFactory, \
                                        KivItemFactory, KivEntryListOf(KivProps), \
                                        KivEntryListOf(KivMethods), KivEntryListOf(KivFields)); \
    return &KivMeta;                                                           \
  }
