// Owner-drawn list and combo boxes: the reflected measure and draw messages reach
// OnMeasureItem and OnDrawItem with the canvas ready; without a handler the layer draws the
// item's text; the painted pixels are read back from the screen.
#include "input_test_form.h"

#include <string>

using namespace inputtest;

namespace {

COLORREF ScreenPixel(TPoint P) {
  HDC DC = GetDC(nullptr);
  COLORREF C = GetPixel(DC, P.X, P.Y);
  ReleaseDC(nullptr, DC);
  return C;
}

RECT ItemRect(TCustomListBox* L, int I) {
  RECT R{};
  SendMessageA(L->Handle(), LB_GETITEMRECT, I, reinterpret_cast<LPARAM>(&R));
  return R;
}

}  // namespace

TEST_F(InputForm, AVariableOwnerDrawnListMeasuresAndPaintsEachItem) {
  ShowInFront();
  TListBox* L = Form->ListBox1;
  // The entries went to the new window one by one, each measured by the handler.
  EXPECT_EQ(Form->Measured, (std::vector<int>{0, 1, 2}));
  for (int I = 0; I < 3; ++I) {
    SCOPED_TRACE(I);
    EXPECT_EQ(SendMessageA(L->Handle(), LB_GETITEMHEIGHT, I, 0), 12 + 6 * I);
    const RECT R = ItemRect(L, I);
    EXPECT_EQ(R.bottom - R.top, 12 + 6 * I);
  }
  L->Items()->Add("fourth");
  EXPECT_EQ(Form->Measured.back(), 3) << "an entry added later is measured too";
  L->SetItemIndex(1);
  L->Update();
  Form->Draws.clear();
  InvalidateRect(L->Handle(), nullptr, TRUE);
  L->Update();
  Pump(50);
  ASSERT_GE(Form->Draws.size(), 3u);
  for (const TInputTestForm::TDraw& D : Form->Draws) {
    SCOPED_TRACE(D.Index);
    EXPECT_TRUE(D.HasDC) << "the canvas is bound to the item's DC";
    EXPECT_EQ(D.Control, L);
    const bool Selected = D.State.Contains(odSelected);
    EXPECT_EQ(Selected, D.Index == 1);
    EXPECT_EQ(D.Brush, Selected ? clHighlight : L->Color());
    EXPECT_EQ(D.FontColor, Selected ? clHighlightText : L->Font()->Color());
  }
  for (int I = 0; I < 3; ++I) {
    SCOPED_TRACE(I);
    const RECT R = ItemRect(L, I);
    const TPoint P = L->ClientToScreen(TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2));
    EXPECT_EQ(ScreenPixel(P), static_cast<COLORREF>(TInputTestForm::ItemColor(I)));
  }
}

TEST_F(InputForm, WithoutAHandlerTheItemsTextIsDrawnInTheHighlightWhenSelected) {
  TListBox* L = Form->ListBox1;
  L->OnDrawItem = nullptr;
  L->OnMeasureItem = nullptr;
  L->SetStyle(lbOwnerDrawFixed);
  L->SetItemHeight(24);
  L->Items()->Clear();
  L->Items()->Add("WWWWWWWW");
  L->Items()->Add("WWWWWWWW");
  L->SetItemIndex(0);
  ShowInFront();
  EXPECT_EQ(SendMessageA(L->Handle(), LB_GETITEMHEIGHT, 0, 0), 24);
  EXPECT_TRUE(GetWindowLongA(L->Handle(), GWL_STYLE) & LBS_OWNERDRAWFIXED);
  L->Update();
  Pump(50);
  for (int I = 0; I < 2; ++I) {
    SCOPED_TRACE(I);
    const RECT R = ItemRect(L, I);
    const COLORREF Back = I == 0 ? GetSysColor(COLOR_HIGHLIGHT) : ColorToRGB(L->Color());
    // The background at the right end of the row; the text somewhere near its start.
    EXPECT_EQ(ScreenPixel(L->ClientToScreen(TPoint(R.right - 3, R.top + 2))), Back);
    bool Text = false;
    for (int X = R.left + 2; X < R.left + 40 && !Text; ++X)
      for (int Y = R.top; Y < R.bottom && !Text; ++Y)
        Text = ScreenPixel(L->ClientToScreen(TPoint(X, Y))) != Back;
    EXPECT_TRUE(Text) << "the text was drawn";
  }
}

