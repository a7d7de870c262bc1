// The controller registry, the unit's start, and the linking pattern of viewers and
// controllers, shown on the bound dialog read from its form resource.
#include "controls_test_support.h"

#include <string>
#include <vector>

#include "kivtypes.h"

using namespace ctltest;

namespace {

// Global because the callback is a plain function that carries no object. It keeps what earlier
// calls collected, so a test clears it before installing Collect.
std::vector<std::string> gSeen;
void Collect(TComponentClass C) { gSeen.push_back(C->ClassName()); }

// The order is part of the check: the pending list and the callback are both compared with this
// array index by index, so a class registered in another place fails as well as a missing one.
const char* const kStandard[] = {
    "TKivTrackBarIntegerController",   "TKivTrackBarDoubleController",
    "TKivTrackBarIndexController",     "TKivTrackBarScreenModeController",
    "TKivTrackBarColorController",     "TKivListBoxIntegerController",
    "TKivListBoxDoubleController",     "TKivListBoxBooleanController",
    "TKivListBoxStringsController",    "TKivListBoxIndexController",
    "TKivListBoxScreenModeController", "TKivListBoxRGBColorController",
    "TKivEditStringController",        "TKivEditIntegerController",
    "TKivEditColorController",         "TKivEditDoubleController",
    "TKivCheckBoxBooleanController",   "TKivRadioButtonBooleanController",
    "TKivRadioButtonIndexController",  "TKivCornersStringController"};

}  // namespace

// The first checks hold only while no callback has taken the classes yet: installing Collect
// empties the pending list. The test therefore has to run before any other that installs one in
// the same process.
TEST(ControlsUnit, StartInstallsTheOkCheckAndRegistersTheStandardClassesPending) {
  EXPECT_EQ(NotifyEditIsDialogOkayProc, &NotifyEditIsDialogOkayImplementation);
  ASSERT_NE(ControllerRegistry, nullptr);
  TList* Pending = ControllerRegistry->PendingControllerClasses;
  ASSERT_EQ(Pending->Count(), 20);
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(static_cast<TComponentClass>(Pending->Items(i))->ClassName(), kStandard[i]);
    EXPECT_NE(GetClass(kStandard[i]), nullptr) << kStandard[i];
  }
  // These four are not registered when the unit starts, so they cannot be found by name.
  for (const char* Unlisted : {"TKivTextIntegerRangeController", "TKivListBoxColorController",
                               "TKivEditIntegerMagnitudeController",
                               "TKivListBoxTwoUnitsController"})
    EXPECT_EQ(GetClass(Unlisted), nullptr) << Unlisted;

  // A null callback keeps the pending classes for a real one.
  SetEnumKivControllersProc(nullptr);
  EXPECT_EQ(Pending->Count(), 20);
  gSeen.clear();
  SetEnumKivControllersProc(&Collect);
  // Installing a real callback hands over the pending classes in order and empties the list, so no
  // class is delivered twice.
  EXPECT_EQ(Pending->Count(), 0);
  ASSERT_EQ(gSeen.size(), 20u);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(gSeen[i], kStandard[i]);

  // Later registrations go to the callback at once.
  const TComponentClass More[] = {TKivTextStringController::StaticClass()};
  // The second argument is the index of the last element, not a count: 0 for this array of one,
  // and 1 for the array of two in the next test.
  RegisterKivControllers(More, 0);
  EXPECT_EQ(Pending->Count(), 0);
  ASSERT_EQ(gSeen.size(), 21u);
  EXPECT_EQ(gSeen.back(), "TKivTextStringController");
  EXPECT_NE(GetClass("TKivTextStringController"), nullptr);
}

