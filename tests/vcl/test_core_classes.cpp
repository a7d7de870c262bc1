/*
 * Exercises the component, metaclass, property, set, list and collection classes declared in
 * classes.h through small classes defined here. Component and creation tests push a word for each
 * step into one shared log and compare the joined text, so they check the order of calls as well
 * as the end state. The metaclass tests work from tables published with the KIV macros, reading
 * and writing members by name and watching the setters or events run. String list and collection
 * tests count or name the change reports they receive and compare them with the updates made.
 * Because the log and a few static switches outlive a single test, each test that reads them has
 * to start from a known state.
 */
#include <gtest/gtest.h>

#include "classes.h"

// Enumeration type information lives in the global namespace.
KIV_ENUM(TShade, shLight, shMedium, shDark)
using TShades = Set<TShade>;

namespace {

// Shared by the whole program. The Components fixture empties it before each of its tests; plain
// TEST bodies that compare it have to clear it themselves.
std::vector<String> Log;

// Puts a blank between entries only once R holds text, so empty entries at the start vanish: {"",
// "a"} gives "a". Entries that contain blanks cannot be told apart from separate ones.
String Join(const std::vector<String>& V) {
  String R;
  for (const String& S : V) R += (R.empty() ? "" : " ") + S;
  return R;
}

// A component that records what happens to it.
class TRec : public TComponent {
  KIV_CLASS(TRec)
public:
  explicit TRec(TComponent* AOwner) : TComponent(AOwner) {}
  // Name() still works here because the TComponent part is destroyed after this body.
  ~TRec() override { Log.push_back("~" + Name()); }
  // Logs before the inherited call, in the form listener, sign, subject: "Root-B" means Root heard
  // that B is being removed.
  void Notification(TComponent* A, TOperation Op) override {
    if (LogNotices) Log.push_back(Name() + (Op == opRemove ? "-" : "+") + A->Name());
    TComponent::Notification(A, Op);
  }
  void BeforeDestruction() override {
    TComponent::BeforeDestruction();
    // Pushed after the inherited call, so anything logged during that call would stand in front of
    // this entry.
    Log.push_back(Name() + ".Before");
  }
  static bool LogNotices;

protected:
  // Does not call the inherited version; it only marks when the hook runs. Owned components are
  // still freed later, as the DestructionOrder test shows.
  void FreeChildren() override { Log.push_back(Name() + ".Children"); }
};
bool TRec::LogNotices = false;

// The table is empty but still needed: it ties TRec to its parent class.
KIV_BEGIN_CLASS(TRec, TComponent)
KIV_END_CLASS

TRec* Make(TComponent* Owner, const char* Name) {
  // The name is given only after Create has finished, so constructors and creation hooks see the
  // component without it. Setting it is also what binds a published field of the owner.
  TRec* R = Create<TRec>(Owner);
  R->SetName(Name);
  return R;
}

class Components : public ::testing::Test {
protected:
  void SetUp() override {
    Log.clear();
    TRec::LogNotices = false;
  }
  // Covers a test that leaves early through an exception with the switch still on, so later tests
  // do not inherit it.
  void TearDown() override { TRec::LogNotices = false; }
};

TEST_F(Components, RemovalIsBroadcastToEveryComponentOfTheOwner) {
  TRec* Root = Make(nullptr, "Root");
  Make(Root, "A");
  TRec* B = Make(Root, "B");
  TRec* C = Make(Root, "C");
  Make(C, "C1");
  // Switched on only after the tree is built, which keeps the log free of notices from the
  // insertions.
  TRec::LogNotices = true;
  // The log has no "B-B" entry: the broadcast comes after ~B, when the TRec part is gone and a
  // virtual call on B reaches the TComponent version, which does not log.
  B->Free();
  // Root, then its components last to first, recursively; B hears its own removal.
  EXPECT_EQ(Join(Log), "B.Before B.Children ~B Root-B C-B C1-B A-B");
  EXPECT_EQ(Root->ComponentCount(), 2);
  TRec::LogNotices = false;
  Root->Free();
}

// X has two owned components, a sibling S and two outside listeners, so one Free shows the order
// between free notifications, owned components and the owner's broadcast.
TEST_F(Components, DestructionOrder) {
  TRec* Root = Make(nullptr, "Root");
  TRec* X = Make(Root, "X");
  Make(X, "X1");
  Make(X, "X2");
  TRec* S = Make(Root, "S");
  TRec* Far1 = Make(nullptr, "Far1");
  TRec* Far2 = Make(nullptr, "Far2");
  X->FreeNotification(Far1);
  X->FreeNotification(Far2);
  TRec::LogNotices = true;
  X->Free();
  // Destroying; free notifications last to first; child hook; the destructors, owned
  // components last to first without a broadcast; then leaving the owner with one.
  EXPECT_EQ(Join(Log),
            "X.Before Far2-X Far1-X X.Children ~X "
            "X2.Before X2.Children ~X2 X1.Before X1.Children ~X1 "
            "Root-X S-X");
  EXPECT_EQ(Root->ComponentCount(), 1);
  // S moves from index 1 to index 0 once X has left the list.
  EXPECT_EQ(Root->Components(0), S);
  TRec::LogNotices = false;
  Root->Free();
  Far1->Free();
  Far2->Free();
}

// A is the one that registers in each case, yet it also hears when the other side goes. That is
// what mutual means here: a link made from A to Lone works when Lone is freed first.
TEST_F(Components, FreeNotificationIsMutualAndOnlyAcrossOwners) {
  TRec* Root = Make(nullptr, "Root");
  TRec* A = Make(Root, "A");
  TRec* B = Make(Root, "B");
  TRec* Lone = Make(nullptr, "Lone");
  A->FreeNotification(B);     // same owner: the broadcast is enough
  A->FreeNotification(Lone);  // recorded on both sides
  TRec::LogNotices = true;
  B->Free();
  EXPECT_EQ(Join(Log), "B.Before B.Children ~B Root-B A-B");  // A hears it once
  Log.clear();
  Lone->Free();
  // The notice falls between Before and Children, the place of a free notification. Lone has no
  // owner, so no broadcast follows ~Lone.
  EXPECT_EQ(Join(Log), "Lone.Before A-Lone Lone.Children ~Lone");
  Log.clear();
  A->FreeNotification(Root);  // Root has no owner: recorded
  A->RemoveFreeNotification(Root);
  // With notices off, the text below holds only the destruction steps of Root and then of A, which
  // Root still owns. B is already gone.
  TRec::LogNotices = false;
  Root->Free();
  EXPECT_EQ(Join(Log), "Root.Before Root.Children ~Root A.Before A.Children ~A");
}

// Name checks ignore case: with a sibling called "Alpha", "ALPHA" is a duplicate for B but a legal
// new spelling for Alpha itself.
TEST_F(Components, NamesAreValidAndUniqueWithinTheOwner) {
  TRec* Root = Make(nullptr, "Root");
  TRec* A = Make(Root, "Alpha");
  TRec* B = Make(Root, "Beta");
  struct Case {
    const char* Name;
    const char* Message;
  };
  const Case Bad[] = {{"1x", "'1x' is not a valid component name"},
                      {"a b", "'a b' is not a valid component name"},
                      {"ALPHA", "A component named ALPHA already exists"}};
  for (const Case& C : Bad) {
    try {
      B->SetName(C.Name);
      // Records the failure and goes on, so the remaining cases run and Root is still freed; FAIL
      // would return from the test at once.
      ADD_FAILURE() << C.Name;
    } catch (EComponentError& E) {
      EXPECT_EQ(E.Message, C.Message);
    }
  }
  // Each refused name must be rejected before anything is stored, so the old name survives all
  // three attempts.
  EXPECT_EQ(B->Name(), "Beta");
  // Works only if the duplicate check leaves out the component being renamed.
  A->SetName("ALPHA");  // its own name in other letters
  EXPECT_EQ(Root->FindComponent("alpha"), A);
  EXPECT_EQ(Root->FindComponent(""), nullptr);
  Root->Free();
}

// Published fields are bound as components are named and cleared when they leave.
class TFormLike : public TComponent {
  KIV_CLASS(TFormLike)
public:
  explicit TFormLike(TComponent* AOwner) : TComponent(AOwner) {}
  TRec* Button1 = nullptr;
  TFormLike* Other = nullptr;  // a field of another class is not bound to a TRec
};
KIV_BEGIN_CLASS(TFormLike, TComponent)
  KIV_FIELD(Button1)
  KIV_FIELD(Other)
KIV_END_CLASS

TEST_F(Components, PublishedFieldsFollowNaming) {
  TFormLike* F = Create<TFormLike>(nullptr);
  TRec* R = Make(F, "Button1");
  EXPECT_EQ(F->Button1, R);
  R->SetName("Renamed");
  EXPECT_EQ(F->Button1, nullptr);
  R->SetName("Button1");
  R->SetName("Other");
  EXPECT_EQ(F->Other, nullptr);
  R->SetName("Button1");
  // R is bound again just before this, so the null below comes from its destruction and not from a
  // rename.
  R->Free();
  EXPECT_EQ(F->Button1, nullptr);
  F->Free();
}

// Two-phase creation: the chain runs base first, after the constructors, and a failure in
// it frees the object and leaves the owner.
class TPhased : public TComponent {
  KIV_CLASS(TPhased)
public:
  explicit TPhased(TComponent* AOwner) : TComponent(AOwner) { Log.push_back("ctor"); }
  void ReadResourceStep() override { Log.push_back("read"); }
  void Constructed() override {
    // The inherited call comes first, here and in the child, which is what makes the log read
    // "base" before "child".
    TComponent::Constructed();
    Log.push_back("base");
  }
  void AfterConstruction() override { Log.push_back("after"); }
};
class TPhasedChild : public TPhased {
  KIV_CLASS(TPhasedChild)
public:
  explicit TPhasedChild(TComponent* AOwner) : TPhased(AOwner) { Log.push_back("child ctor"); }
  void Constructed() override {
    TPhased::Constructed();
    Log.push_back("child");
    // Thrown after "child" is logged, so the log proves that the step was reached before creation
    // was abandoned.
    if (Fail) throw EInvalidOperation("boom");
  }
  ~TPhasedChild() override { Log.push_back("~child"); }
  // Static because Create builds the object itself, leaving the test no instance on which to set a
  // switch before the hook runs.
  static bool Fail;
};
bool TPhasedChild::Fail = false;
KIV_BEGIN_CLASS(TPhased, TComponent)
KIV_END_CLASS
KIV_BEGIN_CLASS(TPhasedChild, TPhased)
KIV_END_CLASS

TEST_F(Components, TwoPhaseCreation) {
  TRec* Owner = Make(nullptr, "Owner");
  TComponent* C = TPhasedChild::StaticClass()->Create(Owner);  // through the metaclass
  EXPECT_EQ(Join(Log), "ctor child ctor read base child after");
  EXPECT_EQ(C->ClassName(), "TPhasedChild");
  Log.clear();
  TPhasedChild::Fail = true;
  EXPECT_THROW(Create<TPhasedChild>(Owner), EInvalidOperation);
  // Reset at once, or any later creation of this class would throw too.
  TPhasedChild::Fail = false;
  EXPECT_EQ(Join(Log), "ctor child ctor read base child ~child");
  // The one component left is C from the first creation; the failed one has been taken off the
  // owner's list.
  EXPECT_EQ(Owner->ComponentCount(), 1);
  Owner->Free();
}

// The state arrives by two ways: setting it on Root passes it down to A, which is already owned,
// and insertion hands it to B afterwards.
TEST_F(Components, DesigningStateReachesOwnedComponents) {
  TRec* Root = Make(nullptr, "Root");
  TRec* A = Make(Root, "A");
  Root->SetDesigning(true);
  EXPECT_TRUE(A->ComponentState().Contains(csDesigning));
  TRec* B = Make(Root, "B");  // inserted later: inherits it
  EXPECT_TRUE(B->ComponentState().Contains(csDesigning));
  Root->Free();
}

// ---------------------------------------------------------------------------------------------
// Metaclasses, registry, properties

class TProps : public TComponent {
  KIV_CLASS(TProps)
public:
  explicit TProps(TComponent* AOwner) : TComponent(AOwner) {}
  String Caption() const { return FCaption; }
  void SetCaption(const String& S) {
    // The log entry lets a test tell a write through the setter from one that went straight to the
    // field.
    Log.push_back("SetCaption " + S);
    FCaption = S;
  }
  // Not published by TProps. TPropsChild publishes it, so a lookup on TProps must not find it.
  String Text() const { return "text"; }
  int Width() const { return FWidth; }
  void SetWidth(int W) { FWidth = W; }
  TShade Shade() const { return FShade; }
  void SetShade(TShade S) { FShade = S; }
  TShades Shades() const { return FShades; }
  void SetShades(TShades S) { FShades = S; }
  bool Visible() const { return FVisible; }
  void SetVisible(bool V) { FVisible = V; }
  double Ratio = 0;
  TNotifyEvent OnClick;
  void Clicked(TObject* Sender) { Log.push_back("Clicked by " + Sender->ClassName()); }
  // Its extra int parameter makes it unlike a TNotifyEvent. It is published so that assigning it
  // to OnClick by name can be shown to fail.
  void Other(TObject*, int) {}

private:
  String FCaption;
  int FWidth = 0;
  TShade FShade = shLight;
  TShades FShades;
  bool FVisible = false;
};
// Each property entry gives the published name, then what reads and what writes it. Ratio and
// OnClick name the data member in both places, so they have no setter that could log.
KIV_BEGIN_CLASS(TProps, TComponent)
  KIV_PROP(Caption, Caption, SetCaption)
  KIV_PROP(Width, Width, SetWidth)
  KIV_PROP(Shade, Shade, SetShade)
  KIV_PROP(Shades, Shades, SetShades)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(Ratio, Ratio, Ratio)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_METHOD(Clicked)
  KIV_METHOD(Other)
KIV_END_CLASS

// Redeclares Caption as an int and publishes a read-only Text.
class TPropsChild : public TProps {
  KIV_CLASS(TPropsChild)
public:
  explicit TPropsChild(TComponent* AOwner) : TProps(AOwner) {}
  // Serves as the reader for the redeclared Caption. Its int result turns that property into an
  // integer one.
  int Number() const { return 7; }
  void SetNumber(int) {}
};
KIV_BEGIN_CLASS(TPropsChild, TProps)
  KIV_PROP(Caption, Number, SetNumber)
  KIV_PROP_RO(Text, Text)
KIV_END_CLASS

// Registered before main, from a static initialiser.
struct TRegisterAtStart {
  // Runs during static initialisation, so the registry and StaticClass have to work before main is
  // entered.
  TRegisterAtStart() { RegisterClass(TPropsChild::StaticClass()); }
} RegisterAtStart;

TEST(Metaclasses, RegistryAndInheritance) {
  EXPECT_EQ(GetClass("TPropsChild"), TPropsChild::StaticClass());
  EXPECT_EQ(GetClass("TPROPSCHILD"), nullptr);  // exact name
  EXPECT_EQ(GetClass("TProps"), nullptr);
  const TPersistentClass Classes[] = {TProps::StaticClass(), TPropsChild::StaticClass()};
  RegisterClasses(Classes, 1);  // the second one again: ignored
  EXPECT_EQ(GetClass("TProps"), TProps::StaticClass());
  // Puts the registry back as it was found. The check above that TProps is absent would otherwise
  // fail when the tests are repeated in one process.
  UnRegisterClass(TProps::StaticClass());
  EXPECT_EQ(GetClass("TProps"), nullptr);
  try {
    // FindClass throws for an unknown name where GetClass returns null.
    FindClass("TNoSuch");
    FAIL();
  } catch (EClassNotFound& E) {
    EXPECT_EQ(E.Message, "Class TNoSuch not found");
  }
  EXPECT_TRUE(TPropsChild::StaticClass()->InheritsFrom(TComponent::StaticClass()));
  EXPECT_FALSE(TProps::StaticClass()->InheritsFrom(TPropsChild::StaticClass()));
  EXPECT_EQ(TPropsChild::StaticClass()->ClassParent(), TProps::StaticClass());
}

// Another class under a registered name is refused; the registered one stays, and the same
// class again is still ignored.
TEST(Metaclasses, ASecondClassUnderARegisteredNameIsRefused) {
  // Same name, different object: the registry must compare the metaclass itself and not just its
  // name. It is static so that the pointer handed over stays valid after the test.
  static constexpr TMetaClass Impostor("TPropsChild", nullptr, nullptr, nullptr);
  try {
    RegisterClass(&Impostor);
    ADD_FAILURE() << "registered";
  } catch (EFilerError& E) {
    EXPECT_EQ(E.Message, "A class named TPropsChild already exists");
  }
  EXPECT_EQ(GetClass("TPropsChild"), TPropsChild::StaticClass());
  RegisterClass(TPropsChild::StaticClass());
  EXPECT_EQ(GetClass("TPropsChild"), TPropsChild::StaticClass());
}

// Writes each kind of property by its published name and reads it back through the ordinary
// getters, then tries a wrong kind, an unknown enumeration name and an unknown property, each of
// which must throw.
TEST(Metaclasses, PropertiesByNameGoThroughSetters) {
  Log.clear();
  TProps* P = Create<TProps>(nullptr);
  // Property lookup ignores case, unlike GetClass, which wants the exact name.
  const TPropInfo* Caption = GetPropInfo(P, "caption");
  ASSERT_NE(Caption, nullptr);
  EXPECT_EQ(Caption->Kind, tkString);
  SetStrProp(P, Caption, "Hello");
  EXPECT_EQ(Join(Log), "SetCaption Hello");
  EXPECT_EQ(GetStrProp(P, "Caption"), "Hello");
  SetOrdProp(P, "Width", 120);
  SetEnumProp(P, "Shade", "shDark");
  SetSetProp(P, "Shades", "[shLight, shDark]");
  SetEnumProp(P, "Visible", "True");
  SetFloatProp(P, "Ratio", 0.5);
  EXPECT_EQ(P->Width(), 120);
  EXPECT_EQ(P->Shade(), shDark);
  EXPECT_EQ(P->Shades(), (TShades{shLight, shDark}));
  // Reading accepted a blank after the comma, but writing leaves it out. The last argument is true
  // here and the result carries brackets.
  EXPECT_EQ(GetSetProp(P, "Shades", true), "[shLight,shDark]");
  EXPECT_TRUE(P->Visible());
  EXPECT_EQ(P->Ratio, 0.5);
  EXPECT_EQ(GetOrdProp(P, "Tag"), 0);  // inherited from TComponent
  EXPECT_THROW(SetStrProp(P, "Width", "1"), EPropertyError);
  EXPECT_THROW(SetEnumProp(P, "Shade", "shNone"), EPropertyError);
  EXPECT_THROW(GetStrProp(P, "Nothing"), EPropertyError);
  P->Free();
}

TEST(Metaclasses, RedeclaredPropertiesHideInherited) {
  TPropsChild* P = Create<TPropsChild>(nullptr);
  const TPropInfo* Caption = GetPropInfo(P, "Caption");
  ASSERT_NE(Caption, nullptr);
  EXPECT_EQ(Caption->Kind, tkInteger);  // not a string any more
  EXPECT_EQ(GetPropInfo(TProps::StaticClass(), "Text"), nullptr);
  EXPECT_FALSE(GetPropInfo(P, "Text")->IsWritable());
  EXPECT_THROW(SetStrProp(P, "Text", "x"), EPropertyError);
  // Walks the merged list of inherited and own properties. A list that merely joined both tables
  // would show Caption twice, once as a string and once as an integer.
  int Captions = 0;
  for (const TPropInfo* I : P->ClassType()->GetPropList())
    if (I->Name == "Caption") {
      ++Captions;
      EXPECT_EQ(I->Kind, tkInteger);
    }
  EXPECT_EQ(Captions, 1);
  P->Free();
}

// Republishes members it inherits: from TProps a getter and setter pair, a data member, an event
// and a method; a data member of a base class that is no TObject (at an offset in the object).
struct TMarked {
  int Mark = 0;
};
class TPropsHeir : public TProps, public TMarked {
  KIV_CLASS(TPropsHeir)
public:
  explicit TPropsHeir(TComponent* AOwner) : TProps(AOwner) {}
};
KIV_BEGIN_CLASS(TPropsHeir, TProps)
  KIV_PROP(Width, Width, SetWidth)
  KIV_PROP(Ratio, Ratio, Ratio)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(Mark, Mark, Mark)
  KIV_METHOD(Clicked)
KIV_END_CLASS

static bool SameAccessors(const TPropInfo& A, const TPropInfo& B) {
  return A.GetOrdFn == B.GetOrdFn && A.SetOrdFn == B.SetOrdFn && A.GetStrFn == B.GetStrFn &&
         A.SetStrFn == B.SetStrFn && A.GetFloatFn == B.GetFloatFn &&
         A.SetFloatFn == B.SetFloatFn && A.GetObjFn == B.GetObjFn && A.SetObjFn == B.SetObjFn &&
         A.GetMethodFn == B.GetMethodFn && A.SetMethodFn == B.SetMethodFn;
}

TEST(Metaclasses, RepublishedMembersShareTheAccessorsOfTheirClass) {
  const TMetaClass* Heir = TPropsHeir::StaticClass();
  for (const char* Name : {"Width", "Ratio", "OnClick"}) {
    SCOPED_TRACE(Name);
    const TPropInfo* Own = GetPropInfo(Heir, Name);
    const TPropInfo* Base = GetPropInfo(TProps::StaticClass(), Name);
    // The two entries must be different objects, or the comparison below would set an entry
    // against itself and prove nothing.
    ASSERT_NE(Own, Base);  // the heir's own entry
    EXPECT_TRUE(SameAccessors(*Own, *Base));
  }
  const TMethodEntry* Own = Heir->FindMethod("Clicked");
  const TMethodEntry* Base = TProps::StaticClass()->FindMethod("Clicked");
  ASSERT_NE(Own, Base);
  EXPECT_EQ(Own->BindFn, Base->BindFn);

  // The shared accessors reach the members of an instance of the heir.
  Log.clear();
  TPropsHeir* H = Create<TPropsHeir>(nullptr);
  SetOrdProp(H, "Width", 5);
  SetFloatProp(H, "Ratio", 0.25);
  SetOrdProp(H, "Mark", 9);
  SetMethodProp(H, "OnClick", MethodAddress(H, "Clicked"));
  EXPECT_EQ(H->Width(), 5);
  EXPECT_EQ(GetOrdProp(H, "Width"), 5);
  EXPECT_EQ(H->Ratio, 0.25);
  EXPECT_EQ(H->Mark, 9);
  EXPECT_EQ(GetOrdProp(H, "Mark"), 9);
  H->OnClick(H);
  // The method comes from TProps, but the sender reports its actual class, so the heir's name
  // appears.
  EXPECT_EQ(Join(Log), "Clicked by TPropsHeir");
  // The stored binding carries the instance as well as the function, and that instance is H.
  EXPECT_EQ(GetMethodProp(H, GetPropInfo(H, "OnClick")).Data, static_cast<void*>(H));
  H->Free();
}

// A table that interleaves the sorts of entries, and an heir with an empty table.
class TMixedTable : public TComponent {
  KIV_CLASS(TMixedTable)
public:
  explicit TMixedTable(TComponent* AOwner) : TComponent(AOwner) {}
  int First() const { return 1; }
  int Second() const { return 2; }
  void Run(TObject*) {}
  void Stop(TObject*) {}
  TComponent* Part = nullptr;
  TProps* Props = nullptr;
};
KIV_BEGIN_CLASS(TMixedTable, TComponent)
  KIV_PROP_RO(First, First)
  KIV_METHOD(Run)
  KIV_FIELD(Part)
  KIV_PROP_RO(Second, Second)
  KIV_METHOD(Stop)
  KIV_FIELD(Props)
KIV_END_CLASS

class TEmptyTable : public TMixedTable {
  KIV_CLASS(TEmptyTable)
public:
  explicit TEmptyTable(TComponent* AOwner) : TMixedTable(AOwner) {}
};
KIV_BEGIN_CLASS(TEmptyTable, TMixedTable)
KIV_END_CLASS

template <class List> static std::vector<String> EntryNames(const List& L) {
  std::vector<String> R;
  for (const auto& E : L) R.push_back(E.Name);
  return R;
}

// The mixed table reads First, Run, Part, Second, Stop, Props. Split by sort, each list must keep
// the relative order: First before Second, Run before Stop, Part before Props.
TEST(Metaclasses, EachSortOfEntryKeepsTheOrderOfTheTable) {
  const TMetaClass* M = TMixedTable::StaticClass();
  EXPECT_EQ(EntryNames(M->OwnProps()), (std::vector<String>{"First", "Second"}));
  EXPECT_EQ(EntryNames(M->OwnMethods()), (std::vector<String>{"Run", "Stop"}));
  EXPECT_EQ(EntryNames(M->OwnFields()), (std::vector<String>{"Part", "Props"}));
  EXPECT_EQ(M->FindField("props")->FieldClass(), TProps::StaticClass());
  EXPECT_EQ(M->FindFieldClass("TProps"), TProps::StaticClass());

  const TMetaClass* E = TEmptyTable::StaticClass();
  EXPECT_EQ(E->ClassName(), "TEmptyTable");
  EXPECT_EQ(E->ClassParent(), M);
  // The Own lists leave out inherited entries, whereas the lookups by name below climb to the
  // parent and still find Second and Stop.
  EXPECT_TRUE(E->OwnProps().empty() && E->OwnMethods().empty() && E->OwnFields().empty());
  TEmptyTable* T = Create<TEmptyTable>(nullptr);
  EXPECT_EQ(T->ClassType(), E);
  EXPECT_EQ(GetOrdProp(T, "Second"), 2);
  EXPECT_TRUE(MethodAddress(T, "Stop").Assigned());
  T->Free();
}

TEST(Metaclasses, EventsBindPublishedMethodsByName) {
  Log.clear();
  TProps* P = Create<TProps>(nullptr);
  TMethodRef M = MethodAddress(P, "Clicked");
  ASSERT_TRUE(M.Assigned());
  SetMethodProp(P, "OnClick", M);
  ASSERT_TRUE(P->OnClick.Assigned());
  P->OnClick(P);
  EXPECT_EQ(Join(Log), "Clicked by TProps");
  // The signature of Other does not fit, so the write throws. OnClick has to keep its earlier
  // binding, which the comparison with Same further down relies on.
  EXPECT_THROW(SetMethodProp(P, "OnClick", MethodAddress(P, "Other")), EPropertyError);
  EXPECT_FALSE(MethodAddress(P, "Missing").Assigned());
  TNotifyEvent Same = MakeMethod<&TProps::Clicked>(P);
  EXPECT_TRUE(Same == P->OnClick);
  P->Free();
}

// Three shades need three bits and fit in one byte; a limit of 15 takes two. The text form yields
// a bit mask: shMedium has ordinal 1, so the result is 1 shifted left by 1, which is 2.
TEST(Sets, IncludeExcludeAndSize) {
  TShades S;
  S << shDark;
  S.Include(shLight).Exclude(shDark);
  EXPECT_TRUE(S.Contains(shLight));
  EXPECT_FALSE(S.Contains(shDark));
  EXPECT_EQ(sizeof(TShades), 1u);
  EXPECT_EQ(sizeof(Set<TShade, 15>), 2u);
  EXPECT_EQ((TShades{shLight, shMedium} - TShades{shLight}), TShades{shMedium});
  EXPECT_EQ(StringToSet(TTypeInfoOf<TShade>::Get(), "[shMedium]"), 2u);
}

// ---------------------------------------------------------------------------------------------
// TPersistent, TList

TEST(Persistent, AssignErrorNamesBothClasses) {
  // Neither class knows how to copy from the other, so the call ends in the general error. A null
  // source takes the same path and is named "nil".
  TProps* P = Create<TProps>(nullptr);
  TStringList* L = new TStringList();
  try {
    P->Assign(L);
    ADD_FAILURE();
  } catch (EConvertError& E) {
    EXPECT_EQ(E.Message, "Cannot assign a TStringList to a TProps");
  }
  try {
    P->Assign(nullptr);
    ADD_FAILURE();
  } catch (EConvertError& E) {
    EXPECT_EQ(E.Message, "Cannot assign a nil to a TProps");
  }
  L->Free();
  P->Free();
}

TEST(Lists, IndexErrorsNameTheIndex) {
  TList L;
  // The list's own address is just a handy pointer to store. With one item in the list, index 3 is
  // out of range.
  L.Add(&L);
  try {
    L.Items(3);
    FAIL();
  } catch (EListError& E) {
    EXPECT_EQ(E.Message, "List index out of bounds (3)");
  }
  EXPECT_THROW(L.Delete(-1), EListError);
  TStringList* S = new TStringList();
  EXPECT_THROW(S->Strings(0), EListError);
  S->Free();
}

// ---------------------------------------------------------------------------------------------
// String lists

class TRecStrings : public TStringList {
public:
  std::vector<String> States;
  int Changes = 0;
  void OnChangeHandler(TObject*) { ++Changes; }

protected:
  void SetUpdateState(bool U) override {
    // Recorded on each call of the hook, so nested brackets that reached it twice would show extra
    // words.
    States.push_back(U ? "open" : "close");
    TStringList::SetUpdateState(U);
  }
};

// Each unbracketed change reports once, while a bracket folds its changes into a single report at
// the outermost close. That close reports even if nothing changed, but clearing an empty list
// stays silent. SetCommaText and Assign count as one change however many items they bring.
TEST(StringLists, ChangeReportsFollowTheBracket) {
  struct Case {
    const char* Name;
    void (*Run)(TStringList*);
    int Changes;
  };
  const Case Cases[] = {
      {"add", [](TStringList* L) { L->Add("x"); }, 1},
      {"two adds", [](TStringList* L) { L->Add("x"); L->Add("y"); }, 2},
      {"bracketed adds", [](TStringList* L) { L->BeginUpdate(); L->Add("x"); L->Add("y"); L->EndUpdate(); }, 1},
      {"empty bracket", [](TStringList* L) { L->BeginUpdate(); L->EndUpdate(); }, 1},
      {"nested", [](TStringList* L) { L->BeginUpdate(); L->BeginUpdate(); L->Add("x"); L->EndUpdate(); L->EndUpdate(); }, 1},
      {"clear empty", [](TStringList* L) { L->Clear(); }, 0},
      {"comma text", [](TStringList* L) { L->SetCommaText("a,b,c"); }, 1},
      {"assign", [](TStringList* L) {
         TStringList* S = new TStringList();
         S->SetCommaText("p,q");
         L->Assign(S);
         S->Free();
       }, 1},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TRecStrings* L = new TRecStrings();
    L->OnChange = MakeMethod<&TRecStrings::OnChangeHandler>(L);
    C.Run(L);
    EXPECT_EQ(L->Changes, C.Changes);
    L->Free();
  }
  TRecStrings* L = new TRecStrings();
  L->BeginUpdate();
  L->BeginUpdate();
  L->EndUpdate();
  L->EndUpdate();
  EXPECT_EQ(Join(L->States), "open close");  // outermost only
  L->Free();
}

// The brackets keep empty items visible: {"a", "", "b"} joins to "[a] [] [b]", and a list with no
// items stays distinct from one holding a single empty item.
std::vector<String> Items(TStrings* L) {
  std::vector<String> R;
  for (int I = 0; I < L->Count(); ++I) R.push_back("[" + L->Strings(I) + "]");
  return R;
}

// Commas and blanks both part items. A leading or doubled comma yields an empty item, a trailing
// one does not. Quotes count only at the start of an item, where a doubled quote stands for one
// and a missing closing quote lets the item run to the end.
TEST(StringLists, CommaTextReading) {
  const std::pair<const char*, const char*> Cases[] = {
      {"a,,b", "[a] [] [b]"},
      {"a,", "[a]"},
      {"", ""},
      {"  a  b ", "[a] [b]"},
      {"\"\"", "[]"},
      {"\"a \"\"q\"\" b\",c", "[a \"q\" b] [c]"},
      {"a , b", "[a] [b]"},
      {",a", "[] [a]"},
      {"\"open", "[open]"},
      {"x\"y", "[x\"y]"},
  };
  // One list serves all cases, so SetCommaText must replace the old items and not add to them.
  TStringList* L = new TStringList();
  for (auto& C : Cases) {
    SCOPED_TRACE(C.first);
    L->SetCommaText(C.first);
    EXPECT_EQ(Join(Items(L)), C.second);
  }
  L->Free();
}

// An item is quoted when it holds a blank, a comma, a quote or a tab. A lone empty item is written
// as a pair of quotes, because plain empty text already stands for a list without items.
TEST(StringLists, CommaTextWriting) {
  struct Case {
    std::vector<String> Items;
    const char* Text;
    bool RoundTrip;
  };
  const Case Cases[] = {
      {{}, "", true},
      {{""}, "\"\"", true},
      {{"a", "", "b"}, "a,,b", true},
      {{"a b", "x\"y", "p,q", "z", "tab\t"}, "\"a b\",\"x\"\"y\",\"p,q\",z,\"tab\t\"", true},
      {{"", ""}, ",", false},  // reads back as one item: a trailing comma adds none
  };
  TStringList* L = new TStringList();
  for (const Case& C : Cases) {
    L->Clear();
    for (const String& S : C.Items) L->Add(S);
    EXPECT_EQ(L->CommaText(), C.Text);
    TStringList* Back = new TStringList();
    Back->SetCommaText(L->CommaText());
    EXPECT_EQ(Back->Equals(L), C.RoundTrip) << C.Text;
    Back->Free();
  }
  L->Free();
}

TEST(StringLists, IndexOfIgnoresCaseAndObjectsFollowItems) {
  TStringList* L = new TStringList();
  // L is used as its own attached object simply because it is a non-null pointer at hand.
  L->AddObject("Mask.BMP", L);
  L->Add("other");
  EXPECT_EQ(L->IndexOf("mask.bmp"), 0);
  EXPECT_EQ(L->IndexOf("none"), -1);
  EXPECT_EQ(L->Objects(0), L);
  L->Insert(0, "first");
  // Inserting at 0 moves the first item to index 1, and its object moves with it. SetStrings then
  // replaces the text there and leaves the object in place.
  EXPECT_EQ(L->IndexOfObject(L), 1);
  L->SetStrings(1, "renamed");
  EXPECT_EQ(L->Objects(1), L);
  L->Free();
}

// ---------------------------------------------------------------------------------------------
// Collections

class TRange : public TCollectionItem {
  KIV_CLASS(TRange)
public:
  explicit TRange(TCollection* C) : TCollectionItem(C) {}
  int Max = 100;
  // Makes the inherited change report callable from a test. With false, the report names this item
  // and not the whole collection.
  void Touch() { Changed(false); }
};
KIV_BEGIN_CLASS(TRange, TCollectionItem)
KIV_END_CLASS

class TRanges : public TOwnedCollection {
  KIV_CLASS(TRanges)
public:
  // Passing the metaclass of TRange makes Add create TRange objects, which the casts in the tests
  // depend on.
  explicit TRanges(TPersistent* Owner) : TOwnedCollection(Owner, TRange::StaticClass()) {}
  void Update(TCollectionItem* Item) override {
    // A null item means that the collection as a whole has changed.
    Updates.push_back(Item ? "item" + IntToStr(Item->Index()) : String("all"));
  }
  std::vector<String> Updates;
};
KIV_BEGIN_CLASS(TRanges, TOwnedCollection)
KIV_END_CLASS

TEST(Collections, UpdateRules) {
  TRanges* C = new TRanges(nullptr);
  TRange* R0 = static_cast<TRange*>(C->Add());
  EXPECT_EQ(R0->Max, 100);  // the item's own constructor values
  static_cast<TRange*>(C->Add())->Touch();
  C->BeginUpdate();
  C->Add();
  R0->Touch();
  C->BeginUpdate();
  C->EndUpdate();  // inner close: nothing
  C->Delete(2);
  C->EndUpdate();
  C->Delete(0);
  C->Clear();
  C->Clear();  // empty: nothing
  EXPECT_EQ(Join(C->Updates), "all all item1 all all all");
  try {
    C->Items(5);
    ADD_FAILURE();
  } catch (EListError& E) {
    EXPECT_EQ(E.Message, "List index out of bounds (5)");
  }
  C->Free();
}

TEST(Collections, AssignAddsOneDefaultItemBeforeTheItemsError) {
  TRanges* Src = new TRanges(nullptr);
  Src->Add();
  Src->Add();
  TRanges* Dst = new TRanges(nullptr);
  Dst->Add();
  // Drops the report from the Add above, so what is checked later comes from Assign alone.
  Dst->Updates.clear();
  try {
    Dst->Assign(Src);
    ADD_FAILURE();
  } catch (EConvertError& E) {
    EXPECT_EQ(E.Message, "Cannot assign a TRange to a TRange");
  }
  // Dst held one item and Src holds two. Assign drops the old one and adds a first new one, and
  // copying into that throws because TRange has no Assign of its own; the second source item is
  // not reached.
  EXPECT_EQ(Dst->Count(), 1);
  EXPECT_EQ(Join(Dst->Updates), "all");  // the bracket still closes
  try {
    Dst->Assign(nullptr);
    ADD_FAILURE();
  } catch (EConvertError& E) {
    EXPECT_EQ(E.Message, "Cannot assign a nil to a TRanges");
  }
  // The refused null source leaves the item from the failed copy in place, still owned by Dst.
  EXPECT_EQ(Dst->Items(0)->GetOwner(), Dst);
  TProps* Owner = Create<TProps>(nullptr);
  TRanges* Owned = new TRanges(Owner);
  EXPECT_EQ(Owned->GetOwner(), Owner);
  Owned->Free();
  Owner->Free();
  Src->Free();
  Dst->Free();
}

}  // namespace
