// The value base: lazy loading, notification delivery, saving; the controller base; the
// procedure slots.
#include "kivlib_create.h"
#include "values_test_support.h"

using namespace valtest;

namespace {

class ValueTest : public ValuesTest {
protected:
  // An integer value named Number, keeping its setting in the tests' own key, with one range.
  TKivVInteger* MakeNumber(const char* name = "Number") {
    TKivVInteger* v = Create<TKivVInteger>(Root);
    v->SetName(name);
    v->SetRegistryPath(String(kOwnKey) + "\\<name>");
    v->SetDef(20);
    return v;
  }
  TKivValueController* Link(TKivValue* v, TRecorder& rec, const char* who) {
    TKivValueController* c = Create<TKivValueController>(Root);
    rec.Attach(c, who);
    c->SetValue(v);
    v->SetUpdating(true);  // hands over what was pending before the link
    v->SetUpdating(false);
    rec.calls.clear();
    rec.events.clear();
    return c;
  }
};

TEST_F(ValueTest, FirstLoadIsSilentAndEveryReloadNotifies) {
  WriteDWord(kOwnKey, "Number", 42);
  TKivVInteger* v = MakeNumber();
  TRecorder rec;
  Link(v, rec, "c");
  EXPECT_FALSE(v->IsLoaded());
  EXPECT_EQ(v->GetValue(), 42);
  EXPECT_TRUE(v->IsLoaded());
  EXPECT_TRUE(rec.calls.empty());

  LoadValuesFromRegistryImplementation(Root);  // the same number: still one vnChange
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(NsText(rec.calls[0].ns), NsText(NS({vnChange})));
  EXPECT_EQ(rec.calls[0].sender, v);

  EXPECT_EQ(v->GetValue(), 42);  // loaded for good: no further load, no delivery
  EXPECT_EQ(rec.calls.size(), 1u);
}

TEST_F(ValueTest, BracketsDeliverOnceWithTheUnionWhenTheOutermostCloses) {
  TKivVInteger* v = MakeNumber();
  TRecorder rec;
  Link(v, rec, "a");
  Link(v, rec, "b");
  v->SetUpdating(true);
  v->SetValue(5);
  v->SetUpdating(true);
  v->GetRanges()->Add();
  v->SetName("Renamed");
  v->SetUpdating(false);
  EXPECT_TRUE(rec.calls.empty());
  v->SetUpdating(false);
  ASSERT_EQ(rec.calls.size(), 2u);
  for (const auto& c : rec.calls)
    EXPECT_EQ(NsText(c.ns), NsText(NS({vnName, vnRange, vnChange}))) << c.who;
  EXPECT_TRUE(v->Pending().Empty());
}

// A controller that changes the value while notified runs a nested delivery, which empties the
// set; the outer delivery goes on with the empty set.
TEST_F(ValueTest, ChangeDuringDeliveryRunsANestedDelivery) {
  TKivVInteger* v = MakeNumber();
  TRecorder rec;
  TKivValueController* a = Link(v, rec, "a");
  Link(v, rec, "b");
  Link(v, rec, "c");
  struct TChanger {
    TKivVInteger* v;
    TRecorder* rec;
    bool done = false;
    void Change(TObject*) {
      if (!done) {
        done = true;
        v->SetValue(2);
      }
    }
  } changer{v, &rec};
  a->OnChange = MakeMethod<&TChanger::Change>(&changer);
  v->SetValue(1);
  std::vector<std::string> got;
  for (const auto& c : rec.calls) got.push_back(c.who + NsText(c.ns));
  // a's nested change reaches everyone first (a's own OnNotify runs after its OnChange).
  EXPECT_EQ(got, (std::vector<std::string>{"a[vnChange]", "b[vnChange]", "c[vnChange]",
                                           "a[vnChange]", "b[]", "c[]"}));
  EXPECT_EQ(v->GetValue(), 20);  // never loaded before: the first read loads Def
}

TEST_F(ValueTest, ValueNeverLinkedCollectsEveryKindRaised) {
  TKivVInteger* v = MakeNumber();
  v->GetRanges()->Add();
  v->SetValue(3);
  EXPECT_EQ(NsText(v->Pending()), NsText(NS({vnName, vnRange, vnChange})));
  EXPECT_EQ(v->Controllers(), nullptr);

  TRecorder rec;
  TKivValueController* c = Create<TKivValueController>(Root);
  rec.Attach(c, "c");
  c->SetValue(v);  // its own announcement, not through the value
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(NsText(rec.calls[0].ns), NsText(NS({vnLink, vnRange, vnName})));
  EXPECT_EQ(NsText(v->Pending()), NsText(NS({vnName, vnRange, vnChange})));

  v->SetValue(4);
  ASSERT_EQ(rec.calls.size(), 2u);
  EXPECT_EQ(NsText(rec.calls[1].ns), NsText(NS({vnName, vnRange, vnChange})));

  // Once the list exists, a delivery with nobody in it still clears the set.
  c->SetValue(nullptr);
  v->SetValue(5);
  EXPECT_TRUE(v->Pending().Empty());
}

// No controller is no link: nothing is stored, and deliveries go on to the real controllers.
TEST_F(ValueTest, AddingNoControllerIsIgnored) {
  TKivVInteger* v = MakeNumber();
  v->AddValueNotification(nullptr);
  EXPECT_EQ(v->Controllers(), nullptr);
  TRecorder rec;
  Link(v, rec, "c");
  v->AddValueNotification(nullptr);
  ASSERT_NE(v->Controllers(), nullptr);
  EXPECT_EQ(v->Controllers()->Count(), 1);
  EXPECT_EQ(v->Controllers()->IndexOf(nullptr), -1);
  v->SetValue(7);
  EXPECT_EQ(rec.events, "C");
}

TEST_F(ValueTest, SavingANeverReadValueWritesTheStoredOrDefaultContent) {
  WriteDWord(kOwnKey, "Stored", 77);
  TKivVInteger* stored = MakeNumber("Stored");
  TKivVInteger* fresh = MakeNumber("Fresh");
  stored->SetValue(50);  // before the first read: replaced by the load
  SaveValuesToRegistryImplementation(Root);
  DWORD d = 0;
  ASSERT_TRUE(ReadDWordRaw(kOwnKey, "Stored", &d));
  EXPECT_EQ(d, 77u);
  ASSERT_TRUE(ReadDWordRaw(kOwnKey, "Fresh", &d));
  EXPECT_EQ(d, 20u);
  EXPECT_TRUE(stored->IsLoaded() && fresh->IsLoaded());
}

TEST_F(ValueTest, SlotsAreInstalledAndWalkOnlyTheValuesOfTheOwner) {
  EXPECT_EQ(GetSysValueProc, &GetSysValueImplementation);
  EXPECT_EQ(SaveValuesToRegistryProc, &SaveValuesToRegistryImplementation);
  EXPECT_EQ(LoadValuesFromRegistryProc, &LoadValuesFromRegistryImplementation);

  Create<TComponent>(Root);  // not a value: skipped
  MakeNumber("A");
  TComponent* other = Create<TComponent>(Root);
  TKivVInteger* elsewhere = Create<TKivVInteger>(other);
  elsewhere->SetName("B");
  elsewhere->SetRegistryPath(String(kOwnKey) + "\\<name>");
  SaveValuesToRegistryProc(Root);
  SaveValuesToRegistryProc(nullptr);
  LoadValuesFromRegistryProc(nullptr);
  DWORD d;
  EXPECT_TRUE(ReadDWordRaw(kOwnKey, "A", &d));
  EXPECT_FALSE(ReadDWordRaw(kOwnKey, "B", &d));
}

TEST_F(ValueTest, ControllerEventsComeInTheirFixedOrder) {
  TKivVInteger* v = MakeNumber();
  TRecorder rec;
  TKivValueController* c = Create<TKivValueController>(Root);
  rec.Attach(c, "c");

  c->SetValue(v);
  EXPECT_EQ(rec.events, "LNR");
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].sender, v);

  c->SetValue(v);  // the same value: nothing
  EXPECT_EQ(rec.events, "LNR");

  c->VNotify(NS({vnChange, vnName, vnRemove, vnRange, vnLink}));
  EXPECT_EQ(rec.events, "LNRLNRCX");

  rec.events.clear();
  rec.calls.clear();
  c->SetValue(nullptr);
  EXPECT_EQ(rec.events, "L");
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].sender, nullptr);
  EXPECT_EQ(NsText(rec.calls[0].ns), NsText(NS({vnLink})));

  c->VNotify(TValueNotifications());  // OnNotify sees even an empty set
  EXPECT_EQ(rec.calls.size(), 2u);
}

