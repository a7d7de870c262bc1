// Errors inside the run flows, in process and under the quarantining allocator: a main
// preview that cannot be shown, whose host goes while its error is up, and an error box of the
// application's code (a paint) during a full-screen run.
#include "ka_fixtures/ka_support.h"
#include "freed_memory.h"
#include "kivform.h"

#include "extctrls.h"
#include "forms.h"

#include <gtest/gtest.h>

#include <new>

namespace {

int gRunFormsFreed = 0;
int gSecondFrees = 0;  // Free called again on a run form already freed
bool gShowFails = false;
int gPaintFailures = 0;
int gTimerFailures = 0;

// Left in the place of a freed run form: a second Free of the form runs into it, and counts.
// (Under the quarantining allocator a freed form reads as one on its way out, and a second
// Free would pass unseen.)
class TKaTombstone : public TObject {
public:
  void BeforeDestruction() override { ++gSecondFrees; }
  static void operator delete(void*) {}  // the place stays the run form's
};

// The saver form of the flows under test: its showing or its paint fails when a case says so.
// Its memory is kept once it is freed, with a tombstone in its place.
class TKaRunForm : public TKivForm {
  KIV_CLASS(TKaRunForm)
public:
  explicit TKaRunForm(TComponent* AOwner) : TKivForm(AOwner) {}
  ~TKaRunForm() override { ++gRunFormsFreed; }
  static void* operator new(size_t Size) { return ::operator new(Size + sizeof(TKaTombstone)); }
  static void operator delete(void* P) {
    static_assert(sizeof(TKaTombstone) <= sizeof(TKivForm), "the tombstone fits");
    new (P) TKaTombstone;
  }

  void Tick(TObject*) {
    if (gTimerFailures > 0) {
      --gTimerFailures;
      throw Exception("run form timer failed");
    }
  }

protected:
  void Constructed() override {
    TKivForm::Constructed();
    if (gTimerFailures == 0) return;
    TTimer* Timer = Create<TTimer>(this);
    Timer->SetInterval(100);
    Timer->SetOnTimer(TNotifyEvent::Bind<&TKaRunForm::Tick>(this));
  }
  void DoShow() override {
    if (gShowFails) throw Exception("run form cannot be shown");
    TKivForm::DoShow();
  }
  void Paint() override {
    if (gPaintFailures > 0) {
      --gPaintFailures;
      throw Exception("run form paint failed");
    }
    TKivForm::Paint();
  }
};

}  // namespace

KIV_BEGIN_CLASS(TKaRunForm, TKivForm)
KIV_END_CLASS

namespace {

// Takes the exceptions that reach the application and runs the case's action for each, in
// place of a message box.
struct TKaErrors {
  int Caught = 0;
  std::string Last;
  std::function<void()> During;
  TExceptionEvent Saved;
  TKaErrors() {
    Saved = Application->OnException;
    Application->OnException = TExceptionEvent::Bind<&TKaErrors::Catch>(this);
  }
  ~TKaErrors() { Application->OnException = Saved; }
  void Catch(TObject*, Exception* E) {
    ++Caught;
    Last = E ? E->Message : "";
    if (During) During();
  }
};

class FlowErrors : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterClass(TKaRunForm::StaticClass());
    C = KaMakeControl();
    Log = KaTraceToFile(C);
    Writes = freedmem::WritesAfterFree();
  }
  void TearDown() override {
    EXPECT_EQ(freedmem::WritesAfterFree(), Writes) << "a freed block was written to";
    EXPECT_EQ(gSecondFrees, 0) << "a run form was freed twice";
  }
  TKaControl* C = nullptr;
  std::string Log;
  int Writes = 0;
};

