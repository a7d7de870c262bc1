// The double list controller, the text controllers of string, double and index values, links
// between viewers and controllers that end when either side is freed (also across forms), the
// edit's switch to immediate reports and the radio button's accelerator and double click.
#include "controls_test_support.h"

#include <ostream>
#include <string>
#include <vector>

using namespace ctltest;

namespace {

// Fixture for every test here. Each test gets its own TBoundForm, and whatever a test creates with
// Form as owner is freed together with it, so the tests don't delete their viewers, values or
// controllers one by one.
class Controllers : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before the form is created, so code that runs during its creation already finds it. The
    // variable belongs to the process and stays set for later tests.
    SetEnvironmentVariableA("KIV_STUB_HOTS", "1");
    Form = Create<TBoundForm>(nullptr);
  }
  void TearDown() override {
    // The form was created without an owner, so nothing else would free it. The messages still
    // queued are then handled here rather than during the next test.
    TObject::Free(Form);
    Application->ProcessMessages();
  }
  // Form is both owner, which ends the control's life, and parent, which gives it a place on
  // screen. The bounds are relative to the form's client area.
  template <class T> T* Place(int Left, int Top, int Width, int Height) {
    T* C = Create<T>(Form);
    C->SetParent(Form);
    C->SetBounds(Left, Top, Width, Height);
    return C;
  }
  TBoundForm* Form = nullptr;
};

struct THits {
  int N = 0;
  void Hit(TObject*) { ++N; }
  // Binds this very instance, so a test reads N from its local variable right after the action.
  TNotifyEvent Event() { return TNotifyEvent::Bind<&THits::Hit>(this); }
};

// A double value of the owner, loaded, with the given ranges (caption, min, max, def).
struct TDoubleRangeSpec {
  const char* Caption;
  double Min, Max, Def;
};
// The ranges are added before the value is loaded, and X is written last, so a test starts from X
// whatever the load brought in.
TKivVDouble* DoubleValue(TComponent* Owner, const char* Name,
                         std::initializer_list<TDoubleRangeSpec> Ranges, double X) {
  TKivVDouble* V = Create<TKivVDouble>(Owner);
  V->SetName(Name);
  V->SetRegistryPath("Software\\KivNest\\CtlTests\\<name>");
  for (const TDoubleRangeSpec& R : Ranges) {
    auto* Item = static_cast<TKivVDoubleRange*>(V->GetRanges()->Add());
    Item->SetCaption(R.Caption);
    Item->SetMin(R.Min);
    Item->SetMax(R.Max);
    Item->SetDef(R.Def);
  }
  // Called for its loading effect; the result is dropped because the next line overwrites it.
  V->GetValue();
  V->SetValue(X);
  return V;
}

// A number as the user's locale writes it: the text with '.' replaced by the separator.
std::string Localised(std::string Text) {
  // Every '.' is replaced, so a case's text may use it only as a decimal point. With ',' as
  // separator "2.5" becomes "2,5", while "Hello" passes through unchanged.
  for (char& Ch : Text)
    if (Ch == '.') Ch = DecimalSeparator;
  return Text;
}

// ---------------------------------------------------------------------------------------------
// Double list controller

