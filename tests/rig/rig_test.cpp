// Smoke test of the test rig: a test executable runs under Wine on our own display, in a prefix
// of its own, and can use windows, messages and the registry.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

const char kClassName[] = "KivRigTestWindow";
const UINT kPing = WM_APP + 1;

int g_pings = 0;
WPARAM g_lastPing = 0;

LRESULT CALLBACK RigWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == kPing) {
    ++g_pings;
    g_lastPing = wp;
    // A nonzero answer of its own lets a test tell this branch from the default procedure's reply.
    return 42;
  }
  return DefWindowProcA(hwnd, msg, wp, lp);
}

// Registers the class and opens a new window for each test. TearDown destroys the window before
// unregistering, because a class with open windows can't be removed, and the next SetUp could not
// register the same name again.
class RigWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    WNDCLASSA wc = {};
    wc.lpfnWndProc = RigWndProc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = kClassName;
    ASSERT_NE(RegisterClassA(&wc), 0) << GetLastError();
    hwnd_ = CreateWindowExA(0, kClassName, "rig", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 20, 200,
                            100, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(hwnd_, nullptr) << GetLastError();
    g_pings = 0;
  }
  void TearDown() override {
    if (hwnd_) {
      EXPECT_TRUE(DestroyWindow(hwnd_));
    }
    UnregisterClassA(kClassName, GetModuleHandleA(nullptr));
  }
  HWND hwnd_ = nullptr;
};

TEST_F(RigWindow, PostedMessageIsPumpedAndSentMessageAnswers) {
  ASSERT_TRUE(PostMessageA(hwnd_, kPing, 7, 0));
  // Posting only queues the message; the window procedure runs once the loop below dispatches it.
  EXPECT_EQ(g_pings, 0);
  MSG msg;
  DWORD deadline = GetTickCount() + 5000;
  while (g_pings == 0 && GetTickCount() < deadline) {
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    // Sleeps until input arrives or 50 ms pass, so the loop neither spins nor misses its deadline
    // by much.
    if (g_pings == 0) MsgWaitForMultipleObjects(0, nullptr, FALSE, 50, QS_ALLINPUT);
  }
  EXPECT_EQ(g_pings, 1);
  EXPECT_EQ(g_lastPing, 7u);
  // Sending to a window of the same thread calls its procedure directly, so the answer arrives
  // without any pumping.
  EXPECT_EQ(SendMessageA(hwnd_, kPing, 8, 0), 42);
  EXPECT_EQ(g_lastPing, 8u);
}

TEST_F(RigWindow, WindowIsOnThePrivateDisplay) {
  RECT r;
  ASSERT_TRUE(GetWindowRect(hwnd_, &r));
  // The position must be exactly the one passed to CreateWindowExA, so anything that moved the
  // window on this display would fail the test.
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 20);
  EXPECT_TRUE(IsWindowVisible(hwnd_));
  // test.sh starts Xvfb at 1024x768x24.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
  EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
  HDC dc = GetDC(nullptr);
  EXPECT_GE(GetDeviceCaps(dc, BITSPIXEL), 24);
  ReleaseDC(nullptr, dc);
}

TEST(RigRegistry, CurrentUserStartsCleanAndRoundTrips) {
  const char* path = "Software\\KivNest\\RigTest";
  HKEY key;
  // Each test runs in a fresh prefix, so nothing is left over from another test.
  ASSERT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);

  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            nullptr),
            ERROR_SUCCESS);
  const char value[] = "Pelms";
  EXPECT_EQ(RegSetValueExA(key, "Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                           sizeof value),
            ERROR_SUCCESS);
  DWORD n = 5;
  EXPECT_EQ(RegSetValueExA(key, "Count", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&n), sizeof n),
            ERROR_SUCCESS);
  RegCloseKey(key);

  char buf[32] = {};
  DWORD type = 0, size = sizeof buf;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
  EXPECT_EQ(RegQueryValueExA(key, "Name", nullptr, &type, reinterpret_cast<BYTE*>(buf), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
  EXPECT_STREQ(buf, "Pelms");
  DWORD got = 0;
  // The query for "Name" left 6 in size, the five letters of "Pelms" and the terminator; it must
  // again state the room in got, 4 bytes.
  size = sizeof got;
  EXPECT_EQ(RegQueryValueExA(key, "Count", nullptr, &type, reinterpret_cast<BYTE*>(&got), &size),
            ERROR_SUCCESS);
  EXPECT_EQ(got, 5u);
  RegCloseKey(key);

  // Deleting the key takes its two values along; the open that follows must therefore fail.
  EXPECT_EQ(RegDeleteKeyA(HKEY_CURRENT_USER, path), ERROR_SUCCESS);
  EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key), ERROR_SUCCESS);
}

TEST(RigVersion, ReportsTheNtFamilyByDefault) {
  // The top bit of GetVersion is clear on the NT family and set on Windows 95, 98 and Me.
  EXPECT_EQ(GetVersion() & 0x80000000u, 0u);
  OSVERSIONINFOA vi = {};
  // GetVersionExA fails unless the structure states its own size first.
  vi.dwOSVersionInfoSize = sizeof vi;
  ASSERT_TRUE(GetVersionExA(&vi));
  EXPECT_EQ(vi.dwPlatformId, static_cast<DWORD>(VER_PLATFORM_WIN32_NT));
}

TEST(RigEnvironment, WrapperPassesThePrefixAndScratchDirectory) {
  const char* prefix = std::getenv("KIV_TEST_PREFIX");
  ASSERT_NE(prefix, nullptr);
  // The prefix is expected as a Unix path, while the scratch directory below must be a path that
  // Win32 calls can resolve.
  EXPECT_EQ(prefix[0], '/');
  const char* tmp = std::getenv("KIV_TEST_TMP");
  ASSERT_NE(tmp, nullptr);
  DWORD attr = GetFileAttributesA(tmp);
  ASSERT_NE(attr, INVALID_FILE_ATTRIBUTES) << tmp;
  EXPECT_TRUE(attr & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace
