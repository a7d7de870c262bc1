// TObject, TPersistent, TComponent, TList, TStrings/TStringList and the collections.
#pragma once

#include <exception>
#include <vector>

#include "rtti.h"
#include "sysutils.h"

// ---------------------------------------------------------------------------------------------
// TObject. Objects live on the heap and end through Free(): the virtual BeforeDestruction()
// runs while every override is still in place, then the C++ destructors.
class TObject {
public:
  TObject() = default;
  TObject(const TObject&) = delete;
  TObject& operator=(const TObject&) = delete;
  virtual ~TObject();

  static const TMetaClass* StaticClass();
  virtual const TMetaClass* ClassType() const;
  String ClassName() const;
  bool InheritsFrom(const TMetaClass* AClass) const;

  void Free();                    // on a live object
  static void Free(TObject* Obj);  // null-safe
  virtual void AfterConstruction();
  virtual void BeforeDestruction();

protected:
  // Runs after BeforeDestruction and before the destructors (TComponent's relations).
  virtual void PrepareDestroy();
  bool FreeInProgress() const { return FFreeing; }

private:
  bool FFreeing = false;
};

template <class T> void FreeAndNil(T*& Obj) {
  TObject* O = Obj;
  Obj = nullptr;
  TObject::Free(O);
}

// ---------------------------------------------------------------------------------------------
class TPersistent : public TObject {
  KIV_CLASS(TPersistent)
public:
  // Source ? Source->AssignTo(this) : AssignError(nullptr).
  virtual void Assign(TPersistent* Source);
  // Dest->AssignError(this).
  virtual void AssignTo(TPersistent* Dest);
  virtual TPersistent* GetOwner();
  // EConvertError "Cannot assign a %s to a %s" (Source's class name or "nil", then ours).
  [[noreturn]] void AssignError(TPersistent* Source);
};

// ---------------------------------------------------------------------------------------------
// TList: an unowned list of pointers. Bad indices raise EListError "List index out of bounds (%d)".
class TList : public TObject {
public:
  ~TList() override;
  int Add(void* Item);
  void Insert(int Index, void* Item);
  int Remove(void* Item);  // the former index, or -1
  void Delete(int Index);
  int IndexOf(void* Item) const;
  void Clear();
  int Count() const { return static_cast<int>(FItems.size()); }
  void* Items(int Index) const;
  void SetItem(int Index, void* Item);
  void* First() const { return Items(0); }
  void* Last() const { return Items(Count() - 1); }
  void Exchange(int Index1, int Index2);
  void Move(int CurIndex, int NewIndex);
  [[noreturn]] static void Error(int Index);

private:
  std::vector<void*> FItems;
};

// ---------------------------------------------------------------------------------------------
// TComponent
KIV_ENUM(TComponentStateFlag, csLoading, csReading, csWriting, csDestroying, csDesigning,
         csAncestor, csUpdating, csFixups, csFreeNotification, csInline)
using TComponentState = Set<TComponentStateFlag, 15>;
KIV_ENUM(TOperation, opInsert, opRemove)

using TGetChildProc = TMethod<void(TComponent* Child)>;

class TComponent : public TPersistent {
  KIV_CLASS(TComponent)
public:
  // Inserts itself into AOwner. Does no resource-dependent work: that belongs to the
  // post-construction chain (Constructed), run by Create<T>/TMetaClass::Create.
  explicit TComponent(TComponent* AOwner);

  TComponent* Owner() const { return FOwner; }
  int ComponentCount() const { return static_cast<int>(FComponents.size()); }
  TComponent* Components(int Index) const;  // EListError on a bad index
  int ComponentIndex() const;               // index in the owner's list, -1 without owner
  TComponent* FindComponent(const String& AName) const;  // case-insensitive, null when none
  void InsertComponent(TComponent* AComponent);  // opInsert is broadcast
  void RemoveComponent(TComponent* AComponent);  // opRemove is broadcast to every component
  void DestroyComponents();                      // last to first, without a broadcast

  const String& Name() const { return FName; }
  // A valid identifier (or empty), unique within the owner; EComponentError otherwise.
  // Binds the owner's published field of that name.
  virtual void SetName(const String& NewName);
  int Tag() const { return FTag; }
  void SetTag(int Value) { FTag = Value; }

  TComponentState ComponentState() const { return FComponentState; }
  // Test hook for design state; also sets it on the owned components when asked.
  void SetDesigning(bool Value, bool SetChildren = true);
  // Used by the reader and the layer: csLoading, csReading.
  void SetComponentStateFlag(TComponentStateFlag Flag, bool On);

  // Default: drops AComponent's free notification on opRemove, then passes the notice to
  // every owned component (last to first, count re-read at each step).
  virtual void Notification(TComponent* AComponent, TOperation Operation);
  // Mutual; recorded only when the owners differ or this component has no owner.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);

  // After the whole root is read and its references are fixed; clears csLoading.
  virtual void Loaded();
  // Owner of the objects nested in this one in a resource; null means the root.
  virtual TComponent* GetChildOwner();
  // Parent of nested objects (controls get it through SetParentComponent); default this.
  virtual TComponent* GetChildParent();
  virtual void GetChildren(TGetChildProc Proc, TComponent* Root);
  virtual void SetParentComponent(TComponent* Value);
  virtual TComponent* GetParentComponent() const;
  virtual bool HasParent() const;
  TPersistent* GetOwner() override;

  // Validation of a rename of AComponent (one of ours); raises on a duplicate name.
  virtual void ValidateRename(TComponent* AComponent, const String& CurName,
                              const String& NewName);

  // Sets csDestroying and tells the owned components (their Destroying) as well.
  void Destroying();
  void BeforeDestruction() override;

  // Post-construction: the resource-reading step (forms read their resource there), then the
  // Constructed chain (each override calls the inherited one first), then AfterConstruction.
  virtual void ReadResourceStep();
  virtual void Constructed();
  // Called on a root once the reader has read all of its resources (its properties and the
  // components in them), before references are resolved and Loaded runs.
  virtual void ResourceRead();

protected:
  // Free's order: BeforeDestruction (csDestroying), free notifications last to first,
  // FreeChildren (TWinControl frees its child controls there), then the destructors:
  // owned components last to first without a broadcast, leaving the owner with one.
  void PrepareDestroy() override;
  virtual void FreeChildren();
  ~TComponent() override;

private:
  void Remove(TComponent* AComponent);  // detaches without a broadcast
  void Insert(TComponent* AComponent);
  void SetReference(bool Enable);       // binds the owner's published field named like us
  void SendFreeNotifications();
  void RemoveNotification(TComponent* AComponent);

  TComponent* FOwner = nullptr;
  String FName;
  int FTag = 0;
  TComponentState FComponentState;
  std::vector<TComponent*> FComponents;
  std::vector<TComponent*> FFreeNotifies;
  bool FRelationsDone = false;
};

// Runs the post-construction steps on a freshly constructed component; frees it and
// rethrows when one raises. Returns Instance.
TComponent* CompleteCreation(TComponent* Instance);

// Creates a component of class T (its most-derived constructor) with both creation phases.
template <class T> T* Create(TComponent* AOwner) {
  return static_cast<T*>(CompleteCreation(new T(AOwner)));
}

// ---------------------------------------------------------------------------------------------
// Tells whether a component outlived a call into code that may free it (an event handler):
// the component's destructor clears every watch on it, and the caller then touches nothing of
// it. Lives on the stack; watches nest; no allocation.
class TComponentWatch {
public:
  explicit TComponentWatch(TComponent* AComponent);
  ~TComponentWatch();
  TComponentWatch(const TComponentWatch&) = delete;
  TComponentWatch& operator=(const TComponentWatch&) = delete;
  bool Alive() const { return FComponent != nullptr; }

private:
  friend class TComponent;
  TComponent* FComponent;
  TComponentWatch* FNext;
};

// ---------------------------------------------------------------------------------------------
// The update bracket of a string list or a collection as a scope: BeginUpdate when made,
// EndUpdate when the scope ends. An exception from EndUpdate goes on, except while another
// one is already leaving the scope: that first one goes on.
template <class T> class TUpdateGuard {
public:
  explicit TUpdateGuard(T* AObject) : FObject(AObject) { FObject->BeginUpdate(); }
  ~TUpdateGuard() noexcept(false) {
    if (std::uncaught_exceptions() == FUnwinding) {
      FObject->EndUpdate();
      return;
    }
    try {
      FObject->EndUpdate();
    } catch (...) {
    }
  }
  TUpdateGuard(const TUpdateGuard&) = delete;
  TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
  T* FObject;
  int FUnwinding = std::uncaught_exceptions();
};

// ---------------------------------------------------------------------------------------------
// TStrings: the abstract list of strings with objects. Window-backed lists derive from it and
// implement Get, GetCount, Insert, Delete, Clear (and GetObject/PutObject/Put/SetUpdateState).
class TStrings : public TPersistent {
  KIV_CLASS(TStrings)
public:
  ~TStrings() override;

  virtual int Add(const String& S);
  virtual int AddObject(const String& S, TObject* AObject);
  void Append(const String& S) { Add(S); }
  virtual void AddStrings(TStrings* Strings);  // one update bracket
  // From another TStrings: one bracket around Clear and AddStrings.
  void Assign(TPersistent* Source) override;
  void BeginUpdate();  // SetUpdateState(true) at the outermost open
  void EndUpdate();    // SetUpdateState(false) at the outermost close
  int UpdateCount() const { return FUpdateCount; }
  virtual void Clear() = 0;
  virtual void Delete(int Index) = 0;
  virtual void Insert(int Index, const String& S) = 0;
  virtual void InsertObject(int Index, const String& S, TObject* AObject);
  virtual int IndexOf(const String& S) const;  // case-insensitive (AnsiCompareText)
  int IndexOfObject(TObject* AObject) const;
  virtual void Exchange(int Index1, int Index2);
  virtual void Move(int CurIndex, int NewIndex);
  bool Equals(TStrings* Strings) const;

