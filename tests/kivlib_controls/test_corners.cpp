// The hot-corner picker: its corners string, its cells and pixels, and its menu under real
// mouse and keyboard input, alone and bound to a string value.
#include "controls_test_support.h"

#include <string>

using namespace ctltest;

namespace {

// A text given to the picker and the four characters it must read back as.
struct StringCase {
  const char* In;
  const char* Out;
};

class CornersString : public ::testing::TestWithParam<StringCase> {};

TEST_P(CornersString, IsReadAsFourCornersOfYNOrDefault) {
  // The picker has no owner and no parent window, so reading and writing the string has to work
  // without a handle.
  Owned<TNotifyCorners> P(Create<TNotifyCorners>(nullptr));
  P->SetCornersFromString(GetParam().In);
  EXPECT_EQ(P->GetStringFromCorners(), GetParam().Out);
}

INSTANTIATE_TEST_SUITE_P(Texts, CornersString,
                         ::testing::Values(StringCase{"", "----"}, StringCase{"Y", "Y---"},
                                           StringCase{"YNYNY", "YNYN"},
                                           StringCase{"yN?x", "-N--"}),
                         [](const ::testing::TestParamInfo<StringCase>& I) {
                           // Characters that a test name can't hold become underscores, so "yN?x"
                           // is named Text_yN_x. The empty text needs a name of its own.
                           String N;
                           for (char c : String(I.param.In)) N += isalnum(c) ? c : '_';
                           return N.empty() ? String("Empty") : "Text_" + N;
                         });

TEST(Corners, AChangeOfSeveralCornersIsReportedOnce) {
  Owned<TNotifyCorners> P(Create<TNotifyCorners>(nullptr));
  int Changes = 0;
  struct TCount {
    int* N;
    void Hit(TObject*) { ++*N; }
  } K{&Changes};
  P->OnCornerChange = TNotifyEvent::Bind<&TCount::Hit>(&K);
  // The corners are at their defaults already, so writing the same state must not fire the event.
  P->SetCornersFromString("----");
  EXPECT_EQ(Changes, 0);
  // Three corners change in one call, and the event comes once for the whole string.
  P->SetCornersFromString("YNY-");
  EXPECT_EQ(Changes, 1);
  // Corners are numbered 0 to 3. Writes outside that range are ignored without an event, and reads
  // such as that of corner 7 give the default.
  P->SetCorner(4, caNow);
  P->SetCorner(-1, caNow);
  EXPECT_EQ(P->GetCorner(7), caDefault);
  EXPECT_EQ(Changes, 1);
  P->SetCorner(3, caNever);
  EXPECT_EQ(Changes, 2);
  EXPECT_EQ(P->GetStringFromCorners(), "YNYN");
  // Menu items carry their character in the Tag.
  P->SetCornersFromString("----");
  EXPECT_EQ(P->NowItem()->Tag(), 'Y');
  EXPECT_EQ(P->NeverItem()->Caption(), "Never");
  EXPECT_EQ(P->DefaultItem()->Tag(), '-');
}

TEST(Corners, CellsFollowThePicturesBitmap) {
  Owned<TNotifyCorners> P(Create<TNotifyCorners>(nullptr));
  EXPECT_EQ(P->Width(), 160);
  EXPECT_EQ(P->Height(), 120);
  // Corner 2 is the bottom right one. The cell measures 24 by 22, so it starts at 160 - 24 = 136
  // and 120 - 22 = 98.
  TRect R = P->GetCornerRect(2);
  EXPECT_EQ(R.Left, 136);
  EXPECT_EQ(R.Top, 98);
  EXPECT_EQ(R.Right, 160);
  EXPECT_EQ(R.Bottom, 120);
  struct SizeCase {
    int W, H, CellW, CellH;
  };
  // A cell is half the bitmap's width and a third of its height, rounded down: 60 by 90 gives 30
  // by 30, and 49 by 67 gives 24 by 22.
  for (SizeCase C : {SizeCase{60, 90, 30, 30}, SizeCase{49, 67, 24, 22}}) {
    TBitmap B;
    B.SetSize(C.W, C.H);
    Owned<TPicture> Pic(new TPicture());
    Pic->SetBitmap(&B);
    P->SetPicture(Pic.get());
    R = P->GetCornerRect(1);
    EXPECT_EQ(R.Width(), C.CellW);
    EXPECT_EQ(R.Height(), C.CellH);
    // Corner 1 lies against the right edge, so its left side moves with the cell width.
    EXPECT_EQ(R.Left, 160 - C.CellW);
  }
}

// ---------------------------------------------------------------------------------------------
class Picker : public ::testing::Test {
protected:
  void SetUp() override {
    // Hots is virtual and the call comes before the form is created, so a derived fixture can
    // choose the setting its form starts with.
    SetEnvironmentVariableA("KIV_STUB_HOTS", Hots());
    Form = Create<TBoundForm>(nullptr);
  }
  void TearDown() override {
    TObject::Free(Form);
    Application->ProcessMessages();
  }
  virtual const char* Hots() { return "1"; }
  COLORREF PixelAt(TWinControl* C, int X, int Y) {
    // Repaints at once, so the pixel read next shows the present state. The form must be in front,
    // as the colour is taken from the window itself.
    RedrawWindow(C->Handle(), nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    HDC DC = GetDC(C->Handle());
    COLORREF P = GetPixel(DC, X, Y);
    ReleaseDC(C->Handle(), DC);
    return P;
  }
  // Chooses the n-th entry of the popup that the next click opens, from another thread.
  void ChooseLater(int N) {
    // N travels inside the pointer parameter, so no memory is shared. Closing the handle doesn't
    // stop the thread.
    CloseHandle(CreateThread(nullptr, 0, Choose, reinterpret_cast<LPVOID>(INT_PTR(N)), 0, nullptr));
  }
  static DWORD WINAPI Choose(LPVOID Downs) {
    // Gives the click time to open the menu; keys sent earlier would go to the form.
    Sleep(400);
    // The first Down selects the first entry, so 1 chooses Now and 2 chooses Never. The Enter
    // after the loop confirms.
    for (INT_PTR i = 0; i < reinterpret_cast<INT_PTR>(Downs); ++i) {
      INPUT In[2] = {};
      In[0].type = In[1].type = INPUT_KEYBOARD;
      In[0].ki.wVk = In[1].ki.wVk = VK_DOWN;
      In[1].ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(2, In, sizeof(INPUT));
      Sleep(50);
    }
    INPUT In[2] = {};
    In[0].type = In[1].type = INPUT_KEYBOARD;
    In[0].ki.wVk = In[1].ki.wVk = VK_RETURN;
    In[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, In, sizeof(INPUT));
    return 0;
  }
  TBoundForm* Form = nullptr;
};

TEST_F(Picker, NeverFromTheMenuWritesTheValueAndASecondPickerFollows) {
  TKivCorners* Second = Create<TKivCorners>(Form);
  Second->SetParent(Form);
  Second->SetBounds(120, 150, 160, 120);
  auto* C = Create<TKivCornersStringController>(Form);
  C->SetValue(Form->Corners);
  Second->SetController(C);
  ShowInFront(Form);
  TChangeCounter Count(Form->Corners);
  int Echoes = 0;
  struct TCount {
    int* N;
    void Hit(TObject*) { ++*N; }
  } K{&Echoes};
  Form->corCorners->OnCornerChange = TNotifyEvent::Bind<&TCount::Hit>(&K);

  ChooseLater(2);  // Now, Never
  // x = 150 lies in the right-hand cell, which begins at 136, and y = 5 near the top, so this is
  // corner 1 and the second character changes.
  ClickAt(Form->corCorners->ClientToScreen(TPoint(150, 5)));
  ASSERT_TRUE(PumpUntil([&] { return Form->Corners->GetValue() == "-N--"; }, 4000));
  Pump(50);
  // The second picker shows the new value without writing it back, which would raise the count or
  // the echoes.
  EXPECT_EQ(Count.Changes, 1);
  EXPECT_EQ(Echoes, 1);
  EXPECT_EQ(Form->corCorners->ClickedCorner(), 1);
  EXPECT_EQ(Second->GetStringFromCorners(), "-N--");
  EXPECT_FALSE(Form->corCorners->NeverItem()->Checked());  // unchecked again after the menu

  // The never symbol is drawn from the built-in bitmap: its dark red disc.
  EXPECT_EQ(PixelAt(Form->corCorners, 136 + 10, 10), RGB(0x80, 0, 0));
  EXPECT_EQ(PixelAt(Form->corCorners, 5, 5), RGB(0xC0, 0xC0, 0xC0));  // a default face
}

TEST_F(Picker, AValueTextShowsAsCleanCorners) {
  Form->Corners->SetValue("N");
  EXPECT_EQ(Form->corCorners->GetStringFromCorners(), "N---");
  Form->Corners->SetValue("yYnN");
  // Lower-case letters read as default, so "yYnN" shows as "-Y-N". The value keeps its own text,
  // as the check further down confirms.
  EXPECT_EQ(Form->corCorners->GetStringFromCorners(), "-Y-N");
  auto* Empty = Create<TKivCornersStringController>(Form);
  // Without a value and a viewer the controller answers with four defaults.
  EXPECT_EQ(Empty->GetCornersString(), "----");
  Empty->SetValue(Form->Corners);
  Empty->SetCornersString("YYYY");  // no viewer: nothing is written
  EXPECT_EQ(Form->Corners->GetValue(), "yYnN");
  // Removing the controller keeps the corners.
  TObject::Free(Form->corCorners->Controller());
  EXPECT_EQ(Form->corCorners->GetStringFromCorners(), "-Y-N");
}

TEST_F(Picker, OverlappingCellsGoToTheHigherCorner) {
  // At a width of 30 the cells overlap: corner 0 covers 0 to 24 and corner 1 covers 6 to 30. The
  // click at x = 10 hits both, and corner 1 must win.
  Form->corCorners->SetBounds(300, 100, 30, 120);
  ShowInFront(Form);
  ChooseLater(1);  // Now
  ClickAt(Form->corCorners->ClientToScreen(TPoint(10, 5)));
  ASSERT_TRUE(PumpUntil([&] { return Form->Corners->GetValue() == "-Y--"; }, 4000));
  EXPECT_EQ(Form->corCorners->ClickedCorner(), 1);
}

TEST_F(Picker, ChangingTheColourRepaintsBackgroundAndSymbols) {
  ShowInFront(Form);
  Form->corCorners->SetColor(clRed);
  // The point 80, 60 is the middle of the control, outside the corner cells, so it shows the plain
  // background. The second colour proves that each change repaints.
  EXPECT_EQ(PixelAt(Form->corCorners, 80, 60), RGB(255, 0, 0));
  Form->corCorners->SetColor(clLime);
  EXPECT_EQ(PixelAt(Form->corCorners, 80, 60), RGB(0, 255, 0));
}

TEST_F(Picker, ADisabledPickerOpensNoMenu) {
  ShowInFront(Form);
  Form->corCorners->SetEnabled(false);
  // The message is handed straight to the control, with a position inside the top left cell.
  Form->corCorners->Perform(0x8000, 0, MAKELPARAM(5, 5));
  Pump(50);
  EXPECT_EQ(Form->Corners->GetValue(), "");
}

// The same fixture with the other setting, which is in force before its form is created.
class NoHots : public Picker {
  const char* Hots() override { return "0"; }
};

TEST_F(NoHots, CellsAreStippledAndNoButtonOpensTheMenu) {
  ShowInFront(Form);
  // Blue differs from the grey cell face, so the pixels of the pattern can be told apart from
  // those left alone.
  Form->corCorners->SetColor(clBlue);
  // The checkerboard includes each cell's top left pixel; its neighbour keeps the symbol.
  EXPECT_EQ(PixelAt(Form->corCorners, 0, 0), RGB(0, 0, 255));
  EXPECT_EQ(PixelAt(Form->corCorners, 2, 2), RGB(0, 0, 255));
  EXPECT_EQ(PixelAt(Form->corCorners, 3, 2), RGB(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(PixelAt(Form->corCorners, 136, 98), RGB(0, 0, 255));
  // Tries the left and then the right button; the pause gives a menu time to appear before the
  // value is checked.
  for (bool Right : {false, true}) {
    ClickAt(Form->corCorners->ClientToScreen(TPoint(5, 5)), Right);
    Pump(150);
  }
  EXPECT_EQ(Form->Corners->GetValue(), "");
  EXPECT_FALSE(Form->corCorners->AreHotServicesRunning());
}

}  // namespace
