// The validating edit under real typing and focus changes; the edit controllers, the up-down
// and the magnitude and units pair of the bound dialog.
#include "controls_test_support.h"

#include <string>

using namespace ctltest;

namespace {

// A dialog made in code: the edit under test, a plain edit to tab to, OK and Cancel.
class EditDialog : public ::testing::Test {
protected:
  // Creation order counts in the tests: the edit comes before Other, Ok and Cancel, both among the
  // form's components and for the Tab key, so Tab from the edit lands on Other. The form is not
  // shown here, so a test can set its policies before any window appears.
  void SetUp() override {
    Form = CreateNew<TForm>(nullptr);
    Form->SetBounds(60, 60, 360, 200);
    Form->SetCaption("Edits");
    Edit = Create<TNotifyEdit>(Form);
    Edit->SetParent(Form);
    Edit->SetBounds(8, 8, 120, 21);
    // Judge decides validity and Changed counts the reports. Both are bound to the fixture object,
    // which outlives the controls because TearDown frees the form first.
    Edit->OnValidateOrChange = TValidateOrChangeEvent::Bind<&EditDialog::Judge>(this);
    Edit->OnChange = TNotifyEvent::Bind<&EditDialog::Changed>(this);
    Other = Create<TEdit>(Form);
    Other->SetParent(Form);
    Other->SetBounds(8, 40, 120, 21);
    Ok = Create<TButton>(Form);
    Ok->SetParent(Form);
    Ok->SetBounds(8, 100, 75, 25);
    Ok->SetCaption("OK");
    Ok->SetModalResult(mrOk);
    Cancel = Create<TButton>(Form);
    Cancel->SetParent(Form);
    Cancel->SetBounds(100, 100, 75, 25);
    Cancel->SetCaption("Cancel");
    Cancel->SetModalResult(mrCancel);
  }
  void TearDown() override {
    // The form owns the four controls, so freeing it frees them as well. The pump afterwards
    // handles messages still waiting, so they do not reach the next test.
    TObject::Free(Form);
    Application->ProcessMessages();
  }
  // Any text holding an 'x' is invalid.
  void Judge(TObject*, String& Text, bool& Valid) {
    // Valid is only ever lowered here. For other texts the value passed in stands, and the text
    // itself is left unaltered although it comes by reference.
    if (Text.find('x') != String::npos) Valid = false;
  }
  void Changed(TObject*) { ++Changes; }
  // Keystrokes go to the focused window, so the form has to be in front and the edit focused
  // before TypeText or SendKey is used.
  void StartTyping() {
    ShowInFront(Form);
    FocusAndPump(Edit);
  }