TEST_F(Controllers, ADoubleListSelectsTheLastRangeHoldingTheValueAndWritesARangesDefault) {
  // The ranges touch and overlap on purpose: 1 belongs to Slow and Medium, and 2.5 to 3 belongs to
  // Medium and Fast. That makes the choice between two matching ranges visible.
  TKivVDouble* Speed = DoubleValue(
      Form, "Speed", {{"Slow", 0, 1, 0.5}, {"Medium", 1, 3, 2}, {"Fast", 2.5, 10, 5}}, 0.25);
  TKivListBox* List = Place<TKivListBox>(220, 150, 120, 80);
  TKivComboBox* Box = Place<TKivComboBox>(360, 150, 120, 21);
  auto* ForList = Create<TKivListBoxDoubleController>(Form);
  auto* ForBox = Create<TKivListBoxDoubleController>(Form);
  ShowInFront(Form);

  // Without a value: no entries, nothing selected, nothing written.
  List->SetController(ForList);
  EXPECT_EQ(List->Items()->Count(), 0);
  EXPECT_EQ(ForList->GetItemIndex(), -1);
  ForList->SetItemIndex(1);
  // Only double values are taken.
  ForList->SetValue(Form->Number);
  EXPECT_EQ(ForList->GetValue(), nullptr);

  // List was linked before its controller had a value, Box is linked after. Both orders have to
  // end with the three entries filled in.
  ForList->SetValue(Speed);
  ForBox->SetValue(Speed);
  Box->SetController(ForBox);
  ASSERT_EQ(List->Items()->Count(), 3);
  ASSERT_EQ(Box->Items()->Count(), 3);
  EXPECT_EQ(List->Items()->Strings(2), "Fast");
  // The same refusal as above, now with a value already linked: the wrong class must not displace
  // Speed.
  ForList->SetValue(Form->Number);
  EXPECT_EQ(ForList->GetValue(), Speed);

  // 1.0 lies in Slow and Medium, so the later one, 1, is selected; 2.75 lies in Medium and Fast,
  // giving 2. 10.0 is Fast's upper bound and still counts as inside. 12.0 and -0.5 are in no
  // range, giving -1.
  const struct {
    double X;
    int Selected;
  } Shown[] = {{0.25, 0}, {1.0, 1}, {2.75, 2}, {10.0, 2}, {12.0, -1}, {-0.5, -1}};
  for (const auto& S : Shown) {
    SCOPED_TRACE(S.X);
    Speed->SetValue(S.X);
    EXPECT_EQ(List->ItemIndex(), S.Selected);
    EXPECT_EQ(Box->ItemIndex(), S.Selected);
  }

  // Each pick writes the Def of its range. The order of rows matters: picking -1 writes nothing,
  // so the last row expects the 5.0 that the row before it left.
  const struct {
    int Pick;
    double Written;
  } Picked[] = {{0, 0.5}, {1, 2.0}, {2, 5.0}, {-1, 5.0}};
  for (const auto& P : Picked) {
    SCOPED_TRACE(P.Pick);
    ForList->SetItemIndex(P.Pick);
    EXPECT_EQ(Speed->GetValue(), P.Written);
  }
  // 5.0 lies above Medium's maximum of 3, so only Fast holds it.
  EXPECT_EQ(Box->Text(), "Fast");

  // A click on an entry writes its range's default once; the other viewer follows.
  TChangeCounter Count(Speed);
  RECT R;
  // The rectangle of entry 1 is in the list's client coordinates, while real mouse input needs
  // screen coordinates, hence the conversion in the click.
  SendMessageA(List->Handle(), LB_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&R));
  ClickAt(List->ClientToScreen(TPoint(R.left + 5, (R.top + R.bottom) / 2)));
  // Real input arrives through the message queue, so the result is polled for. The extra pumping
  // afterwards gives a second, unwanted notification time to turn up before the count is read.
  ASSERT_TRUE(PumpUntil([&] { return Speed->GetValue() == 2.0; }));
  Pump(50);
  EXPECT_EQ(Count.Changes, 1);
  EXPECT_EQ(Box->Text(), "Medium");
  // 2.0 is below Fast's minimum of 2.5, so Medium alone holds it and the clicked entry stays
  // selected.
  EXPECT_EQ(List->ItemIndex(), 1);
}

// ---------------------------------------------------------------------------------------------
// Text controllers of string, double and index values

struct TextCase {
  // Becomes part of the test's name, so it must be unique among the cases and made of letters and
  // digits.
  const char* Name;
  TKivTextController* (*Make)(TComponent* Owner);
  // May create a value owned by the form or hand out one the form already has. Either way the test
  // frees it at the end.
  TKivValue* (*MakeValue)(TBoundForm* Form);
  // Three states of the value and the text each shows.
  void (*Put)(TKivValue* Value, int State);
  // Indexed by the same State that Put takes, and passed through Localised before each comparison.
  const char* Texts[3];
};

// GoogleTest finds this by its name and parameter types and uses it to describe the case in
// failure messages, instead of dumping the struct's bytes.
void PrintTo(const TextCase& K, std::ostream* Os) { *Os << K.Name; }

// The base fixture is a plain Test, so the parameter support is mixed in separately.
class TextControllers : public Controllers, public ::testing::WithParamInterface<TextCase> {};

