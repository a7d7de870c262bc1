// The preview proxy and the default preview window in process: every road that ends a hosted
// preview leaves neither form, window nor proxy, and each happens once; the default window
// ends the application only when asked to and paints the icon centred.
#include "ka_fixtures/ka_support.h"
#include "kivform.h"
#include "kivpreview.h"

#include "forms.h"
#include "graphics.h"

#include <gtest/gtest.h>

#include <map>

namespace {

// Counts the removal notices of the components it watches.
class TWatch : public TComponent {
public:
  // Owner may be null, as it is for the fixture's watcher, which is then freed by hand.
  explicit TWatch(TComponent* AOwner) : TComponent(AOwner) {}
  void Watch(TComponent* C) { C->FreeNotification(this); }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    TComponent::Notification(AComponent, Operation);
    // The pointer serves as a map key and is not dereferenced, so a count can still be read after
    // its component is deleted. A component without a notice reads as 0, because operator[] makes
    // a zero entry.
    if (Operation == opRemove) ++Removed[AComponent];
  }
  std::map<TComponent*, int> Removed;
};

class Proxy : public ::testing::Test {
protected:
  // One control for the process: a second one would be a configuration error.
  static void SetUpTestSuite() {
    // The suite of DefaultWindow inherits this function and runs it again in the same process; the
    // test for an existing control keeps that second run from making another.
    if (!gKivControl) KaMakeControl();
  }
  void SetUp() override {
    Owner = new TComponent(nullptr);
    Host = CreateWindowExA(0, "STATIC", "host", WS_OVERLAPPED | WS_VISIBLE, 50, 50, 260, 190,
                           nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(Host);
    W = new TWatch(nullptr);
  }
  void TearDown() override {
    // Several tests destroy the host themselves, so its handle is checked before it is used again.
    if (IsWindow(Host)) DestroyWindow(Host);
    TObject::Free(W);
    TObject::Free(Owner);
    MSG M;
    // The filter takes out quit messages alone. One left in the queue by a test would end the
    // message loop of the next.
    while (PeekMessageA(&M, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
    }
  }

  // A proxy in the host with a hosted saver form, both watched.
  void Make() {
    // The order matters: the proxy window must exist before it can be the form's parent. Both
    // handles are stored at the end because P and Form may no longer be dereferenced once a test
    // has ended the preview.
    P = Create<TPreviewProxy>(Owner);
    P->CreateProxyWindow(Host);
    ASSERT_TRUE(P->Window());
    Form = CreateNew<TKivForm>(Application);
    Form->SetParentWindow(P->Window());
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(0, 0, 100, 80);
    Form->Show();
    P->SetChild(Form);
    ProxyWnd = P->Window();
    FormWnd = Form->Handle();
    W->Watch(P);
    W->Watch(Form);
  }

  // P and Form are stale here and serve just as keys. A count of 0 would mean a leak and 2 a
  // second deletion, so the comparison is with exactly 1.
  void ExpectAllGone() {
    EXPECT_EQ(W->Removed[P], 1) << "the proxy is deleted once";
    EXPECT_EQ(W->Removed[Form], 1) << "the form is deleted once";
    EXPECT_FALSE(IsWindow(ProxyWnd));
    EXPECT_FALSE(IsWindow(FormWnd));
  }

  TComponent* Owner = nullptr;  // the proxies' owner (the control, in a run)
  HWND Host = nullptr;
  TWatch* W = nullptr;
  TPreviewProxy* P = nullptr;
  TKivForm* Form = nullptr;
  HWND ProxyWnd = nullptr;
  HWND FormWnd = nullptr;
};

TEST_F(Proxy, WindowIsAnInvisibleChildCoveringTheHost) {
  Make();
  char Class[64];
  GetClassNameA(ProxyWnd, Class, sizeof Class);
  EXPECT_STREQ(Class, "KivPreviewProxyChild");
  EXPECT_EQ(GetParent(ProxyWnd), Host);
  EXPECT_EQ(GetDlgCtrlID(ProxyWnd), 100);
  RECT H, R;
  GetWindowRect(Host, &H);
  GetWindowRect(ProxyWnd, &R);
  // The host has a caption and frame, so its client area is smaller than its window rectangle;
  // measuring the client area would give a different size.
  EXPECT_EQ(R.right - R.left, H.right - H.left) << "as wide as the host's window rectangle";
  EXPECT_EQ(R.bottom - R.top, H.bottom - H.top);
  EXPECT_EQ(GetParent(FormWnd), ProxyWnd);
  WNDCLASSEXA Wc{};
  Wc.cbSize = sizeof Wc;
  ASSERT_TRUE(GetClassInfoExA(GetModuleHandleA(nullptr), "KivPreviewProxyChild", &Wc));
  EXPECT_EQ(Wc.style, 0x4003u);
}

TEST_F(Proxy, HostDestroyedEndsFormAndProxy) {
  Make();
  // Destroying a window destroys its children before the call returns, so the result can be
  // checked without pumping messages.
  DestroyWindow(Host);
  ExpectAllGone();
}

TEST_F(Proxy, CloseToTheProxyWindowEndsFormAndProxy) {
  Make();
  // SendMessageA returns after the message is handled, so the preview has already ended when the
  // checks run.
  SendMessageA(ProxyWnd, WM_CLOSE, 0, 0);
  ExpectAllGone();
  EXPECT_TRUE(IsWindow(Host));
}

TEST_F(Proxy, FormFreedElsewhereTakesTheProxyAlong) {
  Make();
  Form->Free();
  ExpectAllGone();
  EXPECT_TRUE(IsWindow(Host)) << "the host keeps running";
}

TEST_F(Proxy, ProxyFreedWithItsOwnerTakesTheForm) {
  Make();
  TObject::Free(Owner);
  // TearDown frees Owner too; clearing it prevents a second deletion.
  Owner = nullptr;
  ExpectAllGone();
}

TEST_F(Proxy, HostThatIsNoWindowGivesNoProxyWindow) {
  for (HWND Bad : {static_cast<HWND>(nullptr), reinterpret_cast<HWND>(0x7FFF0)}) {
    TPreviewProxy* Q = Create<TPreviewProxy>(Owner);
    Q->CreateProxyWindow(Bad);
    EXPECT_EQ(Q->Window(), nullptr);
    W->Watch(Q);
    // Q of the second round may get the address of the first, whose count is then already 1. The
    // check therefore asks for an increase by one, not for a fixed total.
    const int Before = W->Removed[Q];  // a freed proxy's address may come back
    Q->Free();
    EXPECT_EQ(W->Removed[Q], Before + 1);
  }
}

TEST_F(Proxy, SecondProxyReusesTheClassAndBothLive) {
  Make();
  TPreviewProxy* Q = Create<TPreviewProxy>(Owner);
  // The first proxy has already registered the window class, so this call must manage with an
  // existing class and still make a window of its own.
  Q->CreateProxyWindow(Host);
  EXPECT_TRUE(Q->Window());
  EXPECT_NE(Q->Window(), ProxyWnd);
  Q->Free();
  EXPECT_TRUE(IsWindow(ProxyWnd)) << "one proxy's end leaves the other";
}

// ---------------------------------------------------------------------------------------------

class DefaultWindow : public Proxy, public ::testing::WithParamInterface<bool> {};

TEST_P(DefaultWindow, EndsTheApplicationOnlyWithItsFlag) {
  const bool Terminate = GetParam();
  HWND D = DefaultPreviewWindow(Host, Terminate);
  ASSERT_TRUE(D);
  char Class[64];
  GetClassNameA(D, Class, sizeof Class);
  EXPECT_STREQ(Class, "KivDefaultPreviewWindowClass");
  EXPECT_TRUE(IsWindowVisible(D));
  RECT H, R;
  GetWindowRect(Host, &H);
  GetWindowRect(D, &R);
  EXPECT_EQ(R.right - R.left, H.right - H.left);
  EXPECT_EQ(R.bottom - R.top, H.bottom - H.top);
  // The counter outlives a single test, so it is cleared before the step that is measured.
  KaQuits() = 0;
  DestroyWindow(Host);
  KaPump(100);
  EXPECT_EQ(KaQuits(), Terminate ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Flag, DefaultWindow, ::testing::Values(false, true));

TEST_F(Proxy, DefaultWindowCentresTheIconWithIntegerHalving) {
  // A solid red 32 x 32 icon as the application's icon.
  std::vector<BYTE> And(128, 0), Colour(32 * 32 * 4);
  // The colour bytes of a pixel run blue, green, red, so 255 in the third makes it red. The mask
  // has one bit per pixel, 32 * 32 / 8 = 128 bytes, and its zeros make the whole icon opaque.
  for (size_t I = 0; I < Colour.size(); I += 4) {
    Colour[I] = 0;
    Colour[I + 1] = 0;
    Colour[I + 2] = 255;
    Colour[I + 3] = 0;
  }
  HICON Red = CreateIcon(GetModuleHandleA(nullptr), 32, 32, 1, 32, And.data(), Colour.data());
  ASSERT_TRUE(Red);
  TIcon* Saved = new TIcon();
  // Keeps the former icon, which goes back at the end so that later tests do not run with the red
  // one.
  Saved->Assign(Application->Icon());
  TIcon* Icon = new TIcon();
  Icon->SetHandle(Red);
  Application->SetIcon(Icon);

  // A borderless host one pixel wider and higher than the icon: the icon lands at 0, 0.
  HWND Small = CreateWindowExA(0, "STATIC", "", WS_POPUP | WS_VISIBLE, 300, 300, 33, 33, nullptr,
                               nullptr, GetModuleHandleA(nullptr), nullptr);
  HWND D = DefaultPreviewWindow(Small, false);
  ASSERT_TRUE(D);
  // Paints at once; otherwise the pixels could be read before the window has drawn anything.
  UpdateWindow(D);
  HDC Dc = GetDC(D);
  // (33 - 32) / 2 is 0 in integers, so the icon covers pixels 0 to 31 both ways. Rounding up would
  // start it at 1 and leave the background at 0, 0.
  EXPECT_EQ(GetPixel(Dc, 0, 0), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(Dc, 31, 31), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(Dc, 32, 32), GetSysColor(COLOR_BACKGROUND)) << "the desktop colour";
  ReleaseDC(D, Dc);
  DestroyWindow(Small);

  Application->SetIcon(Saved);
  TObject::Free(Icon);
  TObject::Free(Saved);
}

}  // namespace
