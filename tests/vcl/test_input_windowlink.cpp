// The link from a window to its control: a window that outlives its control
// (its destruction asked for by another thread, which the system refuses) gets
// its messages without the freed control being reached. Freed blocks are filled
// and kept (freed_memory.h): a control still linked would be called through its
// freed block.
#include <gtest/gtest.h>

#include <functional>

#include "extctrls.h"
#include "freed_memory.h"
#include "stdctrls.h"

namespace {

// A thread that makes the control's window (on a host window of its own) and
// runs its messages until it is asked to end; it destroys what is left of the
// window then.
struct TWindowThread {
  TWinControl* Control;
  HWND Host = nullptr;
  HWND Wnd = nullptr;
  HANDLE Ready = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  HANDLE Thread = nullptr;
  DWORD ThreadId = 0;

  explicit TWindowThread(TWinControl* AControl) : Control(AControl) {
    Thread = CreateThread(nullptr, 0, &Run, this, 0, &ThreadId);
    WaitForSingleObject(Ready, 5000);
  }
  ~TWindowThread() {
    PostThreadMessageA(ThreadId, WM_QUIT, 0, 0);
    WaitForSingleObject(Thread, 5000);
    CloseHandle(Thread);
    CloseHandle(Ready);
  }
  static DWORD WINAPI Run(void* P) {
    TWindowThread* T = static_cast<TWindowThread*>(P);
    T->Host = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                              nullptr);
    T->Control->SetParentWindow(T->Host);
    T->Control->SetBounds(10, 10, 80, 24);
    T->Wnd = T->Control->Handle();
    SetEvent(T->Ready);
    MSG Msg;
    while (GetMessageA(&Msg, nullptr, 0, 0) > 0) DispatchMessageA(&Msg);
    if (IsWindow(T->Wnd)) DestroyWindow(T->Wnd);
    DestroyWindow(T->Host);
    return 0;
  }
};

struct TCase {
  const char* Name;
  std::function<TWinControl*()> Make;
};

class WindowLink : public ::testing::TestWithParam<TCase> {};

TEST_P(WindowLink, AWindowThatOutlivesItsControlReachesNothingOfIt) {
  TWinControl* Control = GetParam().Make();
  TWindowThread T(Control);
  ASSERT_TRUE(IsWindow(T.Wnd));
  EXPECT_EQ(FindControl(T.Wnd), Control);

  const int Written = freedmem::WritesAfterFree();
  TObject::Free(Control);  // its window belongs to the other thread: it stays
  ASSERT_TRUE(freedmem::IsFreed(Control));
  ASSERT_TRUE(IsWindow(T.Wnd));
  EXPECT_EQ(FindControl(T.Wnd), nullptr);

  // Messages the control would handle, and a harmless one; the answers are the
  // default ones.
  SendMessageA(T.Wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("after"));
  SendMessageA(T.Wnd, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  SendMessageA(T.Wnd, WM_SETFOCUS, 0, 0);
  RedrawWindow(T.Wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
  EXPECT_EQ(SendMessageA(T.Wnd, WM_APP + 5, 1, 2), 0);
  EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "a message wrote into the freed control";
}

INSTANTIATE_TEST_SUITE_P(
    Controls, WindowLink,
    ::testing::Values(
        TCase{"Panel", [] { return static_cast<TWinControl*>(Create<TPanel>(nullptr)); }},
        TCase{"Edit", [] { return static_cast<TWinControl*>(Create<TEdit>(nullptr)); }},
        TCase{"Button", [] { return static_cast<TWinControl*>(Create<TButton>(nullptr)); }}),
    [](const ::testing::TestParamInfo<TCase>& I) { return I.param.Name; });

// A window of a class the layer does not own is no control, whatever its extra
// bytes hold.
TEST(WindowLinkForeign, AStandardWindowIsNoControl) {
  HWND Edit =
      CreateWindowExA(0, "EDIT", "", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(Edit);
  EXPECT_EQ(FindControl(Edit), nullptr);
  DestroyWindow(Edit);
}

}  // namespace