// A unit that registers its controllers before this unit has started (no registry yet) keeps
// them: they pend ahead of the standard classes and reach the callback first.
TEST(ControlsUnit, ClassesRegisteredBeforeTheRegistryExistsPendForTheCallback) {
  // Takes the registry down to recreate the state before the unit's start.
  // ControlsUnitInitialization below has to bring it back, as the registry is shared by the whole
  // process.
  ControlsUnitFinalization();
  ASSERT_EQ(ControllerRegistry, nullptr);
  const TComponentClass Early[] = {TKivTextStringController::StaticClass(),
                                   TKivListBoxColorController::StaticClass()};
  RegisterKivControllers(Early, 1);
  EXPECT_NE(GetClass("TKivListBoxColorController"), nullptr);
  ControlsUnitInitialization();
  ASSERT_NE(ControllerRegistry, nullptr);
  // The 2 early classes and the 20 standard ones. The early ones take places 0 and 1, so the
  // standard ones run from 2 to 21.
  EXPECT_EQ(ControllerRegistry->PendingControllerClasses->Count(), 22);
  gSeen.clear();
  SetEnumKivControllersProc(&Collect);
  ASSERT_EQ(gSeen.size(), 22u);
  EXPECT_EQ(gSeen[0], "TKivTextStringController");
  EXPECT_EQ(gSeen[1], "TKivListBoxColorController");
  EXPECT_EQ(gSeen[2], kStandard[0]);
  EXPECT_EQ(gSeen[21], kStandard[19]);
}

TEST(ControlsUnit, CanControlViewerOfTheAncestorIsAnAbstractError) {
  Owned<TKivValueViewerControllerAncestor> C(Create<TKivValueViewerControllerAncestor>(nullptr));
  // The ancestor leaves the question to its descendants, so asking it directly throws. A
  // descendant answers for its own family of viewers: the track bar controller accepts a track bar
  // and refuses an edit.
  EXPECT_THROW(C->CanControlViewer(nullptr), EAbstractError);
  Owned<TKivTrackBarIntegerController> T(Create<TKivTrackBarIntegerController>(nullptr));
  Owned<TKivTrackBar> Bar(Create<TKivTrackBar>(nullptr));
  Owned<TKivEdit> Edit(Create<TKivEdit>(nullptr));
  EXPECT_TRUE(T->CanControlViewer(Bar.get()));
  EXPECT_FALSE(T->CanControlViewer(Edit.get()));
}