// Runs one controller class through its whole life: linked viewer first, then value first,
// following changes, refusing a foreign value, and finally losing the value by its destruction.
TEST_P(TextControllers, TheLabelFollowsTheValueAndEmptiesWithoutIt) {
  const TextCase& K = GetParam();
  TKivValue* Value = K.MakeValue(Form);
  K.Put(Value, 0);
  TLabel* L = Place<TLabel>(8, 150, 300, 13);
  // A caption that no case expects, so the empty text below can only come from linking the viewer.
  L->SetCaption("from the resource");
  TKivTextController* C = K.Make(Form);

  // Viewer first: it shows the empty text at once, as a change; the value then fills it.
  THits Changes;
  // Attached before the viewer is linked, otherwise the change made by that link would go
  // uncounted.
  C->OnChange = Changes.Event();
  C->SetViewer(L);
  EXPECT_EQ(L->Caption(), "");
  EXPECT_EQ(Changes.N, 1);
  C->SetValue(Value);
  EXPECT_EQ(L->Caption(), Localised(K.Texts[0]));
  // Ends on state 0 because the checks further down expect Texts[0] again.
  for (int State : {1, 2, 0}) {
    SCOPED_TRACE(State);
    K.Put(Value, State);
    EXPECT_EQ(L->Caption(), Localised(K.Texts[State]));
  }

  // A value of another class is refused and the link stays.
  C->SetValue(Form->Erase);
  // Erase is a boolean value, which none of the four controllers under test accepts.
  EXPECT_EQ(C->GetValue(), Value);

  // A name or range change alone writes nothing.
  L->SetCaption("untouched");
  // The caption was changed behind the controller's back, so any rewrite, even of the right text,
  // would wipe out "untouched". The range notification is delivered by hand because not every
  // value here has ranges.
  Value->SetName(String(K.Name) + "Renamed");
  C->VNotify(TValueNotifications{vnRange});
  EXPECT_EQ(L->Caption(), "untouched");

  C->SetValue(nullptr);
  EXPECT_EQ(L->Caption(), "");
  C->SetValue(Value);
  EXPECT_EQ(L->Caption(), Localised(K.Texts[0]));

  // Value first: linking the viewer shows the text at once.
  TLabel* Second = Place<TLabel>(8, 170, 300, 13);
  // A second controller on the same value, which also leaves two links to be ended when the value
  // is freed below.
  TKivTextController* D = K.Make(Form);
  D->SetValue(Value);
  D->SetViewer(Second);
  EXPECT_EQ(Second->Caption(), Localised(K.Texts[0]));

  // Freed while both controllers are linked to it. Each has to drop its pointer and blank its
  // label, just as SetValue(nullptr) did.
  TObject::Free(Value);
  EXPECT_EQ(C->GetValue(), nullptr);
  EXPECT_EQ(L->Caption(), "");
  EXPECT_EQ(Second->Caption(), "");
}

TKivValue* MakeMotto(TBoundForm* Form) {
  TKivVString* V = Create<TKivVString>(Form);
  V->SetName("Motto");
  V->SetRegistryPath("Software\\KivNest\\CtlTests\\<name>");
  V->GetValue();
  return V;
}
void PutMotto(TKivValue* V, int State) {
  // State 1 is a real empty string, not a missing value. State 2 checks that outer spaces and the
  // ampersand reach the caption unaltered.
  static const char* const Texts[] = {"Hello", "", " spaced & odd "};
  static_cast<TKivVString*>(V)->SetValue(Texts[State]);
}

TKivValue* MakeRatio(TBoundForm* Form) { return DoubleValue(Form, "Ratio", {}, 0); }
void PutRatio(TKivValue* V, int State) {
  // 2.5 and -0.125 are exact in binary, so they show in full. One third is not, and its text stops
  // after 15 digits.
  static const double Numbers[] = {2.5, -0.125, 1.0 / 3.0};
  static_cast<TKivVDouble*>(V)->SetValue(Numbers[State]);
}

TKivValue* MakeBands(TBoundForm* Form) {
  return DoubleValue(Form, "Bands", {{"low", 0, 10, 5}, {"high", 5, 20, 10}}, 0);
}
void PutBands(TKivValue* V, int State) {
  // 3 lies in "low" alone, and 25 is beyond both ranges and shows an empty text.
  static const double Numbers[] = {3, 7, 25};  // 7 lies in both: the later range counts
  static_cast<TKivVDouble*>(V)->SetValue(Numbers[State]);
}

TKivValue* MakeLevel(TBoundForm* Form) { return Form->Level; }
void PutLevel(TKivValue* V, int State) {
  // First entry, third entry and no selection; -1 has to show an empty text rather than the last
  // entry.
  static const int Indexes[] = {0, 2, -1};
  static_cast<TKivVIndex*>(V)->SetIndex(Indexes[State]);
}

// Gives every controller class a creator of the same signature, so that it fits TextCase::Make as
// a plain function pointer.
template <class T> TKivTextController* MakeText(TComponent* Owner) { return Create<T>(Owner); }

