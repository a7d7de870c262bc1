// Dragging by real input: an automatic drag from the list box, the target found under the
// pointer, the drag cursor over accepting and refusing targets, the drop, Escape.
#include "input_test_form.h"

#include "freed_memory.h"

using namespace inputtest;

namespace {

// Every test here starts with the form in front, because real input goes to whatever window lies
// under the pointer or holds the focus.
class Dragging : public InputForm {
protected:
  void SetUp() override {
    InputForm::SetUp();
    ShowInFront();
  }
  // The mouse button is state of the whole desktop and outlives the test, so it goes up first,
  // also after an ASSERT that left early. A drag still running is then cancelled while the form
  // and its controls exist, and only after that does the base class tear down.
  void TearDown() override {
    Button(MOUSEEVENTF_LEFTUP);
    CancelDrag();
    InputForm::TearDown();
  }
  // Presses the left button on the list box and moves to P, pumping after each step.
  void PressAndMoveTo(TPoint P) {
    MoveTo(CentreOf(Form->ListBox1));
    Pump(20);
    Button(MOUSEEVENTF_LEFTDOWN);
    // An ASSERT in a helper leaves only the helper: the calling test goes on and fails at its own
    // checks.
    ASSERT_TRUE(PumpUntil([&] { return Form->ListBox1->Dragging(); })) << "no drag started";
    // Stopping 3 pixels short gives the target two positions, so it hears an enter and then a
    // move. For a point at (30, 20) in the panel the first stop is (27, 17).
    MoveTo(TPoint(P.X - 3, P.Y - 3));
    Pump(20);
    MoveTo(P);
    Pump(30);
  }
};

}  // namespace

TEST_F(Dragging, ADragFromOneControlDropsOnAnotherThatAccepts) {
  // The handlers get positions in the target's client coordinates, so the 30 and 20 converted to
  // the screen here must come back unchanged in the events below.
  const TPoint P = Form->Panel1->ClientToScreen(TPoint(30, 20));
  PressAndMoveTo(P);
  EXPECT_EQ(GetCursor(), CursorHandle(crHandPoint)) << "the source's DragCursor over a taker";
  // Last gives the newest event of that name, which is the move to the final point and not the
  // enter before it.
  const TInputTestForm::TEvent* Over = Form->Last("DragOver");
  ASSERT_NE(Over, nullptr);
  EXPECT_EQ(Over->Sender, Form->Panel1);
  EXPECT_EQ(Over->Other, Form->ListBox1);
  EXPECT_EQ(Over->State, dsDragMove);
  EXPECT_EQ(Over->X, 30);
  EXPECT_EQ(Over->Y, 20);
  EXPECT_EQ(Form->Count("DragDrop"), 0);

  Button(MOUSEEVENTF_LEFTUP);
  // The end of the drag is the event to wait for: the drop has been delivered by then, so the
  // counts below can be read without more pumping.
  ASSERT_TRUE(PumpUntil([&] { return Form->Count("EndDrag") == 1; }));
  EXPECT_FALSE(Form->ListBox1->Dragging());
  EXPECT_EQ(Form->Count("StartDrag"), 1);
  EXPECT_EQ(Form->Events.front().Sender, Form->ListBox1);
  ASSERT_EQ(Form->Count("DragDrop"), 1);
  const TInputTestForm::TEvent* Drop = Form->Last("DragDrop");
  EXPECT_EQ(Drop->Sender, Form->Panel1);
  EXPECT_EQ(Drop->Other, Form->ListBox1);
  EXPECT_EQ(Drop->X, 30);
  EXPECT_EQ(Drop->Y, 20);
  // The end is reported to the source, with the target as the other object and the position still
  // in the target's coordinates.
  const TInputTestForm::TEvent* End = Form->Last("EndDrag");
  EXPECT_EQ(End->Sender, Form->ListBox1);
  EXPECT_EQ(End->Other, Form->Panel1);
  EXPECT_EQ(End->X, 30);
  EXPECT_EQ(End->Y, 20);
  // The panel heard the drag come in and go: enter, moves, and the leave that decided it.
  std::vector<TDragState> States;
  for (const TInputTestForm::TEvent& E : Form->Events)
    if (E.Name == "DragOver" && E.Sender == Form->Panel1) States.push_back(E.State);
  // Three is the least for one visit: the enter at (27, 17), the move to (30, 20) and the leave
  // when the button goes up.
  ASSERT_GE(States.size(), 3u);
  EXPECT_EQ(States.front(), dsDragEnter);
  EXPECT_EQ(States.back(), dsDragLeave);
}

