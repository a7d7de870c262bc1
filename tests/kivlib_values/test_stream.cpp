// Values and a controller read from a form resource.
#include "stream.h"
#include "values_test_support.h"

using namespace valtest;

namespace {

// A small module whose resource holds values, as the application's data module does.
class TValuesFixture : public TComponent {
  KIV_CLASS(TValuesFixture)
public:
  using TComponent::TComponent;
  void ReadResourceStep() override {
    TComponent::ReadResourceStep();
    ReadComponentResource(this, "TVALUESFIXTURE");
  }
  TKivVInteger* Number = nullptr;
  TKivVBoolean* Erase = nullptr;
  TKivVIndex* Level = nullptr;
  TKivVSysCorners* Corners = nullptr;
  TKivValueController* Watcher = nullptr;
};

}  // namespace

KIV_BEGIN_CLASS(TValuesFixture, TComponent)
  KIV_FIELD(Number)
  KIV_FIELD(Erase)
  KIV_FIELD(Level)
  KIV_FIELD(Corners)
  KIV_FIELD(Watcher)
KIV_END_CLASS

namespace {

class StreamTest : public ValuesTest {};

TEST_F(StreamTest, ValuesReadFromAResourceArriveNamedWithTheirRanges) {
  TValuesFixture* f = Create<TValuesFixture>(nullptr);
  ASSERT_NE(f->Number, nullptr);
  ASSERT_NE(f->Erase, nullptr);
  ASSERT_NE(f->Level, nullptr);
  ASSERT_NE(f->Corners, nullptr);
  ASSERT_NE(f->Watcher, nullptr);

  // Every value starts with vnName pending; those with ranges also with vnRange.
  EXPECT_EQ(NsText(f->Number->Pending()), NsText(NS({vnRange, vnName})));
  EXPECT_EQ(NsText(f->Level->Pending()), NsText(NS({vnRange, vnName})));
  EXPECT_EQ(NsText(f->Erase->Pending()), NsText(NS({vnName})));
  EXPECT_EQ(NsText(f->Corners->Pending()), NsText(NS({vnName})));
  EXPECT_FALSE(f->Number->IsLoaded());

  EXPECT_EQ(f->Watcher->GetValue(), f->Number);
  ASSERT_EQ(f->Number->GetRanges()->Count(), 4);
  EXPECT_EQ(f->Number->GetRanges()->GetItem(2)->GetCaption(), "Small pelm community");
  EXPECT_EQ(f->Number->GetRanges()->GetItem(2)->GetDef(), 12);
  // Omitted numbers keep the item's constructor values.
  EXPECT_EQ(f->Number->GetRanges()->GetItem(3)->GetMin(), 0);
  EXPECT_EQ(f->Number->GetRanges()->GetItem(3)->GetMax(), 100);
  EXPECT_EQ(f->Number->GetRanges()->GetItem(3)->GetDef(), 10);
  EXPECT_EQ(f->Number->GetRegistryPath(), "Software\\KivNest\\ValuesTests\\Number");
  EXPECT_EQ(f->Level->GetRegistryPath(), "Software\\KivNest\\" + KivProjectName() + "\\Level");
  EXPECT_TRUE(f->Erase->GetDef());
  EXPECT_EQ(f->Level->GetIndex(), 1);  // nothing stored: the range of Def 2

  // The first delivery after the link carries everything raised since the read.
  TRecorder rec;
  rec.Attach(f->Watcher, "w");
  WriteDWord(kOwnKey, "Number", 5);
  EXPECT_EQ(f->Number->GetValue(), 5);
  ASSERT_EQ(rec.calls.size(), 1u);
  EXPECT_EQ(NsText(rec.calls[0].ns), NsText(NS({vnRange, vnName})));
  TObject::Free(f);
}

}  // namespace
