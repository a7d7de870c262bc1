// The animation form read from its resource with the settings module, on a real window of
// this process: bindings, the erase rule, the delayed rebuild, the colours it paints, and an
// empty client area.
#include <windows.h>

#include <gtest/gtest.h>

#include <set>

#include "main.h"
#include "saver.h"

namespace {

// Pumps this thread's messages for Ms milliseconds; the end requests are dropped.
void Pump(int Ms) {
  const DWORD End = GetTickCount() + Ms;
  do {
    MSG M;
    while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) {
      if (M.message == WM_QUIT) continue;
      TranslateMessage(&M);
      DispatchMessageA(&M);
    }
    Sleep(5);
  } while (static_cast<LONG>(GetTickCount() - End) < 0);
}

class SaverForm : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    // The test program's command line names no run: the control asks for the end, which the
    // pump ignores, and the form is created by hand.
    MainForm = Create<TMainForm>(Application);
    Pump(50);
    // Loaded first, so that a test's SetValue is not undone by the lazy load.
    MainForm->Erase->GetValue();
    MainForm->Colour->GetValue();
    MainForm->Number->GetValue();
  }
  void SetUp() override {
    ASSERT_NE(MainForm, nullptr);
    Form = Create<TSaverForm>(Application);
    Form->Timer1->SetEnabled(false);  // the test ticks by hand
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 200, 150);
  }
  void TearDown() override {
    if (Form) Form->Free();
  }
  TSaverForm* Form = nullptr;
};

TEST_F(SaverForm, ResourceBindsTheTimerAndTheThreeSettings) {
  EXPECT_EQ(Form->Caption(), "SaverForm");
  EXPECT_EQ(Form->Color(), clBlack);
  ASSERT_NE(Form->Timer1, nullptr);
  EXPECT_EQ(Form->Timer1->Interval(), 1u);
  EXPECT_TRUE(Form->Timer1->OnTimer().Assigned());
  TKivValueController* c[] = {Form->KivValueController1, Form->KivValueController2,
                              Form->KivValueController3};
  TKivValue* v[] = {MainForm->Number, MainForm->Length, MainForm->Colour};
  for (int i = 0; i < 3; ++i) {
    ASSERT_NE(c[i], nullptr);
    EXPECT_EQ(c[i]->GetValue(), v[i]);
    EXPECT_TRUE(c[i]->OnChange.Assigned());
  }
}

TEST_F(SaverForm, EraseRequestsFollowTheEraseSetting) {
  HDC screen = GetDC(nullptr);
  HDC dc = CreateCompatibleDC(screen);
  HBITMAP bmp = CreateCompatibleBitmap(screen, 8, 8);
  ReleaseDC(nullptr, screen);
  HGDIOBJ old = SelectObject(dc, bmp);
  HWND wnd = Form->Handle();
  for (bool erase : {false, true}) {
    MainForm->Erase->SetValue(erase);
    RECT r{0, 0, 8, 8};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    LRESULT res = SendMessageA(wnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
    EXPECT_NE(res, 0) << erase;
    EXPECT_EQ(GetPixel(dc, 3, 3), erase ? RGB(0, 0, 0) : RGB(255, 0, 0)) << erase;
  }
  SelectObject(dc, old);
  DeleteObject(bmp);
  DeleteDC(dc);
}

TEST_F(SaverForm, FirstTickBuildsAndAChangeRebuildsAfter400ms) {
  Form->Show();
  Form->Timer1Timer(nullptr);
  EXPECT_EQ(Form->Swarm().Number(), MainForm->Number->GetValue());
  EXPECT_EQ(Form->Swarm().Width(), 200);
  EXPECT_EQ(Form->Swarm().Height(), 150);
  EXPECT_EQ(Form->RebuildAt(), 0u);

  const int before = Form->Swarm().Number();
  MainForm->Number->SetValue(before == 5 ? 6 : 5);
  const DWORD due = Form->RebuildAt();
  EXPECT_GE(due, GetTickCount() + 350);
  Form->Timer1Timer(nullptr);
  EXPECT_EQ(Form->Swarm().Number(), before) << "rebuilt before the 400 ms";
  while (GetTickCount() <= due) Sleep(10);
  Form->Timer1Timer(nullptr);
  EXPECT_EQ(Form->Swarm().Number(), MainForm->Number->GetValue());
  EXPECT_EQ(Form->RebuildAt(), 0u);
}

TEST_F(SaverForm, PaintsOnlyPaletteColoursOnItsWindow) {
  MainForm->Erase->SetValue(true);
  MainForm->Colour->SetValue(3);
  Form->Show();
  Pump(100);
  for (int t = 0; t < 40; ++t) Form->Timer1Timer(nullptr);
  std::set<COLORREF> hues;
  for (int i = 1; i < Form->Swarm().Colours(); ++i) hues.insert(Form->Swarm().ColourRef(i) & 0xFFFFFF);
  ASSERT_EQ(hues.size(), 2u);

  HDC dc = GetDC(Form->Handle());
  int painted = 0, foreign = 0;
  for (int y = 0; y < 150; ++y)
    for (int x = 0; x < 200; ++x) {
      COLORREF c = GetPixel(dc, x, y);
      if (c == 0) continue;
      ++painted;
      if (!hues.count(c)) ++foreign;
    }
  ReleaseDC(Form->Handle(), dc);
  EXPECT_GT(painted, 40);
  EXPECT_EQ(foreign, 0);
}

TEST_F(SaverForm, EmptyClientAreaTicksWithoutMoving) {
  Form->SetBounds(0, 0, 0, 150);
  Form->Show();
  for (int t = 0; t < 20; ++t) Form->Timer1Timer(nullptr);
  EXPECT_EQ(Form->Swarm().Width(), 0);
  EXPECT_EQ(Form->Swarm().Head(0), 0);
  EXPECT_EQ(Form->Swarm().Frame(), 20u);
}

}  // namespace