TEST_F(Dragging, ARefusingTargetShowsNoDropAndTheDragEndsWithoutATarget) {
  // The group box refuses in its handler; the label accepts; a window without a handler
  // (the up-down's edit) refuses by default.
  PressAndMoveTo(Form->GroupBox1->ClientToScreen(TPoint(112, 70)));
  EXPECT_EQ(GetCursor(), CursorHandle(crNoDrop));
  EXPECT_EQ(Form->Last("DragOver")->Sender, Form->GroupBox1);
  MoveTo(CentreOf(Form->Label1));
  Pump(30);
  EXPECT_EQ(Form->Last("DragOver")->Sender, Form->Label1) << "the windowless control is found";
  EXPECT_EQ(GetCursor(), CursorHandle(crHandPoint));
  MoveTo(CentreOf(Form->Edit2));
  Pump(30);
  EXPECT_EQ(GetCursor(), CursorHandle(crNoDrop)) << "no OnDragOver: refused";
  // The drag has passed over the accepting label by now. Ending over the group box again shows
  // that an earlier acceptance is not kept for the drop.
  MoveTo(Form->GroupBox1->ClientToScreen(TPoint(112, 70)));
  Pump(30);
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return Form->Count("EndDrag") == 1; }));
  EXPECT_EQ(Form->Count("DragDrop"), 0);
  EXPECT_EQ(Form->Last("EndDrag")->Other, nullptr);
  EXPECT_FALSE(Form->ListBox1->Dragging());
}

TEST_F(Dragging, EscapeCancelsTheDragOverAnAcceptingTarget) {
  // The cursor is set before the press, so that the drag uses it from its start; the other tests
  // see the list box drag with crHandPoint.
  Form->ListBox1->SetDragCursor(crDrag);
  PressAndMoveTo(CentreOf(Form->Panel1));
  ASSERT_TRUE(Form->ListBox1->Dragging());
  EXPECT_EQ(GetCursor(), CursorHandle(crDrag)) << "the default drag cursor";
  // Without this the check above would also pass if crDrag merely gave the plain arrow.
  EXPECT_NE(CursorHandle(crDrag), LoadCursorA(nullptr, IDC_ARROW)) << "a cursor of its own";
  SendKey(VK_ESCAPE);
  ASSERT_TRUE(PumpUntil([&] { return Form->Count("EndDrag") == 1; }));
  EXPECT_FALSE(Form->ListBox1->Dragging());
  EXPECT_EQ(Form->Last("EndDrag")->Other, nullptr);
  // The button is still held after Escape. Its release must find no drag, so the counts stay at no
  // drop and the one end already heard.
  Button(MOUSEEVENTF_LEFTUP);
  Pump(50);
  EXPECT_EQ(Form->Count("DragDrop"), 0) << "the button going up after Escape drops nothing";
  EXPECT_EQ(Form->Count("EndDrag"), 1);
  EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(Dragging, AManualDragStartsOnlyFromBeginDragAndFormsCannotBeDragged) {
  // A manual control takes the press itself.
  MoveTo(CentreOf(Form->Edit1));
  Button(MOUSEEVENTF_LEFTDOWN);
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Form->Edit1->Handle(); }));
  EXPECT_EQ(Form->Count("StartDrag"), 0);
  EXPECT_THROW(Form->BeginDrag(true), EInvalidOperation);

  // BeginDrag without Immediate waits for the pointer to move the threshold.
  Button(MOUSEEVENTF_LEFTDOWN);
  Pump(30);  // the edit takes its press (and the mouse) first
  // With a threshold of 8 the control counts as dragging and OnStartDrag has fired at once, but no
  // target is asked until the pointer has moved far enough.
  Form->Edit1->BeginDrag(false, 8);
  EXPECT_TRUE(Form->Edit1->Dragging());
  EXPECT_EQ(Form->Count("StartDrag"), 1);
  const TPoint C = CentreOf(Form->Edit1);
  // 3 pixels are less than the threshold of 8, so this move must stay unheard.
  MoveTo(TPoint(C.X + 3, C.Y));
  Pump(30);
  EXPECT_EQ(Form->Count("DragOver"), 0) << "not yet past the threshold";
  MoveTo(CentreOf(Form->CheckBox1));
  Pump(30);
  ASSERT_GT(Form->Count("DragOver"), 0);
  EXPECT_EQ(Form->Last("DragOver")->Sender, Form->CheckBox1);
  EXPECT_EQ(GetCursor(), CursorHandle(crHandPoint));
  // EndDrag(true) drops from code and has sent its events when it returns, so nothing is pumped
  // before the checks. The real button is still down and goes up in TearDown.
  Form->Edit1->EndDrag(true);
  EXPECT_FALSE(Form->Edit1->Dragging());
  EXPECT_EQ(Form->Last("DragDrop")->Sender, Form->CheckBox1);
  EXPECT_EQ(Form->Last("EndDrag")->Other, Form->CheckBox1);
}