TEST_F(ValueTest, DestroyingTheLinkedValueUnlinksWithSenderNull) {
  // The value on another owner, as the data module's values are for a form's controllers.
  TComponent* module = Create<TComponent>(nullptr);
  TKivVInteger* v = Create<TKivVInteger>(module);
  TRecorder rec;
  TKivValueController* c = Link(v, rec, "c");
  TObject::Free(module);
  EXPECT_EQ(rec.events, "LX");
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(rec.calls[0].sender, nullptr);
  EXPECT_EQ(NsText(rec.calls[0].ns), NsText(NS({vnLink, vnRemove})));
  EXPECT_EQ(c->GetValue(), nullptr);

  // A controller freed while linked leaves the value's list.
  TKivVInteger* w = MakeNumber();
  TKivValueController* d = Link(w, rec, "d");
  EXPECT_EQ(w->Controllers()->Count(), 1);
  TObject::Free(d);
  EXPECT_EQ(w->Controllers()->Count(), 0);
  w->SetValue(9);  // delivers to nobody, without touching the freed controller
}

TEST_F(ValueTest, CopyAssignAndTitle) {
  TComponent* module = Create<TComponent>(nullptr);
  module->SetName("MainForm");
  TKivVInteger* v = Create<TKivVInteger>(module);
  v->SetName("Number");
  TKivValueController* c = Create<TKivValueController>(Root);
  EXPECT_EQ(c->GetTitle(), "");
  c->SetValue(v);
  EXPECT_EQ(c->GetTitle(), "MainForm->Number");

  TComponent* owner = Create<TComponent>(Root);
  TKivValueController* copy = c->CreateCopy(owner);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->ClassType(), TKivValueController::StaticClass());
  EXPECT_EQ(copy->Owner(), owner);
  EXPECT_EQ(copy->GetValue(), v);
  EXPECT_EQ(c->GetValue(), v);
  EXPECT_EQ(v->Controllers()->Count(), 2);

  copy->Assign(v);  // not a controller: ignored
  copy->Assign(nullptr);
  EXPECT_EQ(copy->GetValue(), v);

  TKivVInteger* loose = Create<TKivVInteger>(nullptr);
  loose->SetName("Loose");
  copy->SetValue(loose);
  EXPECT_EQ(copy->GetTitle(), "Loose");
  copy->SetValue(nullptr);
  TObject::Free(loose);
  TObject::Free(module);
}

TEST_F(ValueTest, EnumControllersOfValueAddsALinkedCopy) {
  TKivVInteger* v = MakeNumber();
  TKivValueController* proto = Create<TKivValueController>(Root);
  TList list;
  proto->EnumControllersOfValue(Root, v, &list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(static_cast<TKivValueController*>(list.Items(0))->GetValue(), v);
  EXPECT_EQ(proto->GetValue(), nullptr);
}

TEST(KivCreate, CreatesTheMostDerivedClass) {
  TComponent* owner = Create<TComponent>(nullptr);
  TComponent* c = KivCreateOwnedComponent(owner, TKivVSysCorners::StaticClass());
  EXPECT_NE(dynamic_cast<TKivVSysCorners*>(c), nullptr);
  EXPECT_EQ(c->Owner(), owner);
  EXPECT_THROW(KivCreateOwnedComponent(owner, TKivValue::StaticClass()), EComponentError);
  EXPECT_THROW(KivCreateOwnedComponent(owner, nullptr), EComponentError);
  TObject::Free(owner);
}

}  // namespace