TEST_F(InputForm, AnOwnerDrawnComboTakesItsItemHeightAndDrawsItsSelection) {
  TComboBox* C = Form->ComboBox1;
  C->SetItemIndex(1);
  Form->ListBox1->OnMeasureItem = nullptr;  // the only handler left is the combo's
  ShowInFront();
  EXPECT_TRUE(GetWindowLongA(C->Handle(), GWL_STYLE) & CBS_OWNERDRAWFIXED);
  EXPECT_EQ(SendMessageA(C->Handle(), CB_GETITEMHEIGHT, 0, 0), 20);
  EXPECT_TRUE(Form->Measured.empty()) << "fixed heights are not asked for";
  Form->Draws.clear();
  InvalidateRect(C->Handle(), nullptr, TRUE);
  C->Update();
  Pump(50);
  ASSERT_FALSE(Form->Draws.empty());
  const TInputTestForm::TDraw& D = Form->Draws.back();
  EXPECT_EQ(D.Control, C);
  EXPECT_EQ(D.Index, 1);
  EXPECT_TRUE(D.State.Contains(odComboBoxEdit));
  EXPECT_TRUE(D.HasDC);
}

// ---------------------------------------------------------------------------------------------
// A draw or paint handler that raises.
namespace {

class TFailingPaint : public TCustomControl {
public:
  using TCustomControl::TCustomControl;

protected:
  void Paint() override { throw Exception("The paint failed"); }
};

// Stands in for the error box: each error shown uncovers the failing window when it closes,
// which repaints it. Counts the errors, and those shown while the window was painting.
struct TErrorBoxes {
  TWinControl* Uncovered = nullptr;
  std::vector<std::string> Messages;
  int InPaint = 0;
  int PaintDepth = 0;
  TWndMethod Inner;
  TExceptionEvent Saved = Application->OnException;
  TErrorBoxes() { Application->OnException = TExceptionEvent::Bind<&TErrorBoxes::Show>(this); }
  // The watched window outlives these boxes: it gets its own window procedure back.
  ~TErrorBoxes() {
    if (Uncovered) Uncovered->WindowProc = Inner;
    Application->OnException = Saved;
  }
  void Watch(TWinControl* W) {
    Uncovered = W;
    Inner = W->WindowProc;
    W->WindowProc = TWndMethod::Bind<&TErrorBoxes::Paint>(this);
  }
  void Paint(TMessage& Message) {
    struct TDepth {
      int& D;
      explicit TDepth(int& AD) : D(AD) { ++D; }
      ~TDepth() { --D; }
    } Depth(PaintDepth);
    (void)Depth;
    Inner(Message);
  }
  void Show(TObject*, Exception* E) {
    Messages.push_back(E->Message);
    InPaint += PaintDepth > 0;
    if (Messages.size() > 20) return;  // the boxes would go on
    InvalidateRect(Uncovered->Handle(), nullptr, TRUE);
    UpdateWindow(Uncovered->Handle());
    Pump(20);
  }
};

void ThrowingDraw(void*, TWinControl*, int, TRect, TOwnerDrawState) {
  throw Exception("The item failed");
}

}  // namespace

TEST_F(InputForm, AFailingDrawOrPaintHandlerShowsItsErrorOnceAndTheFormStaysUsable) {
  struct Case {
    const char* Name;
    bool List;  // the owner-drawn list's OnDrawItem, else a control's Paint
    const char* Message;
  };
  const Case Cases[] = {{"OnDrawItem", true, "The item failed"},
                        {"Paint", false, "The paint failed"}};
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TObject::Free(Form);
    Form = Create<TInputTestForm>(nullptr);
    TErrorBoxes Boxes;
    TWinControl* Failing = Form->ListBox1;
    if (C.List) {
      Form->ListBox1->OnDrawItem = TDrawItemEvent(nullptr, &ThrowingDraw);
    } else {
      Failing = new TFailingPaint(Form);
      Failing->SetBounds(Form->ListBox1->Left(), Form->ListBox1->Top() + 104, 60, 30);
      Failing->SetParent(Form);
    }
    Boxes.Watch(Failing);
    ShowInFront();
    Pump(300);
    EXPECT_EQ(Boxes.Messages, std::vector<std::string>{C.Message}) << "shown once";
    EXPECT_EQ(Boxes.InPaint, 0) << "shown from inside the paint";
    // Still usable: the list takes a click (that selects, not drags), and the form closes.
    Form->ListBox1->SetDragMode(dmManual);
    MoveTo(Form->ListBox1->ClientToScreen(TPoint(20, 3)));
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(PumpUntil([&] { return Form->ListBox1->ItemIndex() == 0; }));
    const HWND Wnd = Form->Handle();
    PostMessageA(Wnd, WM_CLOSE, 0, 0);
    EXPECT_TRUE(PumpUntil([&] { return !IsWindowVisible(Wnd); })) << "the form did not close";
    EXPECT_EQ(Boxes.Messages.size(), 1u);
  }
}