  TForm* Form = nullptr;
  TNotifyEdit* Edit = nullptr;
  TEdit* Other = nullptr;
  TButton* Ok = nullptr;
  TButton* Cancel = nullptr;
  // Starts at 0 for each test, as the test framework builds a new fixture object every time.
  int Changes = 0;
};

// After "12" the remembered caret is 2. Left moves it to 1, so the 'x' would give "1x2", which
// Judge refuses. The edit goes back to "12" with the caret at 2, the place remembered with the
// last valid text, and not at 1, where the key was pressed.
TEST_F(EditDialog, NeverPolicyRestoresTheLastValidTextAndItsSelection) {
  Edit->SetInvalidityAllowed(iaNever);
  StartTyping();
  TypeText("12");
  SendKey(VK_LEFT);
  TypeText("x");
  EXPECT_EQ(Edit->Text(), "12");
  EXPECT_TRUE(Edit->Valid());
  EXPECT_EQ(Edit->SelStart(), 2);  // just after the keystroke the caret stood at 2
  EXPECT_EQ(Edit->SelLength(), 0);
  EXPECT_EQ(Edit->Color(), clWindow);
}

// One row for each policy: whether Tab and a click on Cancel may take the focus out of an edit
// whose text is invalid.
struct PolicyCase {
  const char* Name;
  TNotifyEditInvalidityAllowed Policy;
  bool TabLeaves;
  bool CancelLeaves;
};

class EditPolicy : public EditDialog, public ::testing::WithParamInterface<PolicyCase> {};

// The typed "1" is valid and reported, the "1x" after it is not, so Changes stays at 1 through
// every attempt to leave.
TEST_P(EditPolicy, TheFocusLeavesAnInvalidTextOnlyAsThePolicyAllows) {
  const PolicyCase& C = GetParam();
  Edit->SetInvalidityAllowed(C.Policy);
  StartTyping();
  TypeText("1x");
  EXPECT_FALSE(Edit->Valid());
  EXPECT_EQ(Edit->Text(), "1x");
  EXPECT_EQ(Edit->Color(), clRed);

  SendKey(VK_TAB);
  Pump(50);
  EXPECT_EQ(GetFocus() == Other->Handle(), C.TabLeaves);
  // Checked as well as the line above, so that a focus lost to a third window, or to none, also
  // fails.
  EXPECT_EQ(GetFocus() == Edit->Handle(), !C.TabLeaves);

  // Where Tab was allowed the focus is now on Other. Bringing it back makes the click on Cancel
  // start from the invalid edit in every row.
  FocusAndPump(Edit);
  int Clicks = 0;
  struct TClicks {
    int* N;
    void Hit(TObject*) { ++*N; }
  } K{&Clicks};
  Cancel->OnClick = TNotifyEvent::Bind<&TClicks::Hit>(&K);
  ClickAt(CentreOf(Cancel));
  Pump(150);
  EXPECT_EQ(GetFocus() == Cancel->Handle(), C.CancelLeaves);
  // Where the policy holds the focus, the click itself is lost too: the button's OnClick does not
  // run. A button pressed without gaining the focus would show up here as 1 instead of 0.
  EXPECT_EQ(Clicks, C.CancelLeaves ? 1 : 0);
  EXPECT_EQ(Changes, 1);  // only the valid "1" was reported
}

// The lambda turns the row's Name into the test's name, so each Name has to be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Policies, EditPolicy,
    ::testing::Values(PolicyCase{"InsideOnly", iaInsideOnly, false, false},
                      PolicyCase{"InsideMainly", iaInsideMainly, false, true},
                      PolicyCase{"Always", iaAlways, true, true}),
    [](const ::testing::TestParamInfo<PolicyCase>& I) { return std::string(I.param.Name); });

// Under niOnKillFocus typing just marks a change as pending. Three keystrokes give one report when
// Tab leaves, and the "4" typed later gives one more when the dialog check runs, although the
// focus has not moved.
TEST_F(EditDialog, OnKillFocusReportsOnceWhenTheFocusLeavesOrTheDialogAsks) {
  Edit->SetNotifyImmediacy(niOnKillFocus);
  StartTyping();
  TypeText("123");
  EXPECT_EQ(Changes, 0);
  EXPECT_TRUE(Edit->ChangePending());
  SendKey(VK_TAB);
  EXPECT_EQ(Changes, 1);
  EXPECT_FALSE(Edit->ChangePending());

  FocusAndPump(Edit);
  TypeText("4");
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(NotifyEditIsDialogOkayImplementation(Form));
  EXPECT_EQ(Changes, 2);

  // A change made by program while the edit is not focused is reported at once.
  FocusAndPump(Other);
  Edit->SetText("77");
  EXPECT_EQ(Changes, 3);
}

// The "5" was valid for a moment but was never reported, and "5x" is invalid when the focus
// leaves. So nothing is reported, and the change stays pending instead of being dropped.
TEST_F(EditDialog, LeavingWithInvalidTextUnderAlwaysReportsNothingAndKeepsThePending) {
  Edit->SetInvalidityAllowed(iaAlways);
  Edit->SetNotifyImmediacy(niOnKillFocus);
  StartTyping();
  TypeText("5x");
  SendKey(VK_TAB);
  EXPECT_EQ(GetFocus(), Other->Handle());
  EXPECT_EQ(Changes, 0);
  EXPECT_TRUE(Edit->ChangePending());
  // OK is refused while the text is invalid, whatever the policy; the edit gets the focus.
  EXPECT_FALSE(NotifyEditIsDialogOkayImplementation(Form));
  // Messages are handled first, so that the focus read below is the settled one.
  Pump(30);
  EXPECT_EQ(GetFocus(), Edit->Handle());
  EXPECT_EQ(Changes, 0);
}

