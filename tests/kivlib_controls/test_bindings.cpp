// List and combo boxes, track bars, check boxes, radio buttons and text controllers bound to
// values, driven by real input where the user's action is the point.
#include "controls_test_support.h"

#include <commctrl.h>

#include <string>

using namespace ctltest;

namespace {

// Gives each test a fresh dialog. The helpers make Form the owner of what they create, so freeing
// it in TearDown takes along whatever a test has not freed itself.
class Binding : public ::testing::Test {
protected:
  void SetUp() override {
    // Set before the dialog is made, because a hot services controller asks once and then keeps
    // its answer, and the dialog has one of its own.
    SetEnvironmentVariableA("KIV_STUB_HOTS", "1");
    Form = Create<TBoundForm>(nullptr);
  }
  void TearDown() override {
    TObject::Free(Form);
    Application->ProcessMessages();
  }
  // The control gets no window here while the form is hidden; several tests rely on this to
  // compare behaviour before and after ShowInFront.
  template <class T> T* Place(int Left, int Top, int Width, int Height) {
    T* C = Create<T>(Form);
    C->SetParent(Form);
    C->SetBounds(Left, Top, Width, Height);
    return C;
  }
  // An integer value of the form with the given ranges (caption, min, max, def) and number.
  TKivVInteger* IntegerValue(const char* Name,
                             std::initializer_list<std::tuple<const char*, int, int, int>> Ranges,
                             int Number) {
    // The number need not lie in one of the ranges: tests pass or set values that fall between or
    // outside them to see how controllers treat a number no range holds.
    TKivVInteger* V = Create<TKivVInteger>(Form);
    V->SetName(Name);
    V->SetRegistryPath("Software\\KivNest\\CtlTests\\<name>");
    for (const auto& R : Ranges) {
      auto* Item = static_cast<TKivVIntegerRange*>(V->GetRanges()->Add());
      Item->SetCaption(std::get<0>(R));
      Item->SetMin(std::get<1>(R));
      Item->SetMax(std::get<2>(R));
      Item->SetDef(std::get<3>(R));
    }
    V->GetValue();
    V->SetValue(Number);
    return V;
  }
  TBoundForm* Form = nullptr;
};

// Counts the calls of an event. The event is bound to this very object, so a copy would keep a
// count of its own.
struct THits {
  int N = 0;
  void Hit(TObject*) { ++N; }
  TNotifyEvent Event() { return TNotifyEvent::Bind<&THits::Hit>(this); }
};

// ---------------------------------------------------------------------------------------------
// Notifying lists and their viewers

// A controller with three fixed entries that records what its viewer hands it.
class TRecordingListController : public TKivListBoxController {
public:
  using TKivListBoxController::TKivListBoxController;
  int GetNumRanges() override { return 3; }
  String GetRangeString(int i) override { return "entry " + IntToStr(i); }
  int GetItemIndex() override { return Selected; }
  // A pick is recorded but does not change Selected, so the controller goes on reporting the
  // selection the test gave it. The semicolons keep the calls apart: "2;" is a single pick of
  // entry 2.
  void SetItemIndex(int i) override { Picks += IntToStr(i) + ";"; }
  void SetContents(TStrings* Items) override { Contents += IntToStr(Items->Count()) + ";"; }
  int Selected = 1;
  std::string Picks, Contents;
};

TEST_F(Binding, ContentChangesAreReportedOncePerBatchWithTheEntriesInPlace) {
  for (bool Windowed : {false, true}) {
    SCOPED_TRACE(Windowed ? "with a window" : "without a window");
    TNotifyListBox* List = Place<TNotifyListBox>(8, 150, 120, 80);
    if (Windowed) ShowInFront(Form);
    std::string Seen;
    struct TSeen {
      std::string* S;
      TNotifyListBox* L;
      // Writes down the number of entries at the moment of the report, so the string shows both
      // how often the event came and whether the entries were already in place: "3;" is one report
      // with three entries.
      void Hit(TObject*) { *S += IntToStr(L->Items()->Count()) + ";"; }
    } Rec{&Seen, List};
    List->OnContentsChange = TNotifyEvent::Bind<&TSeen::Hit>(&Rec);
    List->Items()->BeginUpdate();
    List->Items()->Add("a");
    List->Items()->Add("b");
    List->Items()->Add("c");
    // Inside BeginUpdate and EndUpdate the three additions stay silent; the single report comes
    // when the batch closes.
    EXPECT_EQ(Seen, "");
    List->Items()->EndUpdate();
    EXPECT_EQ(Seen, "3;");
    List->Items()->Add("d");
    EXPECT_EQ(Seen, "3;4;");
    List->Items()->Clear();
    List->Items()->Clear();  // an empty list is reset all the same
    EXPECT_EQ(Seen, "3;4;0;0;");
    // A selection by code is no user's selection.
    THits Sel;
    List->OnSelectionChange = Sel.Event();
    List->Items()->Add("e");
    List->SetItemIndex(0);
    EXPECT_EQ(Sel.N, 0);
    // The list goes before Rec and Sel leave their scope, since its events point to them, and the
    // next round starts with an empty list.
    TObject::Free(List);
  }
}

TEST_F(Binding, ARefreshReplacesTheEntriesThenSelectsWithoutEchoes) {
  TKivListBox* List = Place<TKivListBox>(8, 150, 120, 80);
  // An entry from before the controller, which the refresh must remove: three entries afterwards,
  // not four.
  List->Items()->Add("old");
  THits Reports;
  List->OnContentsChange = Reports.Event();
  auto* C = new TRecordingListController(Form);
  List->SetController(C);
  ASSERT_EQ(List->Items()->Count(), 3);
  EXPECT_EQ(List->Items()->Strings(2), "entry 2");
  EXPECT_EQ(List->ItemIndex(), 1);
  EXPECT_EQ(Reports.N, 4);  // the reset and the three entries are reported...
  EXPECT_EQ(C->Contents, "");  // ...but not handed to the controller
  EXPECT_EQ(C->Picks, "");
  C->Selected = -1;
  // The recording controller has no value that could send a notification, so the test hands one to
  // the list directly.
  List->ValueChanged(TValueNotifications{vnChange});
  EXPECT_EQ(List->ItemIndex(), -1);

  // The user's own changes do reach it.
  List->Items()->Add("mine");
  EXPECT_EQ(C->Contents, "4;");
  ShowInFront(Form);
  RECT R;
  // The rectangle comes in client coordinates, so the point inside the entry is converted to the
  // screen before the click.
  SendMessageA(List->Handle(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&R));
  ClickAt(List->ClientToScreen(TPoint(R.left + 5, (R.top + R.bottom) / 2)));
  ASSERT_TRUE(PumpUntil([&] { return !C->Picks.empty(); }));
  EXPECT_EQ(C->Picks, "2;");
}

TEST_F(Binding, AClickedEntryWritesTheValueOnceAndASecondViewerFollows) {
  TKivListBox* List = Place<TKivListBox>(8, 150, 120, 80);
  auto* C = Create<TKivListBoxIndexController>(Form);
  C->SetValue(Form->Level);
  List->SetController(C);
  ShowInFront(Form);
  // Both counters are attached after the list is filled and shown, so they see nothing but the
  // effects of the click.
  TChangeCounter Count(Form->Level);
  THits Refills;
  List->OnContentsChange = Refills.Event();
  RECT R;
  SendMessageA(List->Handle(), LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&R));
  ClickAt(List->ClientToScreen(TPoint(R.left + 5, (R.top + R.bottom) / 2)));
  ASSERT_TRUE(PumpUntil([&] { return Form->Level->GetIndex() == 2; }));
  // The wait above ends as soon as the value is right. Pumping on gives a second write or a refill
  // time to arrive and be counted.
  Pump(50);
  EXPECT_EQ(Count.Changes, 1);
  // The value's notification comes back to the list that caused it; it may move the selection but
  // must not rebuild the entries.
  EXPECT_EQ(Refills.N, 0);
  EXPECT_EQ(List->ItemIndex(), 2);
  EXPECT_EQ(Form->cbLevel->ItemIndex(), 2);
  EXPECT_EQ(Form->cbLevel->Text(), "High");