// Numbers are written with '.'; the test expects the user's separator in its place.
const TextCase TextCases[] = {
      {"String", MakeText<TKivTextStringController>, MakeMotto, PutMotto,
       {"Hello", "", " spaced & odd "}},
      {"Double", MakeText<TKivTextDoubleController>, MakeRatio, PutRatio,
       {"2.5", "-0.125", "0.333333333333333"}},
      {"DoubleRange", MakeText<TKivTextDoubleRangeController>, MakeBands, PutBands,
       {"low", "high", ""}},
      {"Index", MakeText<TKivTextIndexController>, MakeLevel, PutLevel, {"Low", "High", ""}},
};

INSTANTIATE_TEST_SUITE_P(Members, TextControllers, ::testing::ValuesIn(TextCases),
                         [](const ::testing::TestParamInfo<TextCase>& I) {
                           return std::string(I.param.Name);
                         });

// ---------------------------------------------------------------------------------------------
// Links that end when either side is freed, on one form or across two

// One family: how to make its viewer and a stand-alone controller, link them, read each
// side's link, change its value, edit the viewer as a user would, and see the blank display.
struct FamilyCase {
  const char* Name;
  TControl* (*MakeViewer)(TComponent* Owner);
  // Owner and Values are separate so the controller can live on another form while the value it
  // shows stays on the fixture's form and outlives it.
  TComponent* (*MakeController)(TComponent* Owner, TBoundForm* Values);
  void (*Link)(TControl* Viewer, TComponent* Controller);
  TComponent* (*ViewerOf)(TComponent* Controller);
  TComponent* (*ControllerOf)(TControl* Viewer);  // null: the viewer holds no link
  TKivValue* (*ValueOf)(TBoundForm* Values);
  void (*ChangeValue)(TBoundForm* Values);
  void (*Edit)(TControl* Viewer);
  bool (*LooksUnlinked)(TControl* Viewer);  // what a viewer shows once its controller went
};

template <class V> TControl* MakeViewerOf(TComponent* Owner) { return Create<V>(Owner); }

// Takes the value at creation, before any viewer is known, so linking the viewer is the last step
// of the setup.
template <class C> TComponent* Linked(TComponent* Owner, TKivValue* Value) {
  C* Controller = Create<C>(Owner);
  Controller->SetValue(Value);
  return Controller;
}

// The casts are unchecked: V and C must match what the same family's MakeViewer and MakeController
// create. C may be a base class of the controller, such as TKivEditController for the integer one.
template <class V, class C> void LinkFromViewer(TControl* Viewer, TComponent* Controller) {
  static_cast<V*>(Viewer)->SetController(static_cast<C*>(Controller));
}

template <class C> TComponent* ViewerOfController(TComponent* Controller) {
  return static_cast<C*>(Controller)->GetViewer();
}

template <class V> TComponent* ControllerOfViewer(TControl* Viewer) {
  return static_cast<V*>(Viewer)->Controller();
}