// Both edits end up invalid, the first with "x" and the second with "9x", and the focus is in the
// second when the check runs. The focus ending in the first shows that the order of components
// decides, not the current focus. Second is created after everything in SetUp, so it comes later
// in that order.
TEST_F(EditDialog, TheOkCheckStopsAtTheFirstInvalidEditInComponentOrder) {
  TNotifyEdit* Second = Create<TNotifyEdit>(Form);
  Second->SetParent(Form);
  Second->SetBounds(8, 70, 120, 21);
  Second->SetNotifyImmediacy(niOnKillFocus);
  int SecondChanges = 0;
  struct TCount {
    int* N;
    void Hit(TObject*) { ++*N; }
  } K{&SecondChanges};
  Second->OnChange = TNotifyEvent::Bind<&TCount::Hit>(&K);
  // Both edits need iaAlways: under the other policies the focus could not be moved out of the
  // first while it holds "x".
  Second->SetInvalidityAllowed(iaAlways);
  Edit->SetInvalidityAllowed(iaAlways);
  StartTyping();
  TypeText("x");
  FocusAndPump(Second);
  TypeText("9");
  EXPECT_EQ(SecondChanges, 0);
  TypeText("x");
  // Asking the second edit would focus it: the first one in component order answers.
  EXPECT_FALSE(NotifyEditIsDialogOkayImplementation(Form));
  Pump(30);
  EXPECT_EQ(GetFocus(), Edit->Handle());

  // A form without any validating edit has nothing to refuse, so the check passes.
  TForm* Plain = CreateNew<TForm>(nullptr);
  EXPECT_TRUE(NotifyEditIsDialogOkayImplementation(Plain));
  TObject::Free(Plain);
}

TEST_F(EditDialog, ColoursRepaintAtOnceAndThePolicyIsNotReapplied) {
  ShowInFront(Form);
  Edit->SetColor(clYellow);
  EXPECT_EQ(Edit->Color(), clYellow);
  // An invalid text set by program is kept and painted in the invalid colour, clRed until
  // SetColorInvalid gives another. Color() thus answers the colour now in effect, not the clYellow
  // set for valid text.
  Edit->SetText("x");
  EXPECT_EQ(Edit->Color(), clRed);
  Edit->SetColorInvalid(clAqua);
  EXPECT_EQ(Edit->Color(), clAqua);
  // A change to iaNever does not judge the present text again: "x" stays and stays invalid,
  // although typing an 'x' under that policy would be undone.
  Edit->SetInvalidityAllowed(iaNever);
  EXPECT_EQ(Edit->Text(), "x");
  EXPECT_FALSE(Edit->Valid());
}

// ---------------------------------------------------------------------------------------------
// Edit controllers on the bound dialog's values.
class EditBinding : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before the form is created, so that it is already in place while the form loads.
    SetEnvironmentVariableA("KIV_STUB_HOTS", "1");
    Form = Create<TBoundForm>(nullptr);
  }
  void TearDown() override {
    TObject::Free(Form);
    Application->ProcessMessages();
  }
  // C may be null, which gives an edit without a controller. The form owns the edit, so no test
  // has to free it.
  TKivEdit* NewEdit(TKivEditController* C) {
    TKivEdit* E = Create<TKivEdit>(Form);
    E->SetParent(Form);
    E->SetBounds(8, 160, 80, 21);
    E->SetController(C);
    return E;
  }
  TBoundForm* Form = nullptr;
};

// 0 and 121 lie just outside the bounds, 1 and 120 are the bounds themselves. The empty text and
// "12a" are refused because they are not whole numbers.
TEST_F(EditBinding, IntegerTextsAreValidWithinTheValuesBounds) {
  auto* C = Create<TKivEditIntegerController>(Form);
  C->SetValue(Form->Number);  // 1..120
  for (const char* Bad : {"0", "121", "", "12a"}) EXPECT_FALSE(C->IsTextValid(Bad)) << Bad;
  for (const char* Good : {"1", "120"}) EXPECT_TRUE(C->IsTextValid(Good)) << Good;
  TKivEdit* E = NewEdit(C);
  EXPECT_EQ(E->Text(), "20");

  TKivUpDown* U = Create<TKivUpDown>(Form);
  U->SetParent(Form);
  // The edit already has its controller here, so the up-down takes 1, 120 and 20 at once, without
  // a window. The next test takes the other order.
  U->MySetAssociate(E);
  EXPECT_EQ(U->Min(), 1);
  EXPECT_EQ(U->Max(), 120);
  EXPECT_EQ(U->Position(), 20);

  auto* Unbound = Create<TKivEditIntegerController>(Form);
  // Without a value there are no bounds to judge by, so even a plain number is refused.
  EXPECT_FALSE(Unbound->IsTextValid("5"));
  EXPECT_EQ(Unbound->GetText(), "");
}