  List->SetItemIndex(0);  // by code: no write
  EXPECT_EQ(Form->Level->GetIndex(), 2);
  // Called on the controller, this is a write, and -1 is a valid index here meaning no range. The
  // integer controller, in contrast, ignores -1.
  C->SetItemIndex(-1);
  EXPECT_EQ(Form->Level->GetIndex(), -1);
  EXPECT_EQ(Form->cbLevel->ItemIndex(), -1);
  EXPECT_EQ(Form->cbLevel->Text(), "");
}

TEST_F(Binding, AComboBoxIsADropDownList) {
  TKivComboBox* Box = Place<TKivComboBox>(8, 150, 120, 21);
  EXPECT_EQ(Box->Style(), csDropDownList);
  ShowInFront(Form);
  // The two lowest style bits hold the kind of combo box; without the mask the remaining style
  // bits would spoil the comparison.
  EXPECT_EQ(GetWindowLongA(Box->Handle(), GWL_STYLE) & 3, CBS_DROPDOWNLIST);
}

TEST_F(Binding, IntegerRangesListTheirCaptionsAndSelectTheLastHoldingRange) {
  auto* C = Create<TKivListBoxIntegerController>(Form);
  C->SetValue(Form->Number);
  Form->Number->SetValue(17);
  TKivComboBox* Box = Place<TKivComboBox>(8, 150, 120, 21);
  Box->SetController(C);
  ASSERT_EQ(Box->Items()->Count(), 5);
  EXPECT_EQ(Box->ItemIndex(), 2);
  Form->Number->SetValue(30);
  EXPECT_EQ(Box->ItemIndex(), 3);
  C->SetItemIndex(2);
  // Picking an entry writes one fixed number for its range: entry 2 gives 12, although 17 had
  // selected the same entry before. Picking -1 leaves the number alone.
  EXPECT_EQ(Form->Number->GetValue(), 12);
  C->SetItemIndex(-1);
  EXPECT_EQ(Form->Number->GetValue(), 12);

  // 7 lies in both 0 to 10 and 5 to 20, and the later range wins, which gives index 1.
  TKivVInteger* Overlap = IntegerValue("Overlap", {{"wide", 0, 10, 5}, {"narrow", 5, 20, 7}}, 7);
  auto* O = Create<TKivListBoxIntegerController>(Form);
  O->SetValue(Overlap);
  EXPECT_EQ(O->GetItemIndex(), 1);
  // 5 lies between 3 and 7, so no range holds it and the index is -1, while both captions remain
  // listed.
  TKivVInteger* Gap = IntegerValue("Gap", {{"low", 0, 3, 1}, {"high", 7, 9, 8}}, 5);
  O->SetValue(Gap);
  EXPECT_EQ(O->GetNumRanges(), 2);
  EXPECT_EQ(O->GetItemIndex(), -1);
}