const FamilyCase Families[] = {
    {"Edit", MakeViewerOf<TKivEdit>,
     [](TComponent* O, TBoundForm* F) { return Linked<TKivEditIntegerController>(O, F->Delay); },
     LinkFromViewer<TKivEdit, TKivEditController>, ViewerOfController<TKivEditController>,
     ControllerOfViewer<TKivEdit>, [](TBoundForm* F) -> TKivValue* { return F->Delay; },
     [](TBoundForm* F) { F->Delay->SetValue(33); },
     [](TControl* V) { static_cast<TKivEdit*>(V)->SetText("44"); },
     [](TControl* V) { return static_cast<TKivEdit*>(V)->Text() == ""; }},
    {"TrackBar", MakeViewerOf<TKivTrackBar>,
     [](TComponent* O, TBoundForm* F) { return Linked<TKivTrackBarIntegerController>(O, F->Number); },
     LinkFromViewer<TKivTrackBar, TKivTrackBarController>,
     ViewerOfController<TKivTrackBarController>, ControllerOfViewer<TKivTrackBar>,
     [](TBoundForm* F) -> TKivValue* { return F->Number; },
     [](TBoundForm* F) { F->Number->SetValue(33); },
     [](TControl* V) { static_cast<TKivTrackBar*>(V)->SetPosition(44); },
     [](TControl* V) {
       // The display without a controller is 0 to 100 at 10. ChangeValue's 33 differs from that
       // 10, so a position still driven by the value would be noticed.
       auto* B = static_cast<TKivTrackBar*>(V);
       return B->Min() == 0 && B->Max() == 100 && B->Position() == 10;
     }},
    {"ListBox", MakeViewerOf<TKivListBox>,
     [](TComponent* O, TBoundForm* F) { return Linked<TKivListBoxIndexController>(O, F->Level); },
     LinkFromViewer<TKivListBox, TKivListBoxController>,
     [](TComponent* C) -> TComponent* { return static_cast<TKivListBoxController*>(C)->GetViewer(); },
     ControllerOfViewer<TKivListBox>, [](TBoundForm* F) -> TKivValue* { return F->Level; },
     [](TBoundForm* F) { F->Level->SetIndex(2); },
     [](TControl* V) { static_cast<TKivListBox*>(V)->Items()->Add("typed"); },
     [](TControl* V) { return static_cast<TKivListBox*>(V)->Items()->Count() == 0; }},
    {"ComboBox", MakeViewerOf<TKivComboBox>,
     [](TComponent* O, TBoundForm* F) { return Linked<TKivListBoxBooleanController>(O, F->Erase); },
     LinkFromViewer<TKivComboBox, TKivListBoxController>,
     [](TComponent* C) -> TComponent* { return static_cast<TKivListBoxController*>(C)->GetViewer(); },
     ControllerOfViewer<TKivComboBox>, [](TBoundForm* F) -> TKivValue* { return F->Erase; },
     [](TBoundForm* F) { F->Erase->SetValue(false); },
     [](TControl* V) { static_cast<TKivComboBox*>(V)->Items()->Add("typed"); },
     [](TControl* V) {
       // Entries and text are checked separately, since a combo box can keep its text after its
       // list has been emptied.
       auto* B = static_cast<TKivComboBox*>(V);
       return B->Items()->Count() == 0 && B->Text() == "";
     }},
    {"CheckBox", MakeViewerOf<TKivCheckBox>,
     [](TComponent* O, TBoundForm* F) { return Linked<TKivCheckBoxBooleanController>(O, F->Erase); },
     LinkFromViewer<TKivCheckBox, TKivCheckBoxController>,
     ViewerOfController<TKivCheckBoxController>, ControllerOfViewer<TKivCheckBox>,
     [](TBoundForm* F) -> TKivValue* { return F->Erase; },
     [](TBoundForm* F) { F->Erase->SetValue(false); },
     [](TControl* V) { static_cast<TKivCheckBox*>(V)->SetChecked(false); },
     [](TControl* V) { return static_cast<TKivCheckBox*>(V)->Checked(); }},
    {"RadioButton", MakeViewerOf<TKivRadioButton>,
     [](TComponent* O, TBoundForm* F) { return Linked<TKivRadioButtonBooleanController>(O, F->Erase); },
     LinkFromViewer<TKivRadioButton, TKivRadioButtonController>,
     ViewerOfController<TKivRadioButtonController>, ControllerOfViewer<TKivRadioButton>,
     [](TBoundForm* F) -> TKivValue* { return F->Erase; },
     [](TBoundForm* F) { F->Erase->SetValue(false); },
     [](TControl* V) { static_cast<TKivRadioButton*>(V)->SetChecked(false); },
     [](TControl* V) { return static_cast<TKivRadioButton*>(V)->GetChecked(); }},
    {"Corners", MakeViewerOf<TKivCorners>,
     [](TComponent* O, TBoundForm* F) { return Linked<TKivCornersStringController>(O, F->Corners); },
     LinkFromViewer<TKivCorners, TKivCornersController>,
     ViewerOfController<TKivCornersController>, ControllerOfViewer<TKivCorners>,
     [](TBoundForm* F) -> TKivValue* { return F->Corners; },
     [](TBoundForm* F) { F->Corners->SetValue("NNNN"); },
     [](TControl* V) { static_cast<TKivCorners*>(V)->SetCornersFromString("YYYY"); },
     [](TControl* V) { return static_cast<TKivCorners*>(V)->GetStringFromCorners() == "YN--"; }},
    {"Text", MakeViewerOf<TLabel>,
     [](TComponent* O, TBoundForm* F) { return Linked<TKivTextIndexController>(O, F->Level); },
     [](TControl* V, TComponent* C) { static_cast<TKivTextController*>(C)->SetViewer(V); },
     [](TComponent* C) -> TComponent* { return static_cast<TKivTextController*>(C)->Viewer(); },
     nullptr, [](TBoundForm* F) -> TKivValue* { return F->Level; },
     [](TBoundForm* F) { F->Level->SetIndex(2); },
     [](TControl* V) { static_cast<TLabel*>(V)->SetCaption("typed"); },
     [](TControl* V) { return static_cast<TLabel*>(V)->Caption() == "Normal"; }},
};

enum TFreed { fdViewer, fdController };

struct LinkCase {
  // Points into the static Families array, so it stays valid for the whole run.
  const FamilyCase* Family;
  bool OtherForm;  // the controller lives on a form of its own
  TFreed Freed;    // the side freed first: alone on one form, with its whole form across two
};