// ---------------------------------------------------------------------------------------------
class Bound : public ::testing::Test {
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

// Everything here is read without a window, as the last check confirms: the links and the first
// display do not wait for the form to be shown.
TEST_F(Bound, TheResourceBindsEveryViewerToItsValue) {
  // The settings replace what the resource stored in the controls.
  EXPECT_EQ(Form->tbNumber->Position(), 20);
  EXPECT_EQ(Form->tbNumber->Min(), 1);
  EXPECT_EQ(Form->tbNumber->Max(), 120);
  // The caption is the text for the range that 20 falls in. 21 already belongs to the next one,
  // "Crowd", which a later test relies on.
  EXPECT_EQ(Form->tNumber->Caption(), "Community");
  // No Controller line: the owned Controller1 is connected when loading ends.
  ASSERT_NE(Form->cbErase->Controller(), nullptr);
  EXPECT_EQ(Form->cbErase->Controller()->Name(), "Controller1");
  EXPECT_TRUE(Form->cbErase->Checked());  // Erase defaults to true
  ASSERT_EQ(Form->cbLevel->Items()->Count(), 3);
  EXPECT_EQ(Form->cbLevel->Items()->Strings(0), "Low");
  EXPECT_EQ(Form->cbLevel->ItemIndex(), 1);
  EXPECT_EQ(Form->ePasswordDelay->Text(), "15");
  ASSERT_EQ(Form->cbDelayUnits->Items()->Count(), 2);
  EXPECT_EQ(Form->cbDelayUnits->ItemIndex(), 0);
  EXPECT_EQ(Form->corCorners->GetStringFromCorners(), "----");
  EXPECT_EQ(Form->conHots->Viewer(), Form->tHots);
  // Compares the first 40 characters, so the end of the text is not pinned down.
  EXPECT_EQ(Form->tHots->Caption().substr(0, 40), "You can display the screen saver immedia");
  EXPECT_FALSE(Form->HandleAllocated());
}

TEST_F(Bound, OwnedControllersAreTheViewersOnlyChildren) {
  std::vector<TComponent*> Children;
  struct TSink {
    std::vector<TComponent*>* Out;
    void Add(TComponent* C) { Out->push_back(C); }
  } Sink{&Children};
  TGetChildProc Proc = TGetChildProc::Bind<&TSink::Add>(&Sink);
  // GetChildren calls Proc once for each child, and the sink gathers them. The owned controller
  // appears under its viewer, with the viewer as its owner.
  Form->tbNumber->GetChildren(Proc, Form);
  ASSERT_EQ(Children.size(), 1u);
  EXPECT_EQ(Children[0], Form->tbNumber->Controller());
  EXPECT_EQ(Form->tbNumber->GetChildOwner(), Form->tbNumber);
  Children.clear();
  Form->ePasswordDelay->GetChildren(Proc, Form);  // a stand-alone controller is no child
  EXPECT_TRUE(Children.empty());
}

TEST_F(Bound, SettingTheCurrentControllerAgainRefreshesNothing) {
  TKivTrackBarController* C = Form->tbNumber->Controller();
  // 33 differs from the value's 20 on purpose. A refresh by the SetController below would put 20
  // back, so a position still at 33 proves that nothing was done.
  Form->tbNumber->SetPosition(33);  // no window: stays unreported
  Form->tbNumber->SetController(C);
  EXPECT_EQ(Form->tbNumber->Position(), 33);
}

TEST_F(Bound, SettingNoControllerFreesTheOwnedOneAndLeavesTheDisplay) {
  TChangeCounter Count(Form->Number);
  Form->tbNumber->SetController(nullptr);
  EXPECT_EQ(Form->tbNumber->FindComponent("Controller1"), nullptr);
  // The bar keeps its last position and bounds, but the link is gone: the value moves to 50 and
  // the bar stays at 20.
  EXPECT_EQ(Form->tbNumber->Position(), 20);
  EXPECT_EQ(Form->tbNumber->Max(), 120);
  Form->Number->SetValue(50);
  EXPECT_EQ(Form->tbNumber->Position(), 20);
}

// Freeing a controller clears the links others hold to it, both the viewer's and the one in the
// units controller, so neither is left pointing at freed memory.
TEST_F(Bound, FreeingAStandAloneControllerBlanksItsViewer) {
  TObject::Free(Form->conDelayMagnitude);
  EXPECT_EQ(Form->ePasswordDelay->Controller(), nullptr);
  EXPECT_EQ(Form->ePasswordDelay->Text(), "");
  EXPECT_EQ(Form->conDelayUnits->MagnitudeController(), nullptr);

  // Owned controllers removed from their viewers blank them by family.
  TKivTrackBarIntegerController* Loose = Create<TKivTrackBarIntegerController>(Form);
  Loose->SetValue(Form->Number);
  Form->tbNumber->SetController(Loose);
  EXPECT_EQ(Form->tbNumber->Controller(), Loose);
  TObject::Free(Loose);
  // The bar goes back to 0..100 at position 10. Each family has its own blank state: the check box
  // further down keeps its tick, and the list loses its items and its text.
  EXPECT_EQ(Form->tbNumber->Min(), 0);
  EXPECT_EQ(Form->tbNumber->Max(), 100);
  EXPECT_EQ(Form->tbNumber->Position(), 10);

  TKivCheckBoxBooleanController* Box = Create<TKivCheckBoxBooleanController>(Form);
  Box->SetValue(Form->Erase);
  Form->cbErase->SetController(Box);
  TObject::Free(Box);
  EXPECT_TRUE(Form->cbErase->Checked());

  TKivListBoxIndexController* List = Create<TKivListBoxIndexController>(Form);
  List->SetValue(Form->Level);
  Form->cbLevel->SetController(List);
  TObject::Free(List);
  EXPECT_EQ(Form->cbLevel->Items()->Count(), 0);
  EXPECT_EQ(Form->cbLevel->Text(), "");
}

// A viewer does not take a controller that has no owner. It makes a copy that it owns, with the
// same value, and the original stays without a viewer and is still the caller's to free.
TEST_F(Bound, AControllerWithoutOwnerIsUsedThroughACopy) {
  Owned<TKivTrackBarIntegerController> Free(Create<TKivTrackBarIntegerController>(nullptr));
  Free->SetValue(Form->Number);
  Form->tbNumber->SetController(Free.get());
  TKivTrackBarController* Used = Form->tbNumber->Controller();
  ASSERT_NE(Used, nullptr);
  EXPECT_NE(Used, Free.get());
  EXPECT_EQ(Used->Owner(), Form->tbNumber);
  // The bar already had an owned controller of this name. The copy can bear it because the earlier
  // one has made way.
  EXPECT_EQ(Used->Name(), "Controller1");
  EXPECT_EQ(Used->GetValue(), Form->Number);
  EXPECT_EQ(Free->GetViewer(), nullptr);
  EXPECT_EQ(Free->GetValue(), Form->Number);
}

// The move is tried from both sides, through the controller's SetViewer and the other viewer's
// SetController. Each is ignored without an exception, and both ends of the existing link stay as
// they were.
TEST_F(Bound, AnOwnedControllerStaysWithItsViewer) {
  TKivTrackBarController* Owned1 = Form->tbNumber->Controller();
  TKivTrackBar* Other = Create<TKivTrackBar>(Form);
  Owned1->SetViewer(Other);
  EXPECT_EQ(Form->tbNumber->Controller(), Owned1);
  EXPECT_EQ(Owned1->GetViewer(), Form->tbNumber);
  EXPECT_EQ(Other->Controller(), nullptr);
  Other->SetController(Owned1);
  EXPECT_EQ(Other->Controller(), nullptr);
  EXPECT_EQ(Owned1->GetViewer(), Form->tbNumber);
}

// A viewer refused another viewer's owned controller keeps its own, linked both ways, and
// goes on showing the value; an owned one of its own is not freed by the refusal.
TEST_F(Bound, ARefusedControllerLeavesTheReceivingViewerAsItWas) {
  TKivTrackBarController* Foreign = Form->tbNumber->Controller();
  ASSERT_EQ(Foreign->Owner(), Form->tbNumber);
  for (const bool OwnedByReceiver : {false, true}) {
    SCOPED_TRACE(OwnedByReceiver ? "own controller owned" : "own controller stand-alone");
    TKivTrackBar* Receiver = Create<TKivTrackBar>(Form);
    // The owner decides the case: a controller owned by the receiver is one the receiver would
    // normally free when given another, so a refusal must be settled before that happens.
    TKivTrackBarIntegerController* Own = Create<TKivTrackBarIntegerController>(
        OwnedByReceiver ? static_cast<TComponent*>(Receiver) : Form);
    Own->SetValue(Form->Number);
    Receiver->SetController(Own);
    ASSERT_EQ(Receiver->Controller(), Own);
    const int Owned = Receiver->ComponentCount();
    Receiver->SetController(Foreign);
    // The count is compared first, so a freed controller stops the test here, before Own is used
    // through a dangling pointer.
    ASSERT_EQ(Receiver->ComponentCount(), Owned) << "its own controller was freed";
    ASSERT_EQ(Receiver->Controller(), Own);
    EXPECT_EQ(Own->GetViewer(), Receiver);
    EXPECT_EQ(Foreign->GetViewer(), Form->tbNumber);
    EXPECT_EQ(Form->tbNumber->Controller(), Foreign);
    Form->Number->SetValue(50);
    EXPECT_EQ(Receiver->Position(), 50);
    // Put back so that the 50 in the second round is a real change again, and the new receiver has
    // to follow it.
    Form->Number->SetValue(20);
  }
}

// A controller owned by the form is titled by its own name, and one owned by its viewer by its
// value, here "BoundForm->Number". Without a value the owned one has nothing to show and gives an
// empty title.
TEST_F(Bound, TitlesFollowTheOwner) {
  EXPECT_EQ(Form->conNumber->GetTitle(), "conNumber");
  EXPECT_EQ(Form->conHots->GetTitle(), "conHots");
  EXPECT_EQ(Form->tbNumber->Controller()->GetTitle(), "BoundForm->Number");
  Owned<TKivTrackBar> Bar(Create<TKivTrackBar>(nullptr));
  TKivTrackBarIntegerController* C = Create<TKivTrackBarIntegerController>(Bar.get());
  EXPECT_EQ(C->GetTitle(), "");
}

// A refused value does not clear the link: the first two controllers keep Number. The third had no
// value before, so it still has none.
TEST_F(Bound, AValueOfTheWrongClassIsIgnored) {
  TKivTrackBarController* C = Form->tbNumber->Controller();
  C->SetValue(Form->Erase);
  EXPECT_EQ(C->GetValue(), Form->Number);
  Form->conNumber->SetValue(Form->Corners);
  EXPECT_EQ(Form->conNumber->GetValue(), Form->Number);
  Form->conHots->SetValue(Form->Number);
  EXPECT_EQ(Form->conHots->GetValue(), nullptr);
}

TEST_F(Bound, InDesignModeUserEditsAreNotForwarded) {
  // The window is needed for the test to mean anything: without one the new position would not be
  // reported in design mode or out of it.
  ShowInFront(Form);
  TChangeCounter Count(Form->Number);
  // Design mode is on just around the one change. The bar goes to 70 while the value stays at 20
  // and its listeners hear nothing.
  Form->tbNumber->SetDesigning(true, false);
  Form->tbNumber->SetPosition(70);
  Form->tbNumber->SetDesigning(false, false);
  EXPECT_EQ(Form->Number->GetValue(), 20);
  EXPECT_EQ(Count.Changes, 0);
}

// The path of one edit: the Right key moves the first bar from 20 to 21, its controller writes the
// value, and the value notifies the second bar and the text viewer. Each step happens once.
TEST_F(Bound, AUserEditWritesTheValueOnceAndASecondViewerFollows) {
  TKivTrackBar* Second = Create<TKivTrackBar>(Form);
  Second->SetParent(Form);
  Second->SetBounds(8, 200, 200, 30);
  TKivTrackBarIntegerController* C = Create<TKivTrackBarIntegerController>(Form);
  C->SetValue(Form->Number);
  Second->SetController(C);
  ShowInFront(Form);
  TChangeCounter Count(Form->Number);
  int FirstReports = 0;
  struct TReport {
    int* N;
    void Hit(TObject*) { ++*N; }
  } R{&FirstReports};
  Form->tbNumber->OnPositionChange = TNotifyEvent::Bind<&TReport::Hit>(&R);
  // The key goes to the focused window, so the first bar needs the focus.
  FocusAndPump(Form->tbNumber);
  SendKey(VK_RIGHT);
  EXPECT_EQ(Form->Number->GetValue(), 21);
  EXPECT_EQ(Count.Changes, 1);
  // If the value's notification came back to the bar that caused it, a second report could be
  // counted here.
  EXPECT_EQ(FirstReports, 1);  // not refreshed by its own write
  EXPECT_EQ(Second->Position(), 21);
  EXPECT_EQ(Form->tNumber->Caption(), "Crowd");
}