TEST_F(Binding, ABooleanListOffersFalseAndTrueAndRefusesSharedSettings) {
  auto* C = Create<TKivListBoxBooleanController>(Form);
  C->SetValue(Form->Erase);  // true by default
  EXPECT_EQ(C->GetItemIndex(), 1);
  C->SetItemIndex(0);
  EXPECT_FALSE(Form->Erase->GetValue());
  auto* Shared = Create<TKivVSysMute>(Form);
  auto* D = Create<TKivListBoxBooleanController>(Form);
  D->SetValue(Shared);
  // The refused value leaves the controller unbound. It still offers its two entries, answers "?"
  // for an index beyond them and selects nothing.
  EXPECT_EQ(D->GetValue(), nullptr);
  EXPECT_EQ(D->GetNumRanges(), 2);
  EXPECT_EQ(D->GetRangeString(0), "false");
  EXPECT_EQ(D->GetRangeString(1), "true");
  EXPECT_EQ(D->GetRangeString(2), "?");
  EXPECT_EQ(D->GetItemIndex(), -1);
}

// A negative R asks for a system colour in place of the three channels; Selected is -1 where no
// entry may match.
struct ColourCase {
  int R, G, B;
  int Selected;
};

class ColourList : public Binding, public ::testing::WithParamInterface<ColourCase> {};

TEST_P(ColourList, TheLastEqualColourIsSelected) {
  const ColourCase& C = GetParam();
  TKivVColor* Colour = Create<TKivVColor>(Form);
  Colour->SetName("Colour");
  Colour->GetValue();
  // Red is the lowest byte and blue the highest: 192, 192, 192 gives 12632256, and 128, 0, 0 gives
  // just 128. The system colour is passed as its symbolic constant, which equals none of the
  // listed RGB values.
  Colour->SetValue(C.R < 0 ? clBtnFace : C.B * 65536 + C.G * 256 + C.R);
  auto* L = Create<TKivListBoxRGBColorController>(Form);
  L->SetValue(Colour);
  EXPECT_EQ(L->GetNumRanges(), 18);
  EXPECT_EQ(L->GetItemIndex(), C.Selected);
}

INSTANTIATE_TEST_SUITE_P(Vga, ColourList,
                         ::testing::Values(ColourCase{192, 192, 192, 15},
                                           ColourCase{128, 128, 128, 16},
                                           ColourCase{128, 0, 0, 1},
                                           ColourCase{255, 255, 255, 17},
                                           ColourCase{-1, 0, 0, -1}),
                         [](const ::testing::TestParamInfo<ColourCase>& I) {
                           // Test names may hold letters, digits and underscores, so the case with
                           // -1 needs a name without the minus sign. The other selections differ
                           // from one another, which keeps the names unique.
                           return I.param.R < 0 ? std::string("SystemColour")
                                                : "Selects" + std::to_string(I.param.Selected);
                         });