  int Count() const { return GetCount(); }
  String Strings(int Index) const { return Get(Index); }
  void SetStrings(int Index, const String& S) { Put(Index, S); }
  String operator[](int Index) const { return Get(Index); }
  TObject* Objects(int Index) const { return GetObject(Index); }
  void SetObjects(int Index, TObject* AObject) { PutObject(Index, AObject); }

  // Items joined by ','; quoted ("") when containing chars <= ' ', '"' or ','.
  String CommaText() const;
  // Clears and fills in one bracket; unquoted blanks separate items like commas.
  void SetCommaText(const String& Value);
  String Text() const;  // each line followed by CR LF
  void SetText(const String& Value);

protected:
  virtual String Get(int Index) const = 0;
  virtual int GetCount() const = 0;
  virtual TObject* GetObject(int Index) const;
  virtual void Put(int Index, const String& S);
  virtual void PutObject(int Index, TObject* AObject);
  virtual void SetUpdateState(bool Updating);
  virtual int CompareStrings(const String& S1, const String& S2) const;
  [[noreturn]] void Error(int Index) const;  // EListError "List index out of bounds (%d)"

private:
  int FUpdateCount = 0;
};

// An unsorted string list. Changing/Changed bracket each change; OnChange and OnChanging fire
// only outside an update bracket, and Changed runs at every outermost EndUpdate.
class TStringList : public TStrings {
  KIV_CLASS(TStringList)
public:
  TStringList() = default;
  ~TStringList() override;

  int Add(const String& S) override;
  int AddObject(const String& S, TObject* AObject) override;
  void Clear() override;
  void Delete(int Index) override;
  void Insert(int Index, const String& S) override;
  void InsertObject(int Index, const String& S, TObject* AObject) override;
  void Exchange(int Index1, int Index2) override;

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  virtual void Changing();
  virtual void Changed();
  String Get(int Index) const override;
  int GetCount() const override;
  TObject* GetObject(int Index) const override;
  void Put(int Index, const String& S) override;
  void PutObject(int Index, TObject* AObject) override;
  void SetUpdateState(bool Updating) override;

private:
  struct TItem {
    String S;
    TObject* Obj;
  };
  std::vector<TItem> FList;
};

// ---------------------------------------------------------------------------------------------
// Collections. Items are created through Add() (ItemClass's constructor taking the collection).
class TCollectionItem : public TPersistent {
  KIV_CLASS(TCollectionItem)
public:
  explicit TCollectionItem(TCollection* ACollection);  // appends itself, without a report
  ~TCollectionItem() override;                         // leaves the collection (reported)

  TCollection* Collection() const { return FCollection; }
  void SetCollection(TCollection* Value);
  int Index() const;
  void SetIndex(int Value);
  int ID() const { return FID; }
  TPersistent* GetOwner() override;
  virtual String DisplayName() const;

protected:
  // Reaches Collection->Update(AllItems ? nullptr : this) when no bracket is open.
  void Changed(bool AllItems);

private:
  friend class TCollection;
  TCollection* FCollection = nullptr;
  int FID = 0;
};

class TCollection : public TPersistent {
  KIV_CLASS(TCollection)
public:
  explicit TCollection(TCollectionItemClass AItemClass);
  ~TCollection() override;

  TCollectionItem* Add();  // reports Update(nullptr) outside a bracket
  TCollectionItem* Insert(int Index);
  void Delete(int Index);
  void Clear();            // in a bracket; nothing when empty
  int Count() const { return static_cast<int>(FItems.size()); }
  TCollectionItem* Items(int Index) const;  // EListError on a bad index
  TCollectionItem* FindItemID(int ID) const;
  TCollectionItemClass ItemClass() const { return FItemClass; }
  void BeginUpdate();
  void EndUpdate();  // the outermost close calls Update(nullptr)
  int UpdateCount() const { return FUpdateCount; }
  // From a collection: BeginUpdate; Clear; Add()->Assign(item) per item; EndUpdate (always).
  void Assign(TPersistent* Source) override;

  // Called with the changed item, or null when the whole collection changed.
  virtual void Update(TCollectionItem* Item);

protected:
  void Changed();  // Update(nullptr) outside a bracket
  virtual void Added(TCollectionItem* Item);
  virtual void Deleting(TCollectionItem* Item);

private:
  friend class TCollectionItem;
  void InsertItem(TCollectionItem* Item);
  void RemoveItem(TCollectionItem* Item);

  TCollectionItemClass FItemClass;
  std::vector<TCollectionItem*> FItems;
  int FUpdateCount = 0;
  int FNextID = 0;
};

class TOwnedCollection : public TCollection {
  KIV_CLASS(TOwnedCollection)
public:
  TOwnedCollection(TPersistent* AOwner, TCollectionItemClass AItemClass);
  TPersistent* GetOwner() override;

private:
  TPersistent* FOwner;
};