void PrintTo(const LinkCase& K, std::ostream* Os) {
  *Os << K.Family->Name << (K.OtherForm ? " across forms, " : " on one form, ")
      << (K.Freed == fdViewer ? "viewer freed" : "controller freed");
}

class Links : public Controllers, public ::testing::WithParamInterface<LinkCase> {};

// Links one viewer and controller, frees one side, and checks that the survivor holds no pointer
// to it and still copes with a change of the value. When the controller went, the viewer's own
// edits must not reach the value either.
TEST_P(Links, FreeingEitherSideLeavesNoLinkBehind) {
  const LinkCase& K = GetParam();
  const FamilyCase& F = *K.Family;
  // Corners shown by the picker before its controller goes (the value starts empty).
  Form->Corners->SetValue("YN--");
  // The check box and radio button are expected to be checked once their controller is gone.
  // Starting from true makes ChangeValue's false visible if the link were still alive.
  Form->Erase->SetValue(true);
  TForm* ViewForm = CreateNew<TForm>(nullptr);
  ViewForm->SetBounds(300, 300, 400, 200);
  // On one form both pointers name the same form; the cleanup at the end relies on comparing them.
  TForm* CtlForm = K.OtherForm ? CreateNew<TForm>(nullptr) : ViewForm;
  TControl* Viewer = F.MakeViewer(ViewForm);
  Viewer->SetParent(ViewForm);
  Viewer->SetBounds(8, 8, 160, 60);
  TComponent* Controller = F.MakeController(CtlForm, Form);
  F.Link(Viewer, Controller);
  ASSERT_EQ(F.ViewerOf(Controller), Viewer);
  // A label has no controller property, so the Text family can be asked from the controller's side
  // only.
  if (F.ControllerOf) {
    ASSERT_EQ(F.ControllerOf(Viewer), Controller);
  }
  ViewForm->Show();
  Pump(30);

  if (K.Freed == fdViewer) {
    // Across forms the viewer dies as part of its form's destruction; on one form it is freed
    // alone while its owner lives on.
    TObject::Free(K.OtherForm ? static_cast<TComponent*>(ViewForm) : Viewer);
    // The form is gone, so the pointer is cleared to keep the cleanup from freeing it a second
    // time.
    if (K.OtherForm) ViewForm = nullptr;
    EXPECT_EQ(F.ViewerOf(Controller), nullptr);
    F.ChangeValue(Form);  // reaches the controller, which has no viewer to show it in
  } else {
    TObject::Free(K.OtherForm ? static_cast<TComponent*>(CtlForm) : Controller);
    // Either CtlForm was just freed or it was ViewForm all along. Making them equal leaves the
    // cleanup one form to free.
    CtlForm = ViewForm;
    if (F.ControllerOf) {
      EXPECT_EQ(F.ControllerOf(Viewer), nullptr);
    }
    EXPECT_TRUE(F.LooksUnlinked(Viewer));
    F.ChangeValue(Form);  // no longer shown
    EXPECT_TRUE(F.LooksUnlinked(Viewer));
    // Created after ChangeValue, so that only a write caused by the edit below can be counted.
    TChangeCounter Count(F.ValueOf(Form));
    F.Edit(Viewer);  // and the viewer writes nothing
    Pump(30);
    EXPECT_EQ(Count.Changes, 0);
  }
  // True only when the viewer's form was freed across forms: the controller's form is then the one
  // left over.
  if (CtlForm != ViewForm) TObject::Free(CtlForm);
  TObject::Free(ViewForm);
}

std::vector<LinkCase> LinkCases() {
  std::vector<LinkCase> Cases;
  // Iterates by reference because the address of F is stored; a copy would leave every case
  // pointing at a dead loop variable. Eight families, two placements and two sides give 32 cases.
  for (const FamilyCase& F : Families)
    for (bool Other : {false, true})
      for (TFreed Freed : {fdViewer, fdController}) Cases.push_back({&F, Other, Freed});
  return Cases;
}

INSTANTIATE_TEST_SUITE_P(Families, Links, ::testing::ValuesIn(LinkCases()),
                         [](const ::testing::TestParamInfo<LinkCase>& I) {
                           // Builds names such as "EditOnOneFormViewerFreed", which are unique
                           // because each combination occurs once.
                           return std::string(I.param.Family->Name) +
                                  (I.param.OtherForm ? "AcrossForms" : "OnOneForm") +
                                  (I.param.Freed == fdViewer ? "ViewerFreed" : "ControllerFreed");
                         });

// ---------------------------------------------------------------------------------------------
// The edit's switch to immediate reports