TEST_F(Binding, ColourListsCopyOnlyWhatTheirConstructorsMake) {
  auto* Plain = Create<TKivListBoxColorController>(Form);
  // The added colour is not carried over: the copy has what its constructor puts in, which is
  // nothing here and 18 entries for the RGB class.
  Plain->AddColor(clRed, "Red");
  Owned<TKivListBoxColorController> Copy(
      static_cast<TKivListBoxColorController*>(Plain->CreateCopy(nullptr)));
  EXPECT_EQ(Copy->GetNumRanges(), 0);
  auto* Rgb = Create<TKivListBoxRGBColorController>(Form);
  Rgb->SetName("conColours");
  Owned<TKivListBoxColorController> RgbCopy(
      static_cast<TKivListBoxColorController*>(Rgb->CreateCopy(nullptr)));
  EXPECT_EQ(RgbCopy->GetNumRanges(), 18);
  EXPECT_EQ(RgbCopy->GetRangeString(15), "LtGray");
  EXPECT_EQ(Rgb->GetTitle(), "conColours->VGACols");
  TKivListBox* List = Place<TKivListBox>(8, 150, 120, 80);
  List->SetController(RgbCopy.release());  // no owner: the list takes a copy of it
  EXPECT_EQ(List->Items()->Count(), 18);
  // The part before the arrow is the component's name. The copy did not take over "conColours", so
  // that part is empty.
  EXPECT_EQ(List->Controller()->GetTitle(), "->VGACols");
}

// ---------------------------------------------------------------------------------------------
// Track bars

TEST_F(Binding, TrackBarMovesWriteOncePerNewPosition) {
  ShowInFront(Form);
  TChangeCounter Count(Form->Number);
  FocusAndPump(Form->tbNumber);
  // The value starts at 20 and each key press moves the thumb by one, so five presses give 25 and
  // five changes.
  for (int i = 0; i < 5; ++i) SendKey(VK_RIGHT);
  EXPECT_EQ(Form->Number->GetValue(), 25);
  EXPECT_EQ(Count.Changes, 5);
  // The end of a drag repeats the position already written. Sent here by hand, it must not count
  // as another change.
  Form->tbNumber->Perform(CN_HSCROLL, TB_ENDTRACK, 0);
  EXPECT_EQ(Count.Changes, 5);

  // A value set elsewhere moves the thumb and is not written back.
  Form->Number->SetValue(70);
  EXPECT_EQ(Form->tbNumber->Position(), 70);
  // One change for the value set by code. If the moved thumb wrote back, the count would be 7.
  EXPECT_EQ(Count.Changes, 6);
  EXPECT_EQ(SendMessageA(Form->tbNumber->Handle(), TBM_GETPOS, 0, 0), 70);
}

TEST_F(Binding, APositionSetByCodeIsReportedOnlyWhileTheWindowExists) {
  THits Moves;
  Form->tbNumber->OnPositionChange = Moves.Event();
  Form->tbNumber->SetPosition(40);
  // Without a window the new position is kept in the control alone, so the value stays at 20 until
  // the form is shown.
  EXPECT_EQ(Moves.N, 0);
  EXPECT_EQ(Form->Number->GetValue(), 20);
  // Making the window sets the position once more: reported, and written back.
  ShowInFront(Form);
  EXPECT_EQ(Moves.N, 1);
  EXPECT_EQ(Form->Number->GetValue(), 40);
  Form->tbNumber->SetPosition(41);
  EXPECT_EQ(Moves.N, 2);
  EXPECT_EQ(Form->Number->GetValue(), 41);
}

TEST_F(Binding, AnIndexWithNoRangeBecomesTheFirstWhenTheBarIsMade) {
  Form->Level->SetIndex(-1);
  TKivTrackBar* Bar = Place<TKivTrackBar>(8, 150, 200, 30);
  auto* C = Create<TKivTrackBarIndexController>(Form);
  C->SetValue(Form->Level);
  Bar->SetController(C);
  EXPECT_EQ(Bar->Max(), 2);
  // A bar has no position for "no range", so it stands at 0 while the value is still -1. The two
  // part until the window is made, when the bar reports its position and 0 is written.
  EXPECT_EQ(Bar->Position(), 0);
  EXPECT_EQ(Form->Level->GetIndex(), -1);
  ShowInFront(Form);
  EXPECT_EQ(Form->Level->GetIndex(), 0);
  Bar->SetPosition(2);
  EXPECT_EQ(Form->Level->GetIndex(), 2);
  EXPECT_EQ(Form->cbLevel->Text(), "High");
}

