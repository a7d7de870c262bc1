// The trace window: made hidden at the first line, brought up once by a user or error line,
// kept out of release runs, fed at the memo's caret, and shown modally once at the end.
#include "kivdebug.h"

#include "forms.h"
#include "stdctrls.h"
#include "test_modes_fresh.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>

namespace {

// The trace window lives once per process: each case runs in a fresh process of its own.
// Inside that process this gives the case number; outside it runs the cases and gives -1.
int FreshCase(int cases = 1) {
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::string name = std::string(info->test_suite_name()) + "." + info->name();
  if (KivInFreshChild(name.c_str())) {
    char buf[16] = "";
    GetEnvironmentVariableA("KIV_TRACE_CASE", buf, sizeof buf);
    return atoi(buf);
  }
  for (int c = 0; c < cases; ++c)
    EXPECT_EQ(KivRunFresh(name.c_str(), "", {{"KIV_TRACE_CASE", std::to_string(c)}}), 0u)
        << "case " << c;
  return -1;
}

// The one form the application owns in these tests: the trace window.
TForm* TraceForm() {
  TForm* found = nullptr;
  for (int i = 0; i < Application->ComponentCount(); ++i)
    if (TForm* f = dynamic_cast<TForm*>(Application->Components(i))) {
      EXPECT_EQ(found, nullptr) << "a second form";
      found = f;
    }
  return found;
}

TMemo* TraceMemo(TForm* f) {
  if (!f || f->ComponentCount() != 1) return nullptr;
  return dynamic_cast<TMemo*>(f->Components(0));
}

bool OnScreen(TForm* f) { return f->HandleAllocated() && IsWindowVisible(f->Handle()); }

int QuitMessagesQueued() {
  int n = 0;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) ++n;
  return n;
}

// Runs the application's loop until it has seen the request to terminate, at most ~2 s.
bool LoopSeesTerminate() {
  const UINT_PTR timer = SetTimer(nullptr, 0, 10, nullptr);
  for (int i = 0; i < 200 && !Application->Terminated(); ++i) Application->HandleMessage();
  KillTimer(nullptr, timer);
  return Application->Terminated();
}

