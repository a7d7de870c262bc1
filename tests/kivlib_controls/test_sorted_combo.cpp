// A sorted combo box bound to a value: its entries are in alphabetical order, yet it shows
// and writes the value's own entry, whether it was filled before or after its window was made.
#include "controls_test_support.h"

#include <string>

using namespace ctltest;

namespace {

struct SortedCase {
  const char* Name;
  bool LinkedBeforeTheWindow;
};
void PrintTo(const SortedCase& K, std::ostream* Os) { *Os << K.Name; }

class SortedCombo : public ::testing::TestWithParam<SortedCase> {
protected:
  void SetUp() override {
    SetEnvironmentVariableA("KIV_STUB_HOTS", "1");
    Form = Create<TBoundForm>(nullptr);
  }
  void TearDown() override {
    TObject::Free(Form);
    Application->ProcessMessages();
  }
  TBoundForm* Form = nullptr;
};

TEST_P(SortedCombo, ShowsAndWritesTheValuesEntry) {
  // Level's ranges are Low, Normal, High (indices 0, 1, 2); Level starts at Normal.
  TKivComboBox* Box = Create<TKivComboBox>(Form);
  Box->SetSorted(true);
  Box->SetParent(Form);
  Box->SetBounds(8, 200, 120, 21);
  auto* C = Create<TKivListBoxIndexController>(Form);
  C->SetValue(Form->Level);
  if (GetParam().LinkedBeforeTheWindow) Box->SetController(C);
  ShowInFront(Form);
  if (!GetParam().LinkedBeforeTheWindow) Box->SetController(C);
  ASSERT_EQ(Box->Items()->Count(), 3);
  EXPECT_EQ(Box->Items()->Strings(0), "High");
  EXPECT_EQ(Box->Items()->Strings(1), "Low");
  EXPECT_EQ(Box->Items()->Strings(2), "Normal");
  EXPECT_EQ(Form->Level->GetIndex(), 1);
  EXPECT_EQ(Box->Text(), "Normal");

  // The value changed elsewhere selects its entry.
  Form->Level->SetIndex(2);
  EXPECT_EQ(Box->Text(), "High");

  // The user steps from "High" down to "Low": the value becomes Low's index.
  TChangeCounter Count(Form->Level);
  FocusAndPump(Box);
  SendKey(VK_DOWN);
  EXPECT_EQ(Box->Text(), "Low");
  EXPECT_EQ(Form->Level->GetIndex(), 0);
  EXPECT_EQ(Count.Changes, 1);
  EXPECT_EQ(Form->cbLevel->Text(), "Low");  // the resource's unsorted box follows
}

INSTANTIATE_TEST_SUITE_P(Links, SortedCombo,
                         ::testing::Values(SortedCase{"BeforeTheWindow", true},
                                           SortedCase{"AfterTheWindow", false}),
                         [](const ::testing::TestParamInfo<SortedCase>& I) {
                           return std::string(I.param.Name);
                         });

}  // namespace