TEST_F(Dragging, FreeingTheTargetOrTheSourceDuringADragLeavesNothingDangling) {
  PressAndMoveTo(CentreOf(Form->Panel1));
  // The panel is the drag's current target at this moment. The drag has to forget it, so the end
  // reports no target.
  TObject::Free(Form->Panel1);
  Form->Panel1 = nullptr;
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return Form->Count("EndDrag") == 1; }));
  EXPECT_EQ(Form->Last("EndDrag")->Other, nullptr);

  // The first drag has left its own EndDrag in the list; cleared, the count below speaks for the
  // second drag alone.
  Form->Events.clear();
  PressAndMoveTo(CentreOf(Form->Edit1));
  // Freeing the source ends the drag, but no OnEndDrag is heard, as the control it would be sent
  // from is gone.
  TObject::Free(Form->ListBox1);
  Form->ListBox1 = nullptr;
  EXPECT_EQ(GetCapture(), nullptr) << "the drag ended with its source";
  EXPECT_EQ(Form->Count("EndDrag"), 0);
}

// A windowless control that drags automatically takes the press its parent's window gets.
TEST_F(Dragging, AnAutomaticLabelIsDraggedFromItsParentsWindow) {
  Form->Label1->SetDragMode(dmAutomatic);
  MoveTo(CentreOf(Form->Label1));
  Pump(20);
  Button(MOUSEEVENTF_LEFTDOWN);
  ASSERT_TRUE(PumpUntil([&] { return Form->Label1->Dragging(); })) << "no drag started";
  MoveTo(Form->Panel1->ClientToScreen(TPoint(10, 12)));
  Pump(30);
  EXPECT_EQ(GetCursor(), CursorHandle(crCross)) << "the label's DragCursor";
  Button(MOUSEEVENTF_LEFTUP);
  ASSERT_TRUE(PumpUntil([&] { return Form->Count("EndDrag") == 1; }));
  const TInputTestForm::TEvent* Drop = Form->Last("DragDrop");
  ASSERT_NE(Drop, nullptr);
  EXPECT_EQ(Drop->Sender, Form->Panel1);
  EXPECT_EQ(Drop->Other, Form->Label1);
  EXPECT_EQ(Form->Last("EndDrag")->Sender, Form->Label1);
  EXPECT_EQ(Form->Last("EndDrag")->Other, Form->Panel1);
}

// ---------------------------------------------------------------------------------------------
// Handlers that free the controls of the drag, or raise. Freed blocks are filled and kept
// (freed_memory.h): a control freed meanwhile is seen as freed wherever it is handed on.
namespace {

// Stands in for the form's drop handler on one control. It passes the drop on to AnyDragDrop, so
// the form's event list stays complete, and then raises or frees the control that was dropped on.
struct TDropHandler {
  TInputTestForm* Form;
  bool Raise;
  int Dropped = 0;
  void Drop(TObject* Sender, TObject* Source, int X, int Y) {
    Form->AnyDragDrop(Sender, Source, X, Y);
    // Counted before the throw and the free, so that the test can wait for the drop in both cases.
    ++Dropped;
    if (Raise) throw Exception("The drop failed");
    TObject::Free(Sender);
    // The handler is bound to Panel1 alone, so Sender is that panel and the form's field has to go
    // with it.
    Form->Panel1 = nullptr;
  }
};

// What the application's exception handling is given, and how many ends of drags had been
// heard by then.
struct TErrors {
  TInputTestForm* Form;
  std::vector<std::string> Messages;
  std::vector<int> EndsBefore;
  // A member's initializer runs before the constructor's body, so this holds the previous handler
  // when the body puts in Catch.
  TExceptionEvent Saved = Application->OnException;
  explicit TErrors(TInputTestForm* AForm) : Form(AForm) {
    Application->OnException = TExceptionEvent::Bind<&TErrors::Catch>(this);
  }
  // Runs on an early return from an ASSERT too; otherwise the application would keep a handler
  // bound to an object that is gone.
  ~TErrors() { Application->OnException = Saved; }
  void Catch(TObject*, Exception* E) {
    Messages.push_back(E->Message);
    // The count at the moment the error arrives shows the order: 1 means that OnEndDrag had run
    // before the error got here.
    EndsBefore.push_back(Form->Count("EndDrag"));
  }
};

}  // namespace