TEST(TraceWindow, CreatedHiddenAtTheFirstLineAndShownOnce) {
  const int c = FreshCase(2);
  if (c < 0) return;
  const TKivTraceLevel bringsUp = c == 0 ? tlUsr : tlErr;
  KivDebugSettings(tlAll, true, "OutputDebugString", kmSFull);
  EXPECT_EQ(TraceForm(), nullptr);

  KivDebug(tlAll, "first");
  TForm* f = TraceForm();
  ASSERT_NE(f, nullptr);
  TMemo* m = TraceMemo(f);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(f->Caption(), "KivDebug");
  EXPECT_EQ(f->Position(), poDesigned);
  EXPECT_EQ(f->FormStyle(), fsStayOnTop);
  EXPECT_EQ(m->Parent(), f);
  EXPECT_EQ(m->Align(), alClient);
  EXPECT_EQ(m->ScrollBars(), ssBoth);
  EXPECT_FALSE(m->WordWrap());
  EXPECT_EQ(m->Color(), static_cast<TColor>(0xFFFF00));
  // The window itself: top right corner of the screen, topmost, the memo filling it.
  RECT r;
  GetWindowRect(f->Handle(), &r);
  EXPECT_EQ(r.left, GetSystemMetrics(SM_CXSCREEN) - 200);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, 200);
  EXPECT_EQ(r.bottom - r.top, 300);
  EXPECT_TRUE(GetWindowLongA(f->Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
  RECT fc, mr;
  GetClientRect(f->Handle(), &fc);
  GetWindowRect(m->Handle(), &mr);
  EXPECT_EQ(mr.right - mr.left, fc.right);
  EXPECT_EQ(mr.bottom - mr.top, fc.bottom);
  const LONG style = GetWindowLongA(m->Handle(), GWL_STYLE);
  EXPECT_EQ(style & (WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL),
            WS_HSCROLL | WS_VSCROLL | ES_AUTOHSCROLL);
  EXPECT_FALSE(OnScreen(f));

  KivDebug(tlMsg, "second");
  EXPECT_FALSE(OnScreen(f));
  KivDebug(bringsUp, "third");
  EXPECT_TRUE(OnScreen(f));

  // Closed by the user, the window takes later lines but does not come back.
  f->Close();
  ASSERT_FALSE(OnScreen(f));
  KivDebug(tlErr, "fourth");
  KivDebug(tlUsr, "fifth");
  EXPECT_FALSE(OnScreen(f));
  EXPECT_EQ(TraceForm(), f);
  EXPECT_EQ(m->Text(), "first\r\nsecond\r\nthird\r\nfourth\r\nfifth\r\n");
}

TEST(TraceWindow, LinesGoInAtTheCaret) {
  if (FreshCase() < 0) return;
  KivDebugSettings(tlAll, true, "OutputDebugString", kmSFull);
  KivDebug(tlMsg, "one");
  KivDebug(tlMsg, std::string(1000, 'x'));
  TMemo* m = TraceMemo(TraceForm());
  ASSERT_NE(m, nullptr);
  const std::string cut = std::string(297, 'x') + "\r\n";
  EXPECT_EQ(m->Text(), "one\r\n" + cut);
  m->SetSelStart(0);  // the user clicks at the start
  KivDebug(tlMsg, "two");
  KivDebug(tlMsg, "three");
  EXPECT_EQ(m->Text(), "two\r\nthree\r\none\r\n" + cut);
}

TEST(TraceWindow, ReleaseRunMakesNoWindowUnlessOneExisted) {
  struct Case {
    const char* name;
    std::function<void()> run;
    const char* memo;  // null: no window
  };
  const Case cases[] = {
      {"release from the start",
       [] {
         KivDebugSettings(tlAll, false, "OutputDebugString", kmSFull);
         KivDebug(tlErr, "error");
       },
       nullptr},
      {"window made before the settings",
       [] {
         KivDebug(tlErr, "early");
         KivDebugSettings(tlAll, false, "OutputDebugString", kmSFull);
         KivDebug(tlMsg, "later");
       },
       "early\r\nlater\r\n"},
      {"main preview wanting a window only later",
       [] {
         KivDebugSettings(tlAll, false, "OutputDebugString", kmSPMain);
         KivDebug(tlErr, "unwanted");
         KivDebugSettings(tlAll, true, "OutputDebugString", kmSPMain);
         KivDebug(tlErr, "still none");
       },
       nullptr},
  };
  const int c = FreshCase(sizeof cases / sizeof cases[0]);
  if (c < 0) return;
  const Case& k = cases[c];
  k.run();
  TForm* f = TraceForm();
  if (!k.memo) {
    EXPECT_EQ(f, nullptr) << k.name;
    return;
  }
  ASSERT_NE(TraceMemo(f), nullptr) << k.name;
  EXPECT_EQ(TraceMemo(f)->Text(), k.memo) << k.name;
}

// What the timer saw while the trace window was up modally.
struct ModalWitness {
  int ticks = 0;
  bool modal = false, visible = false;
  int quitsPosted = 0;
} gWitness;

void CALLBACK WhileModal(HWND, UINT, UINT_PTR id, DWORD) {
  KillTimer(nullptr, id);
  TForm* f = TraceForm();
  ++gWitness.ticks;
  gWitness.modal = f && f->Modal();
  gWitness.visible = f && OnScreen(f);
  KivDebugTerminate();  // returns at once: no second modal run, no request
  gWitness.quitsPosted = QuitMessagesQueued();
  KivDebug(tlErr, "during");
  if (f) f->Close();  // the user closes it
}

TEST(TraceWindow, TerminateShowsTheWindowModallyOnce) {
  if (FreshCase() < 0) return;
  KivDebugSettings(tlAll, true, "OutputDebugString", kmSFull);
  KivDebug(tlErr, "error");
  TForm* f = TraceForm();
  ASSERT_TRUE(f && OnScreen(f));
  QuitMessagesQueued();

  SetTimer(nullptr, 0, 20, WhileModal);
  KivDebugTerminate();
  EXPECT_EQ(gWitness.ticks, 1);
  EXPECT_TRUE(gWitness.modal);
  EXPECT_TRUE(gWitness.visible);
  EXPECT_EQ(gWitness.quitsPosted, 0);
  EXPECT_FALSE(Application->Terminated());
  EXPECT_FALSE(OnScreen(f));
  EXPECT_EQ(TraceMemo(f)->Text(), "error\r\nduring\r\n");

  EXPECT_TRUE(LoopSeesTerminate());
  KivDebugTerminate();  // after the modal end: nothing more
  EXPECT_FALSE(OnScreen(f));
  EXPECT_EQ(QuitMessagesQueued(), 0);
}

TEST(TraceWindow, TerminateWithoutAShownWindowEndsAtOnce) {
  const TKivTraceLevel lines[] = {tlErr, tlMsg};  // no window wanted / a window kept hidden
  const int c = FreshCase(2);
  if (c < 0) return;
  KivDebugSettings(tlAll, c == 1, "OutputDebugString", kmSFull);
  KivDebug(lines[c], "line");
  // A modal run here would be ended by this timer, and seen.
  const UINT_PTR timer = SetTimer(nullptr, 0, 20, WhileModal);
  KivDebugTerminate();
  KillTimer(nullptr, timer);
  EXPECT_EQ(gWitness.ticks, 0);
  EXPECT_TRUE(LoopSeesTerminate());
  KivDebugTerminate();  // each further call asks again
  EXPECT_EQ(QuitMessagesQueued(), 1);
  if (c == 1) {
    TForm* f = TraceForm();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(OnScreen(f));
  }
}

}  // namespace