TEST_F(EditBinding, AnUpDownAttachedBeforeTheControllerTakesItsBoundsWithItsWindow) {
  TKivEdit* E = NewEdit(nullptr);
  TKivUpDown* U = Create<TKivUpDown>(Form);
  U->SetParent(Form);
  U->SetBounds(90, 160, 16, 21);
  U->MySetAssociate(E);
  auto* C = Create<TKivEditIntegerController>(Form);
  C->SetValue(Form->Number);
  E->SetController(C);
  EXPECT_EQ(U->Max(), 100);  // the platform's own range so far
  ShowInFront(Form);
  EXPECT_EQ(U->Min(), 1);
  EXPECT_EQ(U->Max(), 120);
  EXPECT_EQ(U->Position(), 20);

  // The arrows change the text through the platform; the edit reports it like typing.
  TChangeCounter Count(Form->Number);
  // Three pixels from the top of a control 21 high is within its upper arrow, so the click counts
  // up from 20 to 21. The change comes through window messages, hence the wait.
  ClickAt(U->ClientToScreen(TPoint(U->Width() / 2, 3)));
  ASSERT_TRUE(PumpUntil([&] { return Form->Number->GetValue() == 21; }));
  EXPECT_EQ(E->Text(), "21");
  EXPECT_EQ(Count.Changes, 1);
}

TEST_F(EditBinding, AColourEditShowsAndEditsOneChannel) {
  TKivVColor* Colour = Create<TKivVColor>(Form);
  Colour->SetName("Colour");
  Colour->GetValue();
  // The three channels are 18, 52 and 86, from the highest byte to the lowest. A shift of 8 picks
  // the middle one, 52, and a shift of 16 picks 18.
  Colour->SetValue(18 * 65536 + 52 * 256 + 86);
  auto* C = Create<TKivEditColorController>(Form);
  C->SetBitShift(8);
  C->SetValue(Colour);
  TKivEdit* E = NewEdit(C);
  EXPECT_EQ(E->Text(), "52");
  ShowInFront(Form);
  E->SetText("255");
  // Only the middle byte changes; 18 and 86 are carried over from the old value.
  EXPECT_EQ(Colour->GetValue(), 18 * 65536 + 255 * 256 + 86);
  C->SetBitShift(16);
  EXPECT_EQ(E->Text(), "18");
  // 256 does not fit in one channel, whose top is 255. It is refused and the colour keeps its
  // bytes, where a plain shift would have spilled into the next one.
  E->SetText("256");
  EXPECT_FALSE(E->Valid());
  EXPECT_EQ(Colour->GetValue(), 18 * 65536 + 255 * 256 + 86);
  int Min = 0, Max = 0, Pos = 0;
  auto* Unbound = Create<TKivEditColorController>(Form);
  // Unlike the integer controller, a colour controller has bounds without a value: it offers an
  // up-down at 128 and accepts "0".
  EXPECT_TRUE(Unbound->GetUpDown(Min, Max, Pos));
  EXPECT_EQ(Pos, 128);
  EXPECT_TRUE(Unbound->IsTextValid("0"));
  C->SetName("conGreen");
  // The title is the controller's name, an arrow and the value's part, which is empty here.
  EXPECT_EQ(C->GetTitle(), "conGreen->");
}

TEST_F(EditBinding, AStringEditIsNeverInvalidBecauseOfItsController) {
  auto* C = Create<TKivEditStringController>(Form);
  C->SetValue(Form->Corners);
  TKivEdit* E = NewEdit(C);
  ShowInFront(Form);
  E->SetText("anything at all");
  EXPECT_TRUE(E->Valid());
  EXPECT_EQ(Form->Corners->GetValue(), "anything at all");
}