TEST_F(Controllers, SwitchingToImmediateReportsAPendingChangeAtOnceAndThenEveryChange) {
  // Follows one edit through three phases: a change pending without focus, typed text held back
  // while focused, and immediate reports for each key. Reports.N is a running total throughout.
  TKivEdit* Edit = Place<TKivEdit>(220, 150, 80, 21);
  auto* C = Create<TKivEditIntegerController>(Form);
  C->SetValue(Form->Delay);
  Edit->SetController(C);
  THits Reports;
  Edit->OnChange = Reports.Event();
  // The text the controller put in was judged valid and stands to be reported: switching
  // while the edit is not focused reports it at once, whichever way.
  EXPECT_TRUE(Edit->ChangePending());
  Edit->SetNotifyImmediacy(niOnKillFocus);
  EXPECT_EQ(Reports.N, 1);
  EXPECT_FALSE(Edit->ChangePending());
  EXPECT_EQ(Form->Delay->GetValue(), 15);

  ShowInFront(Form);
  FocusAndPump(Edit);
  EXPECT_EQ(Edit->Text(), "15");
  // With the old text selected, typing replaces it; otherwise the digits would be added to "15".
  Edit->SelectAll();
  TypeText("35");
  EXPECT_EQ(Reports.N, 1);
  EXPECT_TRUE(Edit->ChangePending());
  EXPECT_EQ(Form->Delay->GetValue(), 15);
  Edit->SetNotifyImmediacy(niOnKillFocus);  // the same again: still pending
  EXPECT_EQ(Reports.N, 1);

  Edit->SetNotifyImmediacy(niImmediate);
  // One report covers both typed digits: the total goes from 1 to 2, and the value from 15
  // straight to 35.
  EXPECT_EQ(Reports.N, 2);
  EXPECT_FALSE(Edit->ChangePending());
  EXPECT_EQ(Form->Delay->GetValue(), 35);
  EXPECT_EQ(GetFocus(), Edit->Handle());  // reported while the focus stays

  // Nothing pending: switching back and forth reports nothing.
  Edit->SetNotifyImmediacy(niOnKillFocus);
  Edit->SetNotifyImmediacy(niImmediate);
  EXPECT_EQ(Reports.N, 2);

  // The caret still stands behind "35", so one key makes the text 356 and, in immediate mode,
  // gives exactly one more report without any loss of focus.
  TypeText("6");
  EXPECT_EQ(Reports.N, 3);
  EXPECT_EQ(Form->Delay->GetValue(), 356);
  EXPECT_FALSE(Edit->ChangePending());
}

// ---------------------------------------------------------------------------------------------
// The radio button's accelerator and double click

class RadioInput : public Controllers {
protected:
  void SetUp() override {
    // The base fixture has to run first, because Place and the controllers need Form.
    Controllers::SetUp();
    Yes = Place<TKivRadioButton>(220, 150, 100, 17);
    No = Place<TKivRadioButton>(220, 175, 100, 17);
    Yes->SetCaption("&Yes");
    No->SetCaption("&No");
    auto* CYes = Create<TKivRadioButtonBooleanController>(Form);
    auto* CNo = Create<TKivRadioButtonBooleanController>(Form);
    // Turns this button's meaning round: No is checked when Erase is false, Yes when it is true.
    // Both controllers share Erase, so one value drives the pair.
    CNo->SetForTruth(false);
    CYes->SetValue(Form->Erase);
    CNo->SetValue(Form->Erase);
    Yes->SetController(CYes);
    No->SetController(CNo);
    // The tests below send real keys and clicks, which go to the window in front.
    ShowInFront(Form);
  }
  TKivRadioButton* Yes = nullptr;
  TKivRadioButton* No = nullptr;
};

void SendAltKey(WORD Vk) {
  INPUT In[4] = {};
  // Alt goes down first and comes up last, so the letter is pressed and released while Alt is
  // held. The first two entries are presses, the last two releases.
  const WORD Keys[4] = {VK_MENU, Vk, Vk, VK_MENU};
  for (int i = 0; i < 4; ++i) {
    In[i].type = INPUT_KEYBOARD;
    In[i].ki.wVk = Keys[i];
    In[i].ki.dwFlags = i < 2 ? 0 : KEYEVENTF_KEYUP;
  }
  // All four events go in one call, so other input can't slip in between and separate the letter
  // from Alt.
  SendInput(4, In, sizeof(INPUT));
}