TEST_F(Binding, AColourBarShowsAndWritesOneChannel) {
  TKivVColor* Colour = Create<TKivVColor>(Form);
  Colour->SetName("Colour");
  Colour->GetValue();
  // The channels are 18 for blue, 52 for green and 86 for red. A shift of 8 picks the middle byte,
  // so the bar shows 52, and moving it to 255 must leave 18 and 86 as they were.
  Colour->SetValue(18 * 65536 + 52 * 256 + 86);
  TKivTrackBar* Bar = Place<TKivTrackBar>(8, 150, 200, 30);
  auto* C = Create<TKivTrackBarColorController>(Form);
  C->SetBitShift(8);
  C->SetColorName("Green");
  C->SetValue(Colour);
  Bar->SetController(C);
  EXPECT_EQ(Bar->Max(), 255);
  EXPECT_EQ(Bar->Position(), 52);
  ShowInFront(Form);
  Bar->SetPosition(255);
  EXPECT_EQ(Colour->GetValue(), 18 * 65536 + 255 * 256 + 86);
  TChangeCounter Count(Colour);
  // Another shift makes the bar read another byte of the same value, here 18. The thumb moves
  // although the window exists, yet this must not be written back as if it were a user's move.
  C->SetBitShift(16);
  EXPECT_EQ(Bar->Position(), 18);
  EXPECT_EQ(Count.Changes, 0);
  EXPECT_EQ(Colour->GetValue(), 18 * 65536 + 255 * 256 + 86);
  EXPECT_EQ(Bar->Controller()->GetTitle(), "->Green");  // on a form: its own (empty) name
  C->SetName("conGreen");
  EXPECT_EQ(C->GetTitle(), "conGreen->Green");

  TList List;
  // Enumerating gives a controller for each of the three channels, whatever channel C itself is
  // set to; the last one has shift 16 and the name "Blue".
  C->EnumControllersOfValue(Form, Colour, &List);
  ASSERT_EQ(List.Count(), 3);
  EXPECT_EQ(static_cast<TKivTrackBarColorController*>(List.Items(2))->BitShift(), 16);
  EXPECT_EQ(static_cast<TKivTrackBarColorController*>(List.Items(2))->ColorName(), "Blue");
}

// Each controller was linked to a value of its class and let go of it again: a move that
// still reached that value would show as a change of it.
TEST_F(Binding, StandByControllersGiveFixedRangesAndDropMoves) {
  // Returns the value it was given, so that a new one can be named inside the table below.
  const auto Named = [&](TKivValue* V, const char* Name) {
    V->SetName(Name);
    V->SetRegistryPath("Software\\KivNest\\CtlTests\\<name>");
    return V;
  };
  // Former is the value the controller was linked to for a while; Min, Max and Pos are what the
  // controller must report once it has none.
  struct Case {
    TKivTrackBarController* C;
    TKivValue* Former;
    int Min, Max, Pos;
  } Cases[] = {
      {Create<TKivTrackBarIntegerController>(Form), Form->Number, 0, 100, 10},
      {Create<TKivTrackBarIndexController>(Form), Form->Level, 0, 10, 3},
      {Create<TKivTrackBarColorController>(Form), Named(Create<TKivVColor>(Form), "Colour"), 0,
       255, 80},
      {Create<TKivTrackBarDoubleController>(Form), Named(Create<TKivVDouble>(Form), "Ratio"), 0,
       100, 10},
      {Create<TKivTrackBarScreenModeController>(Form),
       Named(Create<TKivVScreenMode>(Form), "Mode"), 0, 4, 3}};
  ShowInFront(Form);
  int Top = 150;
  for (const Case& K : Cases) {
    SCOPED_TRACE(K.C->ClassName());
    K.C->SetValue(K.Former);
    // Proves that the link was really made. Without this check a controller that refused the value
    // would pass the rest of the test for nothing.
    ASSERT_EQ(K.C->GetValue(), K.Former);
    K.C->SetValue(nullptr);
    TKivTrackBar* Bar = Place<TKivTrackBar>(8, Top, 200, 30);
    Top += 34;
    Bar->SetController(K.C);
    EXPECT_EQ(K.C->GetMin(), K.Min);
    EXPECT_EQ(K.C->GetMax(), K.Max);
    EXPECT_EQ(K.C->GetPosition(), K.Pos);
    EXPECT_EQ(Bar->Max(), K.Max);
    EXPECT_EQ(Bar->Position(), K.Pos);
    TChangeCounter Count(K.Former);
    // The form is already shown, so this bar has a window and reports its moves. Neither 5 nor 6
    // is a stand-by position in the table, so a move that was kept would show in GetPosition.
    Bar->SetPosition(5);  // a move of the thumb, handed to the controller
    K.C->SetPosition(6);
    EXPECT_EQ(Count.Changes, 0);
    EXPECT_EQ(K.C->GetPosition(), K.Pos);
  }
}