// ---------------------------------------------------------------------------------------------
// The password-delay pair: seconds or minutes, 0..3600 seconds.
struct UnitsCase {
  // The delay in seconds, written to the registry before the form is created.
  int Stored;
  // The index in the units list: 0 for seconds, 1 for minutes.
  int Unit;
  const char* Shown;
  // Both are in the unit shown: the top is 3600 in seconds and 3600 / 60 = 60 in minutes.
  int UpMax, UpPos;
};

class Magnitude : public EditBinding, public ::testing::WithParamInterface<UnitsCase> {
protected:
  void SetUp() override {
    // Must come before the base SetUp, which creates the form: the unit is chosen from the value
    // found at that moment.
    RegSetDWord("Software\\KivNest\\CtlTests\\Delay", GetParam().Stored);
    EditBinding::SetUp();
  }
};

// 15 stays in seconds, while 60, 90 and 120 are shown in minutes. The division drops the
// remainder, so 90 shows as "1", the same as 60.
TEST_P(Magnitude, TheUnitIsChosenFromTheFirstValue) {
  const UnitsCase& C = GetParam();
  EXPECT_EQ(Form->cbDelayUnits->ItemIndex(), C.Unit);
  EXPECT_EQ(Form->ePasswordDelay->Text(), C.Shown);
  ShowInFront(Form);
  EXPECT_EQ(Form->udPasswordDelay->Min(), 0);
  EXPECT_EQ(Form->udPasswordDelay->Max(), C.UpMax);
  EXPECT_EQ(Form->udPasswordDelay->Position(), C.UpPos);
}

INSTANTIATE_TEST_SUITE_P(Delays, Magnitude,
                         ::testing::Values(UnitsCase{15, 0, "15", 3600, 15},
                                           UnitsCase{120, 1, "2", 60, 2},
                                           UnitsCase{60, 1, "1", 60, 1},
                                           UnitsCase{90, 1, "1", 60, 1}),
                         [](const ::testing::TestParamInfo<UnitsCase>& I) {
                           return "Stored" + std::to_string(I.param.Stored);
                         });

TEST_F(EditBinding, APendingWholeUnitIsHandedOverWhenOkIsAccepted) {
  RegSetDWord("Software\\KivNest\\CtlTests\\Delay", 90);
  // The form made by SetUp has already read its delay, so a new one is created after 90 is
  // written. It takes the place of the old one in Form, and TearDown frees it.
  TObject::Free(Form);
  Form = Create<TBoundForm>(nullptr);
  EXPECT_EQ(Form->ePasswordDelay->Text(), "1");
  EXPECT_TRUE(NotifyEditIsDialogOkayImplementation(Form));
  // What the edit shows is what counts after OK: "1" minute becomes 1 * 60 = 60, and the 30 odd
  // seconds of the stored 90 are gone.
  EXPECT_EQ(Form->Delay->GetValue(), 60);
}

TEST_F(EditBinding, PickingAUnitKeepsTheDigitsAndRescalesTheValue) {
  ShowInFront(Form);
  EXPECT_EQ(Form->ePasswordDelay->Text(), "15");
  FocusAndPump(Form->cbDelayUnits);
  SendKey(VK_DOWN);  // "minutes"
  EXPECT_EQ(Form->cbDelayUnits->ItemIndex(), 1);
  // The digits "15" now mean minutes, 15 * 60 = 900 seconds. Going back to seconds below makes
  // them 15 again.
  EXPECT_EQ(Form->Delay->GetValue(), 900);
  EXPECT_EQ(Form->ePasswordDelay->Text(), "15");
  SendKey(VK_UP);  // "seconds"
  EXPECT_EQ(Form->Delay->GetValue(), 15);

  // 100 seconds as minutes would be 6000, beyond the bound.
  Form->Delay->SetValue(100);
  EXPECT_EQ(Form->ePasswordDelay->Text(), "100");
  SendKey(VK_DOWN);
  // The refused 6000 is not written, so the value still holds its 100 seconds while the edit shows
  // an invalid "100" minutes.
  EXPECT_EQ(Form->Delay->GetValue(), 100);
  EXPECT_FALSE(Form->ePasswordDelay->Valid());
  EXPECT_EQ(Form->ePasswordDelay->Color(), clRed);

  // In minutes, 61 is beyond 3600 seconds; a value set elsewhere keeps the unit.
  FocusAndPump(Form->ePasswordDelay);
  // Three backspaces from the end clear "100". On the way "10" and "1" are valid minutes and the
  // empty text is not; then "6" writes 6 * 60 = 360, and "61" would be 3660, so 360 stays.
  SendKey(VK_END);
  SendKey(VK_BACK);
  SendKey(VK_BACK);
  SendKey(VK_BACK);
  TypeText("61");
  EXPECT_FALSE(Form->ePasswordDelay->Valid());
  EXPECT_EQ(Form->Delay->GetValue(), 360);  // the last valid text on the way was "6"
  Form->Delay->SetValue(1800);
  EXPECT_EQ(Form->cbDelayUnits->ItemIndex(), 1);
  // 1800 / 60 = 30. The new value replaces the invalid "61" and makes the edit valid again.
  EXPECT_EQ(Form->ePasswordDelay->Text(), "30");
  EXPECT_TRUE(Form->ePasswordDelay->Valid());
}