TEST_F(RadioInput, TheAcceleratorGivesTheButtonTheFocus) {
  FocusAndPump(Form->btnOk);
  SendAltKey('N');
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == No->Handle(); }));

  // The letter matches in either case, but only the one marked by '&'. "&&" is a literal ampersand
  // and marks nothing, so "&&Yes" has no accelerator while "&&Y&es" has 'e'. A disabled button
  // refuses even its own letter.
  const struct {
    const char* Caption;
    char Key;
    bool Enabled;
    LRESULT Result;
  } Cases[] = {
      {"&Yes", 'y', true, 1},  {"&Yes", 'Y', true, 1},   {"&Yes", 'n', true, 0},
      {"Yes", 'y', true, 0},   {"&&Yes", 'y', true, 0},  {"&&Y&es", 'e', true, 1},
      {"&Yes", 'y', false, 0},
  };
  for (const auto& C : Cases) {
    SCOPED_TRACE(std::string(C.Caption) + " " + C.Key);
    // Focus is moved away before each row; otherwise focus won in an earlier row would pass for
    // the result of this one.
    FocusAndPump(Form->btnOk);
    Yes->SetCaption(C.Caption);
    Yes->SetEnabled(C.Enabled);
    // Sent straight to the button, so the result tells whether this button took the letter, with
    // no other control involved.
    EXPECT_EQ(Yes->Perform(CM_DIALOGCHAR, static_cast<WPARAM>(C.Key), 0), C.Result);
    Pump(20);
    EXPECT_EQ(GetFocus() == Yes->Handle(), C.Result == 1);
  }
}

// As in the platform's dialogs, the letter focuses the button and checks it, clicking it; a
// checked button is not clicked again.
TEST_F(RadioInput, TheAcceleratorChecksTheButtonAndClicksIt) {
  // Makes Yes the checked button, so the accelerator of No has something to change.
  Form->Erase->SetValue(true);
  ASSERT_TRUE(Yes->GetChecked());
  THits Clicks;
  No->OnClick = Clicks.Event();
  FocusAndPump(Form->btnOk);
  SendAltKey('N');
  ASSERT_TRUE(PumpUntil([&] { return No->GetChecked(); }));
  EXPECT_EQ(GetFocus(), No->Handle());
  EXPECT_FALSE(Yes->GetChecked());
  EXPECT_FALSE(Form->Erase->GetValue());
  EXPECT_EQ(Clicks.N, 1);
  // No is already checked now, so this press must not add a click. There is no event to wait for,
  // hence the fixed pumping time.
  SendAltKey('N');
  Pump(100);
  EXPECT_TRUE(No->GetChecked());
  EXPECT_EQ(Clicks.N, 1);
}

TEST_F(RadioInput, ADoubleClickChecksOnceAndFiresOnDblClick) {
  THits Clicks, Doubles;
  No->OnClick = Clicks.Event();
  No->OnDblClick = Doubles.Event();
  // Counts writes to the value, while Clicks and Doubles count the button's events. A second write
  // by the second press would show only here.
  TChangeCounter Count(Form->Erase);
  auto DoubleClick = [&] {
    const TPoint P = No->ClientToScreen(TPoint(6, 8));
    SetCursorPos(P.X, P.Y);
    INPUT In[4] = {};
    // Even steps press and odd steps release: down, up, down, up, all at the point where the
    // cursor was just placed.
    for (int i = 0; i < 4; ++i) {
      In[i].type = INPUT_MOUSE;
      In[i].mi.dwFlags = i % 2 ? MOUSEEVENTF_LEFTUP : MOUSEEVENTF_LEFTDOWN;
    }
    // Sending both clicks in one batch keeps them well within the system's double click time.
    SendInput(4, In, sizeof(INPUT));
  };
  DoubleClick();
  ASSERT_TRUE(PumpUntil([&] { return Doubles.N == 1; }));
  Pump(50);
  EXPECT_TRUE(No->GetChecked());
  EXPECT_FALSE(Yes->GetChecked());
  EXPECT_FALSE(Form->Erase->GetValue());
  // The first press checks the button and writes false; the second finds it checked, so the value
  // and OnClick stay at one each.
  EXPECT_EQ(Count.Changes, 1);
  EXPECT_EQ(Clicks.N, 1);

  // On a checked button: the double click is reported, nothing else changes.
  Pump(GetDoubleClickTime() + 50);
  // The wait above is longer than the double click time, so this first press is not paired with
  // the last press of the previous double click.
  DoubleClick();
  ASSERT_TRUE(PumpUntil([&] { return Doubles.N == 2; }));
  Pump(50);
  // The counters are running totals, so 1 means the second double click added neither a change nor
  // a click.
  EXPECT_EQ(Count.Changes, 1);
  EXPECT_EQ(Clicks.N, 1);
}

}  // namespace