// ---------------------------------------------------------------------------------------------
// Check boxes

TEST_F(Binding, TwoCheckBoxesFollowEachOtherAndTheValueChangesOncePerClick) {
  TKivCheckBox* Second = Place<TKivCheckBox>(8, 150, 120, 17);
  auto* C = Create<TKivCheckBoxBooleanController>(Form);
  C->SetValue(Form->Erase);
  Second->SetController(C);
  EXPECT_TRUE(Second->Checked());
  THits FirstClicks, SecondClicks;
  Form->cbErase->OnClick = FirstClicks.Event();
  Second->OnClick = SecondClicks.Event();
  ShowInFront(Form);
  TChangeCounter Count(Form->Erase);
  ClickAt(Form->cbErase->ClientToScreen(TPoint(6, 8)));
  ASSERT_TRUE(PumpUntil([&] { return !Form->Erase->GetValue(); }));
  Pump(30);
  EXPECT_FALSE(Form->cbErase->Checked());
  EXPECT_FALSE(Second->Checked());
  EXPECT_EQ(Count.Changes, 1);
  EXPECT_EQ(FirstClicks.N, 1);
  // The second box was not clicked; its event comes from following the value. The single change
  // counted above shows that it did not write the value back.
  EXPECT_EQ(SecondClicks.N, 1);
}

TEST_F(Binding, ABoxWithoutValueOrWithoutBoxWritesNothing) {
  // The controller was linked to Erase and let go of it again; Erase is false, so a click
  // that still reached it would show.
  TKivCheckBox* Box = Place<TKivCheckBox>(8, 150, 120, 17);
  auto* Empty = Create<TKivCheckBoxBooleanController>(Form);
  Empty->SetValue(Form->Erase);
  Empty->SetValue(nullptr);
  Form->Erase->SetValue(false);
  // Checked by hand first, so that the empty box afterwards shows the controller at work and not
  // just the default state.
  Box->SetState(cbChecked);
  Box->SetController(Empty);
  EXPECT_FALSE(Box->Checked());
  ShowInFront(Form);
  {
    TChangeCounter Count(Form->Erase);
    ClickAt(Box->ClientToScreen(TPoint(6, 8)));
    ASSERT_TRUE(PumpUntil([&] { return Box->Checked(); }));
    Pump(30);
    EXPECT_FALSE(Form->Erase->GetValue());
    EXPECT_EQ(Count.Changes, 0);
  }
  // Back to true, so that a write of false by the controller without a box would be noticed.
  Form->Erase->SetValue(true);

  auto* Unviewed = Create<TKivCheckBoxBooleanController>(Form);
  Unviewed->SetValue(Form->Erase);
  Unviewed->SetChecked(false);
  EXPECT_TRUE(Form->Erase->GetValue());
  // The shared boolean settings are accepted by the check-box controller.
  auto* Shared = Create<TKivVSysDisableActiveConfig>(Form);
  Unviewed->SetValue(Shared);
  EXPECT_EQ(Unviewed->GetValue(), Shared);

  // While designing, a changed check mark stays in the box and the value keeps its state. The
  // second argument leaves child controls out.
  Form->cbErase->SetDesigning(true, false);
  Form->cbErase->SetChecked(false);
  EXPECT_TRUE(Form->Erase->GetValue());
}

// ---------------------------------------------------------------------------------------------
// Radio buttons