// After a change of unit the up-down runs within the bounds of the unit chosen; a text made
// invalid by the change stays as it is for the user to mend.
TEST_F(EditBinding, TheUpDownTakesTheBoundsOfTheUnitChosen) {
  ShowInFront(Form);
  TKivUpDown* U = Form->udPasswordDelay;
  TKivEdit* E = Form->ePasswordDelay;
  // Worked out once in screen coordinates, so it holds for both clicks as long as the form is not
  // moved.
  const TPoint UpArrow = U->ClientToScreen(TPoint(U->Width() / 2, 3));
  ASSERT_EQ(U->Max(), 3600);
  Form->Delay->SetValue(100);
  FocusAndPump(Form->cbDelayUnits);
  SendKey(VK_DOWN);  // "minutes": 100 minutes are beyond the bound
  ASSERT_EQ(Form->cbDelayUnits->ItemIndex(), 1);
  EXPECT_FALSE(E->Valid());
  EXPECT_EQ(E->Text(), "100");
  EXPECT_EQ(U->Min(), 0);
  EXPECT_EQ(U->Max(), 60);

  // At the top of the minutes the up arrow stays there.
  Form->Delay->SetValue(3600);
  ASSERT_EQ(E->Text(), "60");
  ClickAt(UpArrow);
  // A fixed wait, because no change is expected that PumpUntil could wait for.
  Pump(200);
  EXPECT_EQ(E->Text(), "60");
  EXPECT_TRUE(E->Valid());
  EXPECT_EQ(Form->Delay->GetValue(), 3600);

  // Back in seconds the digits stay, and the arrows go on past the minutes' bound.
  FocusAndPump(Form->cbDelayUnits);
  SendKey(VK_UP);
  // The "60" that stood for 3600 seconds now stands for 60. One step up gives 61, which the
  // minutes' top of 60 would have stopped.
  ASSERT_EQ(Form->Delay->GetValue(), 60);
  EXPECT_EQ(U->Max(), 3600);
  ClickAt(UpArrow);
  ASSERT_TRUE(PumpUntil([&] { return Form->Delay->GetValue() == 61; }));
  EXPECT_EQ(E->Text(), "61");
}

TEST_F(EditBinding, AUnitsListWithoutValueShowsItsUnitsAndSelectsNothing) {
  auto* M = Create<TKivEditIntegerMagnitudeController>(Form);
  auto* U = Create<TKivListBoxTwoUnitsController>(Form);
  U->SetMagnitudeController(M);
  // Setting the link on the units controller also sets it on the magnitude controller.
  EXPECT_EQ(M->UnitsController(), U);
  TKivComboBox* Box = Create<TKivComboBox>(Form);
  Box->SetParent(Form);
  Box->SetController(U);
  ASSERT_EQ(Box->Items()->Count(), 2);
  EXPECT_EQ(Box->Items()->Strings(0), "seconds");
  EXPECT_EQ(Box->Items()->Strings(1), "minutes");
  // The two units are listed even without a value, but no unit can be chosen from one, so the
  // index is -1.
  EXPECT_EQ(Box->ItemIndex(), -1);
  EXPECT_EQ(M->GetText(), "");
  EXPECT_FALSE(M->IsTextValid("1"));
  // Units10Value must stay positive.
  U->SetUnits10Value(0);
  // The 0 is ignored and the earlier 60 stays.
  EXPECT_EQ(U->Units10Value(), 60);
}

}  // namespace