// The host of a main preview destroys its window while the error of a form that cannot be
// shown is up: the proxy frees the form then, and the flow must not free it again.
TEST_F(FlowErrors, MainPreviewNotShownWhoseHostGoesDuringTheErrorIsFreedOnce) {
  HWND Host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPED | WS_VISIBLE, 50, 50, 260, 190,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(Host);
  C->FormPreview()->SetFormClassName("TKaRunForm");
  gShowFails = true;
  TKaErrors Errors;
  Errors.During = [Host] { DestroyWindow(Host); };
  EXPECT_EQ(C->PerformPreview(Host, true), nullptr);
  EXPECT_EQ(Errors.Caught, 1);
  EXPECT_EQ(Errors.Last, "run form cannot be shown");
  EXPECT_EQ(gRunFormsFreed, 1) << KaReadFile(Log);
  EXPECT_EQ(gKivSaver, nullptr);
  KaPump(100);
  EXPECT_GE(KaQuits(), 1) << "the run ends";
}

// With the host alive, the form that cannot be shown is freed by the flow, once.
TEST_F(FlowErrors, MainPreviewNotShownWithItsHostAliveIsFreedOnce) {
  HWND Host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPED | WS_VISIBLE, 50, 50, 260, 190,
                              nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_TRUE(Host);
  C->FormPreview()->SetFormClassName("TKaRunForm");
  gShowFails = true;
  TKaErrors Errors;
  EXPECT_EQ(C->PerformPreview(Host, true), nullptr);
  EXPECT_EQ(Errors.Caught, 1);
  EXPECT_EQ(gRunFormsFreed, 1) << KaReadFile(Log);
  EXPECT_EQ(GetWindow(Host, GW_CHILD), nullptr) << "the proxy window went with the form";
  KaPump(100);
  EXPECT_GE(KaQuits(), 1) << "the run ends";
  DestroyWindow(Host);
}

BOOL CALLBACK FindBox(HWND W, LPARAM P) {
  char Class[32] = "";
  GetClassNameA(W, Class, sizeof Class);
  if (lstrcmpA(Class, "#32770") != 0 || !IsWindowVisible(W)) return TRUE;
  *reinterpret_cast<HWND*>(P) = W;
  return FALSE;
}

// The visible message box of this thread, or null.
HWND MessageBoxOfThisThread() {
  HWND Found = nullptr;
  EnumThreadWindows(GetCurrentThreadId(), FindBox, reinterpret_cast<LPARAM>(&Found));
  return Found;
}

// An error box of the application's code (a paint, a timer's handler) during a full-screen run
// stays until the user answers it, with the input rules resting under it; then the run ends.
class FullRunErrorBox : public FlowErrors, public ::testing::WithParamInterface<const char*> {};

TEST_P(FullRunErrorBox, StaysUntilOkThenTheRunEnds) {
  C->FormFullScreen()->SetFormClassName("TKaRunForm");
  (std::string(GetParam()) == "Paint" ? gPaintFailures : gTimerFailures) = 1;
  KaMoveTo(500, 400);
  struct {
    DWORD Seen = 0;        // when the box was first seen
    bool Stayed = false;   // up for 800 ms with the run under it
    bool Rested = true;    // the saver's input rules rested all along
    bool Answered = false;
  } Box;
  KaStartScript([&Box](int Step) {
    HWND W = MessageBoxOfThisThread();
    if (W && !Box.Answered) {
      if (!Box.Seen) Box.Seen = GetTickCount();
      TKivForm* F = dynamic_cast<TKivForm*>(gKivSaver);
      if (!F || !F->InDialog()) Box.Rested = false;
      if (GetTickCount() - Box.Seen >= 800) {
        Box.Stayed = Box.Rested;
        Box.Answered = true;
        SendMessageA(W, WM_COMMAND, IDOK, 0);
      }
    }
    if (Step > 200) {
      Application->Terminate();  // a run that never ends fails here rather than hang
      return false;
    }
    return true;
  });
  C->PerformFull();
  EXPECT_NE(Box.Seen, 0u) << "no error box";
  EXPECT_TRUE(Box.Stayed) << "the box did not stay with the run under it" << KaReadFile(Log);
  EXPECT_TRUE(Box.Answered);
  EXPECT_EQ(gRunFormsFreed, 1) << "the run ended with its form";
  EXPECT_EQ(gKivSaver, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Causes, FullRunErrorBox, ::testing::Values("Paint", "Timer"),
                         [](const auto& Info) { return std::string(Info.param); });

}  // namespace
