// A form's OnActivate and OnDeactivate follow the application's focused form: they fire as
// the user moves between two forms of the application by clicking, and not when another
// program's window takes the foreground or gives it back.
#include "input_test_form.h"

#include "freed_memory.h"

using namespace inputtest;

namespace {

LRESULT CALLBACK PlainWindowProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}

// A top-level window that is no form of the application: what another program's window is
// to the forms.
HWND MakeForeignWindow(int X, int Y) {
  static ATOM Class = [] {
    WNDCLASSA C = {};
    C.lpfnWndProc = &PlainWindowProc;
    C.hInstance = GetModuleHandleA(nullptr);
    C.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    C.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    C.lpszClassName = "KivForeignWindow";
    return RegisterClassA(&C);
  }();
  if (!Class) return nullptr;
  return CreateWindowExA(0, "KivForeignWindow", "Foreign", WS_OVERLAPPEDWINDOW | WS_VISIBLE, X,
                         Y, 200, 150, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
}

class FormActivation : public ::testing::Test {
protected:
  void SetUp() override {
    MoveTo(TPoint(2, 2));
    A = NewForm("A", 40);
    B = NewForm("B", 300);
    Foreign = MakeForeignWindow(560, 60);
    ASSERT_NE(Foreign, nullptr);
  }
  void TearDown() override {
    TObject::Free(A);
    TObject::Free(B);
    if (Foreign) DestroyWindow(Foreign);
    Application->ProcessMessages();
  }
  TForm* NewForm(const char* Name, int X) {
    TForm* F = CreateNew<TForm>(nullptr);
    F->SetName(Name);
    F->SetBounds(X, 60, 220, 160);
    F->OnActivate = TNotifyEvent::Bind<&FormActivation::Activated>(this);
    F->OnDeactivate = TNotifyEvent::Bind<&FormActivation::Deactivated>(this);
    return F;
  }
  void Activated(TObject* Sender) { Log += " +" + static_cast<TComponent*>(Sender)->Name(); }
  void Deactivated(TObject* Sender) { Log += " -" + static_cast<TComponent*>(Sender)->Name(); }

  // Clicks the middle of the window and waits until it is the foreground window.
  bool ClickInto(HWND Wnd) {
    RECT R;
    GetWindowRect(Wnd, &R);
    MoveTo(TPoint((R.left + R.right) / 2, (R.top + R.bottom) / 2));
    Button(MOUSEEVENTF_LEFTDOWN);
    Button(MOUSEEVENTF_LEFTUP);
    const bool Done = PumpUntil([&] { return GetForegroundWindow() == Wnd; });
    Pump(30);
    return Done;
  }

  TForm* A = nullptr;
  TForm* B = nullptr;
  HWND Foreign = nullptr;
  String Log;
};

}  // namespace

TEST_F(FormActivation, OnlyAMoveBetweenTheApplicationsFormsActivatesAndDeactivates) {
  // Steps: a, b show and click into form A or B (shown the first time), o clicks into the
  // foreign window, x frees form B.
  struct Case {
    const char* Name;
    const char* Steps;
    const char* Log;
  };
  const Case Cases[] = {
      {"the first form shown", "a", " +A"},
      {"from one form to the other", "ab", " +A -A +B"},
      {"back and forth", "aba", " +A -A +B -B +A"},
      {"to another program and back", "aoa", " +A"},
      {"to another program, then to the other form", "aob", " +A -A +B"},
      {"from another program to a form first", "oa", " +A"},
      {"freed while active, then back", "abxa", " +A -A +B +A"},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TearDown();
    A = B = nullptr;
    Foreign = nullptr;
    SetUp();
    Log.clear();
    for (const char* S = C.Steps; *S; ++S) {
      TForm* F = *S == 'a' ? A : *S == 'b' ? B : nullptr;
      if (*S == 'x') {
        TObject::Free(B);
        B = nullptr;
        Pump(30);
        continue;
      }
      if (F && !F->Visible()) F->Show();
      ASSERT_TRUE(ClickInto(F ? F->Handle() : Foreign)) << "step " << *S;
    }
    EXPECT_EQ(Log, C.Log);
  }
}