TEST_F(Dragging, ADropHandlerThatFreesItsTargetOrRaisesStillEndsTheDragWithoutATarget) {
  struct Case {
    const char* Name;
    bool Raise;  // else the handler frees its target
  };
  const Case Cases[] = {{"the target freed", false}, {"the drop raising", true}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    // The first case destroys the panel, so each case gets a new form.
    TObject::Free(Form);
    Form = Create<TInputTestForm>(nullptr);
    ShowInFront();
    TErrors Errors(Form);
    TDropHandler Handler{Form, C.Raise};
    // The handler sets Form->Panel1 to null, so the address is kept here. After the drop it serves
    // only to ask whether its block was freed.
    TControl* Target = Form->Panel1;
    Target->OnDragDrop = TDragDropEvent::Bind<&TDropHandler::Drop>(&Handler);
    PressAndMoveTo(CentreOf(Target));
    Button(MOUSEEVENTF_LEFTUP);
    ASSERT_TRUE(PumpUntil([&] { return Handler.Dropped == 1; })) << "no drop";
    // Gives a second OnEndDrag time to arrive, so that the count of exactly one means something.
    Pump(50);
    ASSERT_EQ(Form->Count("EndDrag"), 1) << "the source heard no end";
    const TInputTestForm::TEvent* End = Form->Last("EndDrag");
    EXPECT_EQ(End->Sender, Form->ListBox1);
    EXPECT_FALSE(freedmem::IsFreed(End->Other)) << "OnEndDrag was handed the freed target";
    EXPECT_EQ(End->Other, nullptr);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_FALSE(Form->ListBox1->Dragging());
    if (C.Raise) {
      EXPECT_EQ(Errors.Messages, std::vector<std::string>{"The drop failed"});
      EXPECT_EQ(Errors.EndsBefore, std::vector<int>{1}) << "the error goes on after OnEndDrag";
    } else {
      EXPECT_TRUE(freedmem::IsFreed(Target));
      EXPECT_TRUE(Errors.Messages.empty());
    }
  }
}

namespace {

// Passes the start on to the form's event list, then cancels the drag or frees its source while
// the drag is still being started.
struct TStartHandler {
  TInputTestForm* Form;
  TControl* Source;
  bool Cancel;  // else the handler frees the source
  void Start(TObject* Sender, TDragObject*& DragObject) {
    Form->AnyStartDrag(Sender, DragObject);
    if (Cancel) {
      CancelDrag();
      return;
    }
    // The form's field is cleared before the source is freed; the two tests cover the two controls
    // that the cases use.
    if (Source == Form->ListBox1) Form->ListBox1 = nullptr;
    if (Source == Form->Edit1) Form->Edit1 = nullptr;
    TObject::Free(Sender);
  }
};

}  // namespace

TEST_F(Dragging, ADragWhoseSourceIsFreedOrCancelledInOnStartDragEndsAtOnce) {
  struct Case {
    const char* Name;
    bool Automatic;  // the list box by the press, else the edit by BeginDrag
    bool Cancel;
  };
  const Case Cases[] = {
      {"the list box freed at the press", true, false},
      {"the edit freed in BeginDrag", false, false},
      {"the edit's drag cancelled in BeginDrag", false, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TObject::Free(Form);
    Form = Create<TInputTestForm>(nullptr);
    ShowInFront();
    // The cast gives both branches one type; a TListBox pointer and a TEdit pointer have no common
    // type that the conditional operator would find by itself.
    TControl* Source = C.Automatic ? static_cast<TControl*>(Form->ListBox1) : Form->Edit1;
    TStartHandler Handler{Form, Source, C.Cancel};
    Source->OnStartDrag = TStartDragEvent::Bind<&TStartHandler::Start>(&Handler);
    // The count is taken before the drag and compared for change at the end, so writes found
    // earlier do not matter.
    const int Written = freedmem::WritesAfterFree();
    MoveTo(CentreOf(Source));
    Pump(20);
    // A press travels through the message queue and has to be waited for, while BeginDrag(true)
    // fires OnStartDrag before it returns.
    if (C.Automatic) {
      Button(MOUSEEVENTF_LEFTDOWN);
      ASSERT_TRUE(PumpUntil([&] { return Form->Count("StartDrag") == 1; }));
    } else {
      Source->BeginDrag(true);
      ASSERT_EQ(Form->Count("StartDrag"), 1);
    }
    EXPECT_EQ(GetCapture(), nullptr) << "the drag kept the mouse";
    // The panel takes drops in the other tests, so a drag that had survived its start would show
    // itself here as a DragOver or a drop.
    MoveTo(CentreOf(Form->Panel1));
    Pump(30);
    Button(MOUSEEVENTF_LEFTUP);
    Pump(30);
    EXPECT_EQ(Form->Count("DragOver"), 0) << "a target heard of the drag";
    EXPECT_EQ(Form->Count("DragDrop"), 0);
    // A cancelled drag still has its source to hear the one end; a freed source hears none.
    EXPECT_EQ(Form->Count("EndDrag"), C.Cancel ? 1 : 0);
    if (C.Cancel) {
      EXPECT_FALSE(Source->Dragging());
      EXPECT_EQ(Form->Last("EndDrag")->Other, nullptr);
    } else {
      EXPECT_TRUE(freedmem::IsFreed(Source));
    }
    EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "the drag wrote into the freed source";
  }
}
