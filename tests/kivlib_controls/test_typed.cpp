// Controllers of double, string-list and screen-mode values.
#include "controls_test_support.h"

#include <commctrl.h>

using namespace ctltest;

namespace {

// Every component is owned by the form, so the Free in TearDown releases values, controllers and
// viewers together, and the pump afterwards handles messages still queued before the next test
// starts.
class Typed : public ::testing::Test {
protected:
  void SetUp() override {
    SetEnvironmentVariableA("KIV_STUB_HOTS", "1");
    Form = Create<TBoundForm>(nullptr);
  }
  void TearDown() override {
    TObject::Free(Form);
    Application->ProcessMessages();
  }
  template <class T> T* Place(int Top, int Height) {
    T* C = Create<T>(Form);
    C->SetParent(Form);
    C->SetBounds(8, Top, 200, Height);
    return C;
  }
  // Builds a value with the single range Min to Max, whose default is Min. The counter gives each
  // value its own name, and so its own registry entry through <name>. GetValue has to come before
  // SetValue: the first read loads from the registry and would otherwise replace X.
  TKivVDouble* DoubleValue(double Min, double Max, double X) {
    TKivVDouble* V = Create<TKivVDouble>(Form);
    V->SetName("Ratio" + IntToStr(++Doubles));
    V->SetRegistryPath("Software\\KivNest\\CtlTests\\<name>");
    auto* R = static_cast<TKivVDoubleRange*>(V->GetRanges()->Add());
    R->SetCaption("all");
    R->SetMin(Min);
    R->SetMax(Max);
    R->SetDef(Min);
    V->GetValue();
    V->SetValue(X);
    return V;
  }
  TBoundForm* Form = nullptr;
  int Doubles = 0;
};

TEST_F(Typed, ADoubleBarMapsTheValuesSpanOntoAHundredSteps) {
  TKivVDouble* V = DoubleValue(2.0, 4.0, 3.0);
  TKivTrackBar* Bar = Place<TKivTrackBar>(150, 30);
  auto* C = Create<TKivTrackBarDoubleController>(Form);
  C->SetValue(V);
  Bar->SetController(C);
  EXPECT_EQ(Bar->Min(), 0);
  EXPECT_EQ(Bar->Max(), 100);
  EXPECT_EQ(Bar->Position(), 50);
  ShowInFront(Form);
  // A quarter of the bar is a quarter of the span: 2.0 + 25/100 * (4.0 - 2.0) = 2.5.
  Bar->SetPosition(25);
  EXPECT_DOUBLE_EQ(V->GetValue(), 2.5);

  TKivVDouble* Unit = DoubleValue(0.0, 1.0, 0.456);
  C->SetValue(Unit);
  // Over a span of 1.0, 0.456 becomes step 45.6, rounded to 46. Going back gives 0.46, so the trip
  // through the bar loses everything finer than a hundredth of the span.
  EXPECT_EQ(C->DtoI(0.456), 46);
  EXPECT_DOUBLE_EQ(C->ItoD(46), 0.46);
  // Shown at 46, and the bar's move to 46 is written back as 0.46.
  EXPECT_EQ(Bar->Position(), 46);
  EXPECT_DOUBLE_EQ(Unit->GetValue(), 0.456);
  // The value still reads 0.456 here. The second bar gets its controller first and its window
  // last, and after HandleNeeded the value reads the rounded 0.46.
  TKivTrackBar* Fresh = Create<TKivTrackBar>(Form);
  auto* D = Create<TKivTrackBarDoubleController>(Form);
  D->SetValue(Unit);
  Fresh->SetController(D);
  Fresh->SetBounds(8, 190, 200, 30);
  Fresh->SetParent(Form);
  Fresh->HandleNeeded();
  EXPECT_DOUBLE_EQ(Unit->GetValue(), 0.46);

  // A value without span sits at the start.
  TKivVDouble* Flat = DoubleValue(1.0, 1.0, 1.0);
  // Min equals Max, so the position cannot be found by dividing by the span.
  C->SetValue(Flat);
  EXPECT_EQ(C->GetPosition(), 0);
}

TEST_F(Typed, ADoubleEditAcceptsFloatTextsWithinBothBounds) {
  TKivVDouble* V = DoubleValue(2.0, 4.0, 3.25);
  auto* C = Create<TKivEditDoubleController>(Form);
  C->SetValue(V);
  // Texts are built with the current separator, so the test holds under any regional setting.
  const String Sep(1, DecimalSeparator);
  EXPECT_EQ(C->GetText(), "3" + Sep + "25");
  for (String Good : {String("2"), String("4"), "2" + Sep + "5"})
    EXPECT_TRUE(C->IsTextValid(Good)) << Good;
  // The first two lie just outside 2.0 to 4.0; the last two are not numbers at all.
  for (String Bad : {String("1") + Sep + "99", String("4") + Sep + "01", String(""), String("3x")})
    EXPECT_FALSE(C->IsTextValid(Bad)) << Bad;
  C->SetText("2" + Sep + "75");
  EXPECT_DOUBLE_EQ(V->GetValue(), 2.75);
  // With no value linked there are no bounds to test against, so even a plain number is refused.
  auto* Unbound = Create<TKivEditDoubleController>(Form);
  EXPECT_FALSE(Unbound->IsTextValid("3"));
}

TEST_F(Typed, AStringListFillsItsViewersAndTakesTheirEntries) {
  TKivVStringList* V = Create<TKivVStringList>(Form);
  V->SetName("Names");
  V->SetRegistryPath("Software\\KivNest\\CtlTests\\<name>");
  V->GetItems()->SetCommaText("alpha,beta,gamma");
  TKivListBox* First = Place<TKivListBox>(150, 80);
  TKivListBox* Second = Place<TKivListBox>(240, 80);
  for (TKivListBox* L : {First, Second}) {
    auto* C = Create<TKivListBoxStringsController>(Form);
    C->SetValue(V);
    L->SetController(C);
  }
  ASSERT_EQ(First->Items()->Count(), 3);
  EXPECT_EQ(First->Items()->Strings(1), "beta");
  EXPECT_EQ(First->ItemIndex(), -1);
  // Counting starts after both lists are linked and filled, so just the later edits are counted.
  TChangeCounter Count(V);
  // The new entry goes from the first list to the value and from there to the second list. The
  // first must stay at 4 entries: the notification coming back to it may not add "delta" twice.
  First->Items()->Add("delta");
  EXPECT_EQ(V->GetItems()->Count(), 4);
  EXPECT_EQ(Count.Changes, 1);
  EXPECT_EQ(Second->Items()->Count(), 4);
  EXPECT_EQ(First->Items()->Count(), 4);
  // A selection by the user writes nothing.
  ShowInFront(Form);
  ClickAt(First->ClientToScreen(TPoint(10, 5)));
  Pump(100);
  EXPECT_EQ(Count.Changes, 1);
}

TEST_F(Typed, ScreenModesListTheDisplayModes) {
  TKivVScreenMode* V = Create<TKivVScreenMode>(Form);
  V->SetName("Mode");
  auto* C = Create<TKivListBoxScreenModeController>(Form);
  C->SetValue(V);
  TKivComboBox* Box = Place<TKivComboBox>(150, 21);
  Box->SetController(C);
  ASSERT_GE(Box->Items()->Count(), 1);
  EXPECT_EQ(Box->Items()->Count(), V->GetCount());
  EXPECT_EQ(Box->ItemIndex(), V->GetIndex());
  const int Before = V->GetIndex();
  // -1 means no entry is selected, and the value keeps its index instead of taking it over.
  C->SetItemIndex(-1);
  EXPECT_EQ(V->GetIndex(), Before);
  auto* T = Create<TKivTextScreenModeController>(Form);
  TLabel* L = Place<TLabel>(180, 13);
  T->SetValue(V);
  T->SetViewer(L);
  EXPECT_EQ(L->Caption(), V->GetCaption());
  auto* Bar = Create<TKivTrackBarScreenModeController>(Form);
  Bar->SetValue(V);
  // Positions are zero-based like the mode indices, so the last one is the count less one.
  EXPECT_EQ(Bar->GetMax(), V->GetCount() - 1);
}

}  // namespace