TEST_F(Binding, TwoRadioButtonsOnABooleanExcludeEachOtherThroughTheValue) {
  TKivRadioButton* Yes = Place<TKivRadioButton>(8, 150, 100, 17);
  TKivRadioButton* No = Place<TKivRadioButton>(8, 170, 100, 17);
  Yes->SetCaption("Yes");
  No->SetCaption("No");
  auto* CYes = Create<TKivRadioButtonBooleanController>(Form);
  auto* CNo = Create<TKivRadioButtonBooleanController>(Form);
  // Turns the meaning round: this button is checked while the value is false. Erase starts as
  // true, so Yes is checked first.
  CNo->SetForTruth(false);
  CYes->SetValue(Form->Erase);
  CNo->SetValue(Form->Erase);
  Yes->SetController(CYes);
  No->SetController(CNo);
  EXPECT_TRUE(Yes->GetChecked());
  EXPECT_FALSE(No->GetChecked());
  ShowInFront(Form);
  EXPECT_EQ(SendMessageA(Yes->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  TChangeCounter Count(Form->Erase);
  ClickAt(No->ClientToScreen(TPoint(6, 8)));
  ASSERT_TRUE(PumpUntil([&] { return !Form->Erase->GetValue(); }));
  EXPECT_TRUE(No->GetChecked());
  EXPECT_FALSE(Yes->GetChecked());
  EXPECT_EQ(SendMessageA(Yes->Handle(), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  // A click on the button that is already checked must not write again, so the count stays at 1.
  ClickAt(No->ClientToScreen(TPoint(6, 8)));
  Pump(100);
  EXPECT_EQ(Count.Changes, 1);
  CYes->SetName("conYes");
  EXPECT_EQ(CYes->GetTitle(), "conYes->True");
  EXPECT_EQ(CNo->GetTitle(), "->False");

  // Changing the choice re-evaluates at once.
  CYes->SetForTruth(false);
  // Erase is false by now, so the button is checked as soon as it stands for false, without a
  // change of the value.
  EXPECT_TRUE(Yes->GetChecked());
}

TEST_F(Binding, IndexRadioButtonsCheckTheSelectedRangeOnly) {
  TKivRadioButton* Buttons[4];
  TKivRadioButtonIndexController* Cs[4];
  // Level has the ranges 0 to 2, so the last button stands for an index that does not exist.
  const int Index[4] = {0, 1, 2, 5};
  for (int i = 0; i < 4; ++i) {
    Buttons[i] = Place<TKivRadioButton>(8, 150 + 20 * i, 100, 17);
    Cs[i] = Create<TKivRadioButtonIndexController>(Form);
    Cs[i]->SetIndex(Index[i]);
    Cs[i]->SetValue(Form->Level);
    Buttons[i]->SetController(Cs[i]);
  }
  auto Checked = [&] {
    std::string S;
    for (auto* B : Buttons) S += B->GetChecked() ? '1' : '0';
    return S;
  };
  // One digit per button in order: "0100" says that the second is checked, as Level starts at 1.
  EXPECT_EQ(Checked(), "0100");
  Form->Level->SetIndex(-1);
  EXPECT_EQ(Checked(), "0000");
  ShowInFront(Form);
  ClickAt(Buttons[3]->ClientToScreen(TPoint(6, 8)));
  // The button does show its own check mark after the click, so the wait proves that the click
  // arrived before the value is compared.
  ASSERT_TRUE(PumpUntil([&] { return Buttons[3]->GetChecked(); }));
  EXPECT_EQ(Form->Level->GetIndex(), -1);  // index 5 names no range: never written
  ClickAt(Buttons[2]->ClientToScreen(TPoint(6, 8)));
  ASSERT_TRUE(PumpUntil([&] { return Form->Level->GetIndex() == 2; }));
  EXPECT_EQ(Checked(), "0010");
  Cs[2]->SetName("conHigh");
  // The title counts from one, so index 2 appears as "Index3". With index -1 nothing follows the
  // arrow and the button matches no selection, not even that of an unset value.
  EXPECT_EQ(Cs[2]->GetTitle(), "conHigh->Index3");
  Cs[2]->SetIndex(-1);
  EXPECT_EQ(Checked(), "0000");
  EXPECT_EQ(Cs[2]->GetTitle(), "conHigh->");
  // Owned by its viewer, the title is the value's.
  auto* Inner = Create<TKivRadioButtonIndexController>(Buttons[0]);
  Inner->SetValue(Form->Level);
  Inner->SetIndex(2);
  EXPECT_EQ(Inner->GetTitle(), "BoundForm->Level->Index3");
}

TEST_F(Binding, ARadioButtonStoresItsStateSilentlyUntilItHasAWindow) {
  // Counts the state changes the base class reports, without passing them on.
  struct TProbe : TNotifyRadioButton {
    using TNotifyRadioButton::TNotifyRadioButton;
    int States = 0;
    void StateChanged() override { ++States; }
  };
  auto* B = new TProbe(Form);
  B->SetParent(Form);
  B->SetBounds(8, 150, 100, 17);
  B->SetChecked(true);
  EXPECT_EQ(B->States, 0);
  ShowInFront(Form);
  EXPECT_EQ(SendMessageA(B->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  // The new alignment changes the window's style. The check mark must survive this, and the count
  // of 1 at the end shows that neither this step nor making the window was reported as a change.
  B->SetAlignment(taLeftJustify);
  EXPECT_NE(GetWindowLongA(B->Handle(), GWL_STYLE) & BS_LEFTTEXT, 0);
  EXPECT_EQ(SendMessageA(B->Handle(), BM_GETCHECK, 0, 0), BST_CHECKED);
  B->SetChecked(false);
  EXPECT_EQ(B->States, 1);

  auto* Unbound = Create<TKivRadioButtonBooleanController>(Form);
  // Without a value the controller acts as if the value were false: unchecked when it stands for
  // true, checked when it stands for false.
  EXPECT_FALSE(Unbound->GetChecked());
  Unbound->SetForTruth(false);
  EXPECT_TRUE(Unbound->GetChecked());
}

// ---------------------------------------------------------------------------------------------
// Text controllers

TEST_F(Binding, ALabelShowsTheCaptionOfTheLastRangeHoldingTheValue) {
  TKivVInteger* V = IntegerValue("Count", {{"one", 1, 1, 1}, {"some", 2, 10, 5}, {"many", 11, 30, 20}}, 5);
  TLabel* L = Place<TLabel>(8, 150, 100, 13);
  auto* C = Create<TKivTextIntegerRangeController>(Form);
  C->SetViewer(L);
  C->SetValue(V);
  EXPECT_EQ(L->Caption(), "some");
  // 0 lies below the first range, so no caption applies and the label is emptied instead of
  // keeping "some".
  V->SetValue(0);
  EXPECT_EQ(L->Caption(), "");
  TKivVInteger* Overlap = IntegerValue("Overlap", {{"first", 0, 10, 5}, {"second", 5, 20, 7}}, 7);
  C->SetValue(Overlap);
  EXPECT_EQ(L->Caption(), "second");
  C->SetValue(nullptr);
  EXPECT_EQ(L->Caption(), "");
  C->SetValue(V);
  V->SetValue(12);
  EXPECT_EQ(L->Caption(), "many");
  // The value goes while the controller is still linked to it. The label must be emptied and the
  // controller must not hold on to the deleted value.
  TObject::Free(V);
  EXPECT_EQ(L->Caption(), "");
}

TEST_F(Binding, TextGoesToCaptionOrTextAndOtherControlsAreRefused) {
  TKivVInteger* V = IntegerValue("Signed", {{"all", -10, 10, 0}}, -3);
  TLabel* L = Place<TLabel>(8, 150, 100, 13);
  TEdit* E = Place<TEdit>(8, 170, 100, 21);
  auto* C = Create<TKivTextIntegerController>(Form);
  C->SetValue(V);
  C->SetViewer(L);
  EXPECT_EQ(L->Caption(), "-3");
  C->SetViewer(E);
  EXPECT_EQ(E->Text(), "-3");
  // A refused viewer does not disturb the link that exists: the edit box stays the viewer.
  C->SetViewer(Form->tbNumber);  // neither Caption nor Text
  EXPECT_EQ(C->Viewer(), E);
  EXPECT_FALSE(C->CanControlViewer(Form->tbNumber));
  EXPECT_TRUE(C->CanControlViewer(L));
  // Being an edit or a combo box is not enough: these two bound controls offer no text property to
  // a controller, unlike the plain edit box above.
  EXPECT_EQ(FindTextProperty(Form->ePasswordDelay), nullptr);
  EXPECT_EQ(FindTextProperty(Form->cbLevel), nullptr);
  TObject::Free(E);
  // Deleting the viewer clears the link, which is what makes the following change of the value
  // harmless.
  EXPECT_EQ(C->Viewer(), nullptr);
  V->SetValue(4);  // nothing left to write to
}

TEST_F(Binding, TheHotServicesTextIsAskedOnce) {
  auto* C = Create<TKivTextHotServicesController>(Form);
  TLabel* L = Place<TLabel>(8, 150, 300, 40);
  // The controller was made while the variable was "1", yet it shows the text for "0": it asks
  // when a viewer first needs the text, not on creation.
  SetEnvironmentVariableA("KIV_STUB_HOTS", "0");
  C->SetViewer(L);
  EXPECT_EQ(L->Caption().substr(0, 24), "The system agent must be");
  SetEnvironmentVariableA("KIV_STUB_HOTS", "1");
  // A change notification writes the kept answer again without asking. Recheck is what makes the
  // controller ask anew and show the other text.
  C->VNotify(TValueNotifications{vnChange});
  EXPECT_EQ(L->Caption().substr(0, 24), "The system agent must be");
  C->Recheck();
  EXPECT_EQ(L->Caption().substr(0, 24), "You can display the scre");
  EXPECT_THROW(SetObjectProp(C, "Value", Form->Number), EPropertyError);
}

}  // namespace
