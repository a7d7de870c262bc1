// The monitor picture: where its screen-area panel lies for each size, picture and inset, its
// streamed children, what it paints with the built-in picture, a picture of its own or none;
// the embedded preview: which preview it asks for, and how it lets go of it.
//
// Built twice: test_monitor carries the "KIVMONITOR" bitmap, test_monitor_bare does not; the
// cases that need the one or the other skip themselves in the other executable.
#include "ka_fixtures/ka_support.h"

#include "kivform.h"
#include "kivmonitor.h"
#include "kivpreview.h"

#include "stdctrls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class TMonForm : public TForm {
  KIV_CLASS(TMonForm)
public:
  explicit TMonForm(TComponent* AOwner) : TForm(AOwner) {}
  TKivMonitor* Monitor = nullptr;
  TButton* Button1 = nullptr;
  TLabel* Label1 = nullptr;
  TEdit* Edit1 = nullptr;
};

int gSaversFreed = 0;
// While set: whether that preview's window was already being destroyed when a saver form went.
TKivPreview* gWatchedPreview = nullptr;
bool gPreviewWindowGoingAtFree = false;

class TMonSaverForm : public TKivForm {
  KIV_CLASS(TMonSaverForm)
public:
  explicit TMonSaverForm(TComponent* AOwner) : TKivForm(AOwner) {}
  ~TMonSaverForm() override {
    ++gSaversFreed;
    if (gWatchedPreview)
      gPreviewWindowGoingAtFree =
          !gWatchedPreview->HandleAllocated() ||
          gWatchedPreview->ControlState().Contains(csDestroyingHandle);
  }
};

}  // namespace

KIV_BEGIN_CLASS(TMonForm, TForm)
  KIV_FIELD(Monitor)
  KIV_FIELD(Button1)
  KIV_FIELD(Label1)
  KIV_FIELD(Edit1)
KIV_END_CLASS
KIV_BEGIN_CLASS(TMonSaverForm, TKivForm)
KIV_END_CLASS

namespace {

bool HasMonitorBitmap() {
  return FindResourceA(GetModuleHandleA(nullptr), "KIVMONITOR",
                       reinterpret_cast<LPCSTR>(RT_BITMAP)) != nullptr;
}

TRect PanelBounds(TKivMonitor* M) { return M->Panel()->BoundsRect(); }

// A bitmap W by H whose left half is filled with Image and right half with Mask, split at
// column Split of each half: left of it the second colours apply.
TBitmap* MakeHalves(int W, int H, int Split, COLORREF ImageLeft, COLORREF ImageRight,
                    COLORREF MaskLeft, COLORREF MaskRight) {
  TBitmap* B = new TBitmap();
  B->SetSize(W, H);
  HDC DC = B->Canvas()->Handle();
  auto Fill = [DC](int L, int R, int Height, COLORREF C) {
    HBRUSH Br = CreateSolidBrush(C);
    RECT Rc{L, 0, R, Height};
    FillRect(DC, &Rc, Br);
    DeleteObject(Br);
  };
  Fill(0, Split, H, ImageLeft);
  Fill(Split, W / 2, H, ImageRight);
  Fill(W / 2, W / 2 + Split, H, MaskLeft);
  Fill(W / 2 + Split, W, H, MaskRight);
  return B;
}

// ---------------------------------------------------------------------------------------------
// Geometry, without windows.

struct TInsideCase {
  const char* What;
  int PicW, PicH;  // 0: no picture of its own
  int W, H;
  int Insets[4];   // left, top, right, bottom
  TRect Panel;     // left, top, right, bottom
};

TEST(MonitorGeometry, PanelFollowsSizePictureAndInsets) {
  const TInsideCase Cases[] = {
      {"default", 0, 0, 184, 170, {16, 17, 15, 40}, TRect(16, 17, 169, 130)},
      {"doubled", 0, 0, 368, 340, {16, 17, 15, 40}, TRect(32, 34, 338, 260)},
      {"200x100 picture", 200, 100, 184, 170, {16, 17, 15, 40}, TRect(29, 28, 157, 102)},
      {"picture one pixel wide", 1, 50, 184, 100, {16, 10, 15, 10}, TRect(16, 20, 169, 80)},
      {"other insets", 0, 0, 184, 170, {0, 0, 0, 0}, TRect(0, 0, 184, 170)},
      {"odd size rounds down", 0, 0, 100, 99, {16, 17, 15, 40}, TRect(8, 9, 92, 76)},
  };
  for (const TInsideCase& C : Cases) {
    TKivMonitor* M = Create<TKivMonitor>(Application);
    if (C.PicW) {
      TBitmap* B = MakeHalves(C.PicW, C.PicH, 0, 0, 0, 0, 0);
      M->Picture()->SetBitmap(B);
      B->Free();
    }
    M->SetInsideLeft(C.Insets[0]);
    M->SetInsideTop(C.Insets[1]);
    M->SetInsideRight(C.Insets[2]);
    M->SetInsideBottom(C.Insets[3]);
    M->SetBounds(5, 6, C.W, C.H);
    EXPECT_EQ(PanelBounds(M), C.Panel) << C.What;
    EXPECT_EQ(M->Left(), 5) << C.What;
    M->Free();
  }
}

TEST(MonitorGeometry, ConstructedStateAndRestore) {
  TKivMonitor* M = Create<TKivMonitor>(Application);
  EXPECT_EQ(M->BoundsRect(), TRect(0, 0, 184, 170));
  EXPECT_EQ(PanelBounds(M), TRect(16, 17, 169, 130));
  EXPECT_EQ(M->Panel()->Owner(), M);
  EXPECT_EQ(M->Panel()->Parent(), M);
  EXPECT_EQ(M->Panel()->BevelInner(), bvNone);
  EXPECT_EQ(M->Panel()->BevelOuter(), bvNone);
  EXPECT_TRUE(M->Panel()->Visible());
  EXPECT_TRUE(M->ControlStyle().Contains(csAcceptsControls));
  M->SetInsideColor(clRed);
  EXPECT_EQ(M->Panel()->Color(), clRed);
  EXPECT_EQ(M->InsideColor(), clRed);

  // An inset set to its current value leaves a moved panel where it is.
  M->Panel()->SetBounds(1, 2, 3, 4);
  M->SetInsideLeft(16);
  EXPECT_EQ(PanelBounds(M), TRect(1, 2, 4, 6));

  // RestoreSize takes the picture's size; RestoreMonitor also the default insets.
  M->SetBounds(10, 20, 50, 50);
  TBitmap* B = MakeHalves(200, 100, 0, 0, 0, 0, 0);
  TPicture* P = new TPicture();
  P->SetBitmap(B);
  M->SetPicture(P);
  EXPECT_NE(M->Picture(), P);  // a copy of its own
  M->RestoreSize();
  EXPECT_EQ(M->BoundsRect(), TRect(10, 20, 110, 120));
  M->SetInsideLeft(0);
  M->SetPicture(nullptr);
  M->RestoreMonitor(P);
  EXPECT_EQ(M->BoundsRect(), TRect(10, 20, 110, 120));
  EXPECT_EQ(M->InsideLeft(), 16);
  EXPECT_EQ(M->InsideBottom(), 40);
  EXPECT_EQ(PanelBounds(M), TRect(16, 17, 85, 60));
  // Without a picture the size is the built-in picture's.
  M->SetPicture(nullptr);
  M->RestoreSize();
  EXPECT_EQ(M->BoundsRect(), TRect(10, 20, 194, 190));
  P->Free();
  B->Free();
  M->Free();
}

TEST(MonitorGeometry, PaletteIsThePictures) {
  TKivMonitor* M = Create<TKivMonitor>(Application);
  EXPECT_EQ(M->GetPalette(), nullptr);
  TBitmap* B = MakeHalves(20, 10, 0, 0, 0, 0, 0);
  LOGPALETTE Lp{0x300, 1, {{10, 20, 30, 0}}};
  B->SetPalette(CreatePalette(&Lp));
  M->Picture()->SetBitmap(B);
  B->Free();
  HPALETTE Pal = M->GetPalette();
  ASSERT_NE(Pal, nullptr);
  PALETTEENTRY E{};
  GetPaletteEntries(Pal, 0, 1, &E);
  EXPECT_EQ(E.peRed, 10);
  M->Free();
}

// ---------------------------------------------------------------------------------------------
// Streaming.

struct TChildList {
  std::vector<TComponent*> Items;
  void Add(TComponent* C) { Items.push_back(C); }
};

TEST(MonitorStreaming, ChildrenLandOnThePanelAndAreListedAsTheMonitors) {
  RegisterClass(TButton::StaticClass());
  RegisterClass(TLabel::StaticClass());
  RegisterClass(TEdit::StaticClass());
  TMonForm* F = Create<TMonForm>(Application);
  ASSERT_NE(F->Monitor, nullptr);
  ASSERT_NE(F->Button1, nullptr);
  ASSERT_NE(F->Label1, nullptr);
  ASSERT_NE(F->Edit1, nullptr);
  TKivMonitor* M = F->Monitor;
  TPanel* P = M->Panel();
  ASSERT_EQ(M->ControlCount(), 1);
  EXPECT_EQ(M->Controls(0), P);
  for (TControl* C : {static_cast<TControl*>(F->Button1), static_cast<TControl*>(F->Label1),
                      static_cast<TControl*>(F->Edit1)}) {
    EXPECT_EQ(C->Parent(), P) << C->Name();
    EXPECT_EQ(C->Owner(), F) << C->Name();  // fields of the form
  }
  EXPECT_EQ(F->Button1->BoundsRect(), TRect(4, 4, 64, 24));
  EXPECT_EQ(M->InsideColor(), clRed);
  EXPECT_EQ(PanelBounds(M), TRect(16, 17, 169, 130));

  // In the panel's order (windowless controls first), never the panel itself.
  TChildList L;
  M->GetChildren(TGetChildProc::Bind<&TChildList::Add>(&L), F);
  const std::vector<TComponent*> Want{F->Label1, F->Button1, F->Edit1};
  EXPECT_EQ(L.Items, Want);
  EXPECT_EQ(M->GetChildOwner(), F);

  // Inserting a control puts it on the screen area too.
  TButton* B = Create<TButton>(F);
  M->InsertControl(B);
  EXPECT_EQ(B->Parent(), P);
  F->Free();
}

TEST(MonitorStreaming, ChildOwnerIsTheMonitorOutsideAForm) {
  TComponent* Module = Create<TComponent>(Application);
  TKivMonitor* M = Create<TKivMonitor>(Module);
  EXPECT_EQ(M->GetChildOwner(), M);
  Module->Free();
}

// ---------------------------------------------------------------------------------------------
// Painting, read back from the screen.

COLORREF PixelOf(HWND Wnd, int X, int Y) {
  HDC DC = GetDC(Wnd);
  COLORREF C = GetPixel(DC, X, Y);
  ReleaseDC(Wnd, DC);
  return C;
}

struct TPaintHost {
  TForm* Form;
  TKivMonitor* Monitor;
  explicit TPaintHost(int W = 184, int H = 170) {
    Form = CreateNew<TForm>(Application);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(40, 40, W + 20, H + 20);
    Form->SetColor(clTeal);
    Monitor = Create<TKivMonitor>(Form);
    Monitor->SetParent(Form);
    Monitor->SetBounds(0, 0, W, H);
    Monitor->SetInsideColor(clRed);
  }
  void ShowAndPaint() {
    Form->Show();
    UpdateWindow(Form->Handle());
    KaPump(200);
  }
  COLORREF At(int X, int Y) { return PixelOf(Monitor->Handle(), X, Y); }
  ~TPaintHost() { Form->Free(); }
};

constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kSilver = RGB(192, 192, 192);
constexpr COLORREF kRed = RGB(255, 0, 0);

TEST(MonitorPaint, BuiltInPictureWithTransparentSurroundings) {
  if (!HasMonitorBitmap()) GTEST_SKIP() << "no KIVMONITOR in this executable";
  struct TPoint3 {
    int X, Y;
    COLORREF Want;
  };
  const struct {
    int W, H;
    std::vector<TPoint3> Points;
  } Cases[] = {
      {184, 170, {{0, 0, kTeal}, {183, 169, kTeal}, {20, 150, kTeal}, {8, 70, kSilver},
                  {90, 158, kSilver}, {80, 70, kRed}}},
      {368, 340, {{0, 0, kTeal}, {40, 300, kTeal}, {16, 140, kSilver}, {180, 316, kSilver},
                  {160, 140, kRed}}},
  };
  for (const auto& C : Cases) {
    TPaintHost H(C.W, C.H);
    H.ShowAndPaint();
    EXPECT_NE(GetWindowLongA(H.Monitor->Handle(), GWL_STYLE) & WS_CLIPCHILDREN, 0);
    for (const TPoint3& P : C.Points)
      EXPECT_EQ(H.At(P.X, P.Y), P.Want) << C.W << " at " << P.X << "," << P.Y;
  }
}

TEST(MonitorPaint, GreyRectangleWithoutAnyPicture) {
  if (HasMonitorBitmap()) GTEST_SKIP() << "this executable carries KIVMONITOR";
  TPaintHost H;
  H.ShowAndPaint();
  EXPECT_EQ(H.At(0, 0), RGB(0, 0, 0));
  EXPECT_EQ(H.At(183, 169), RGB(0, 0, 0));
  EXPECT_EQ(H.At(5, 5), RGB(64, 64, 64));
  EXPECT_EQ(H.At(100, 160), RGB(64, 64, 64));
  EXPECT_EQ(H.At(80, 70), kRed);
}

TEST(MonitorPaint, OwnPictureReplacesTheBuiltInOne) {
  TPaintHost H;
  // 20 by 10: image black then lime, mask white (transparent) then black, split at x 5.
  TBitmap* B = MakeHalves(20, 10, 5, RGB(0, 0, 0), RGB(0, 255, 0), RGB(255, 255, 255),
                          RGB(0, 0, 0));
  H.Monitor->Picture()->SetBitmap(B);
  B->Free();
  // Against a 10-pixel picture: the panel only over the right-most columns.
  H.Monitor->SetInsideLeft(9);
  H.Monitor->SetInsideTop(0);
  H.Monitor->SetInsideRight(0);
  H.Monitor->SetInsideBottom(0);
  H.ShowAndPaint();
  EXPECT_EQ(PanelBounds(H.Monitor), TRect(165, 0, 184, 170));
  EXPECT_EQ(H.At(10, 10), kTeal);
  EXPECT_EQ(H.At(80, 10), kTeal);
  EXPECT_EQ(H.At(100, 160), RGB(0, 255, 0));
  EXPECT_EQ(H.At(170, 80), kRed);
}

TEST(MonitorPicture, ResourceLayout) {
  if (!HasMonitorBitmap()) GTEST_SKIP() << "no KIVMONITOR in this executable";
  HRSRC R = FindResourceA(GetModuleHandleA(nullptr), "KIVMONITOR",
                          reinterpret_cast<LPCSTR>(RT_BITMAP));
  const BYTE* Data = static_cast<const BYTE*>(LockResource(LoadResource(nullptr, R)));
  ASSERT_NE(Data, nullptr);
  BITMAPINFOHEADER I;
  memcpy(&I, Data, sizeof I);
  EXPECT_EQ(I.biWidth, 368);
  EXPECT_EQ(I.biHeight, 170);
  EXPECT_EQ(I.biBitCount, 4);
  EXPECT_EQ(I.biCompression, static_cast<DWORD>(BI_RLE4));
  const RGBQUAD* Pal = reinterpret_cast<const RGBQUAD*>(Data + I.biSize);
  const COLORREF Standard[16] = {
      RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
      RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(128, 128, 128),
      RGB(192, 192, 192), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
      RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
  for (int K = 0; K < 16; ++K)
    EXPECT_EQ(RGB(Pal[K].rgbRed, Pal[K].rgbGreen, Pal[K].rgbBlue), Standard[K]) << K;

  // Decoded: the mask is black or white, the image black wherever the mask is white, the
  // screen area opaque and the corners transparent.
  TBitmap* B = new TBitmap();
  B->LoadFromResourceName(GetModuleHandleA(nullptr), "KIVMONITOR");
  ASSERT_FALSE(B->Empty());
  HDC DC = B->Canvas()->Handle();
  int Bad = 0, Transparent = 0;
  for (int Y = 0; Y < 170; ++Y)
    for (int X = 0; X < 184; ++X) {
      const COLORREF Mask = GetPixel(DC, X + 184, Y);
      const bool InScreen = X >= 16 && X <= 168 && Y >= 17 && Y <= 129;
      if (Mask == RGB(255, 255, 255)) {
        ++Transparent;
        if (GetPixel(DC, X, Y) != RGB(0, 0, 0) || InScreen) ++Bad;
      } else if (Mask != RGB(0, 0, 0)) {
        ++Bad;
      }
    }
  EXPECT_EQ(Bad, 0);
  EXPECT_GT(Transparent, 1000);
  for (POINT P : {POINT{0, 0}, POINT{183, 0}, POINT{0, 169}, POINT{183, 169}})
    EXPECT_EQ(GetPixel(DC, P.x + 184, P.y), RGB(255, 255, 255));
  B->Free();
}

// ---------------------------------------------------------------------------------------------
// The embedded preview.

std::string ClassOf(HWND Wnd) {
  char Name[64] = "";
  if (Wnd) GetClassNameA(Wnd, Name, sizeof Name);
  return Name;
}

struct TPreviewHost {
  TForm* Form;
  TKivPreview* Preview;
  explicit TPreviewHost(bool Auto) {
    Form = CreateNew<TForm>(Application);
    Form->SetBorderStyle(bsNone);
    Form->SetBounds(40, 40, 200, 160);
    Preview = Create<TKivPreview>(Form);
    Preview->SetAutoPreview(Auto);
    Preview->SetParent(Form);
  }
  void Show() {
    Form->Show();
    KaPump(100);
  }
  HWND Child() { return GetWindow(Preview->Handle(), GW_CHILD); }
  ~TPreviewHost() {
    if (Form) Form->Free();
  }
};

class PreviewTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterClass(TMonSaverForm::StaticClass());
    C = KaMakeControl();
    C->FormPreview()->SetFormClassName("TMonSaverForm");
    OldMode = gKivMode;
    gSaversFreed = 0;
    gWatchedPreview = nullptr;
  }
  void TearDown() override {
    gKivSaver = nullptr;
    gKivMode = OldMode;
    if (Saver) Saver->Free();
    FreeControl();
  }
  // The control leaves gKivControl set when it goes; a test forgets it with the control.
  void FreeControl() {
    if (C) C->Free();
    C = nullptr;
    gKivControl = nullptr;
  }
  TKaControl* C = nullptr;
  TForm* Saver = nullptr;
  TKivMode OldMode = kmNone;
};

TEST_F(PreviewTest, ConstructedState) {
  TKivPreview* P = Create<TKivPreview>(Application);
  EXPECT_EQ(P->Width(), 153);
  EXPECT_EQ(P->Height(), 113);
  EXPECT_TRUE(P->ControlStyle().Contains(csOpaque));
  EXPECT_TRUE(P->AutoPreview());
  EXPECT_FALSE(P->PreviewPresent());
  P->RemovePreview();  // no window: nothing
  EXPECT_FALSE(P->HandleAllocated());
  P->Free();
}

// Which window the preview hosts, by run mode, a running saver and AutoPreview.
TEST_F(PreviewTest, LivePreviewOrIconWindow) {
  const struct {
    TKivMode Mode;
    bool SaverRuns, Auto;
    const char* Want;
  } Cases[] = {
      {kmCRegular, false, true, "KivPreviewProxyChild"},
      {kmCRegular, true, true, "KivDefaultPreviewWindowClass"},
      {kmSFull, false, true, "KivDefaultPreviewWindowClass"},
      {kmSFull, true, false, "KivPreviewProxyChild"},
      {kmCRegular, true, false, "KivPreviewProxyChild"},
  };
  for (const auto& K : Cases) {
    const std::string What = std::to_string(K.Mode) + (K.SaverRuns ? " saver" : "") +
                             (K.Auto ? " auto" : " manual");
    gKivMode = K.Mode;
    if (K.SaverRuns) {
      Saver = CreateNew<TForm>(Application);
      gKivSaver = Saver;
    }
    TPreviewHost H(K.Auto);
    H.Show();
    if (!K.Auto) {
      EXPECT_EQ(H.Child(), nullptr) << What;
      H.Preview->SetPreviewPresent(true);
    }
    EXPECT_TRUE(H.Preview->PreviewPresent()) << What;
    HWND Child = H.Child();
    EXPECT_EQ(ClassOf(Child), K.Want) << What;
    if (ClassOf(Child) == "KivPreviewProxyChild") {
      TWinControl* Form = FindControl(GetWindow(Child, GW_CHILD));
      EXPECT_NE(dynamic_cast<TMonSaverForm*>(Form), nullptr) << What;
      RECT R;
      GetClientRect(Form->Handle(), &R);
      EXPECT_EQ(R.right, 153) << What;
      EXPECT_EQ(R.bottom, 113) << What;
    }
    H.Preview->SetPreviewPresent(false);
    EXPECT_EQ(H.Child(), nullptr) << What;
    gKivSaver = nullptr;
    FreeAndNil(Saver);
  }
  EXPECT_EQ(gSaversFreed, 3);
}

TEST_F(PreviewTest, FreeingTheControlFreesTheSaverFormFirst) {
  gKivMode = kmCRegular;
  TPreviewHost H(true);
  H.Show();
  ASSERT_EQ(ClassOf(H.Child()), "KivPreviewProxyChild");
  gWatchedPreview = H.Preview;
  gPreviewWindowGoingAtFree = true;
  H.Preview->Free();
  gWatchedPreview = nullptr;
  EXPECT_EQ(gSaversFreed, 1);
  EXPECT_FALSE(gPreviewWindowGoingAtFree);
  EXPECT_EQ(gKivSaver, nullptr);
}

TEST_F(PreviewTest, AWindowMadeAgainGetsAPreviewAgain) {
  gKivMode = kmCRegular;
  TPreviewHost H(true);
  H.Show();
  HWND First = H.Child();
  ASSERT_EQ(ClassOf(First), "KivPreviewProxyChild");
  H.Preview->RecreateWnd();
  KaPump(50);
  EXPECT_EQ(gSaversFreed, 1);  // the old preview went with the old window
  EXPECT_FALSE(IsWindow(First));
  EXPECT_EQ(ClassOf(H.Child()), "KivPreviewProxyChild");
}

// Asked for before its window exists, the preview is made once, with the window; removing it
// then leaves no preview behind, whether or not the control makes its preview by itself.
TEST_F(PreviewTest, AskedForBeforeTheWindowExistsOnePreviewIsMade) {
  gKivMode = kmCRegular;
  for (const bool Auto : {true, false}) {
    const int FreedBefore = gSaversFreed;
    TPreviewHost H(Auto);
    ASSERT_FALSE(H.Preview->HandleAllocated());
    H.Preview->SetPreviewPresent(true);
    ASSERT_TRUE(H.Preview->HandleAllocated()) << Auto;
    int Children = 0;
    for (HWND W = GetWindow(H.Preview->Handle(), GW_CHILD); W; W = GetWindow(W, GW_HWNDNEXT))
      ++Children;
    EXPECT_EQ(Children, 1) << Auto;
    EXPECT_EQ(ClassOf(H.Child()), "KivPreviewProxyChild") << Auto;
    H.Preview->SetPreviewPresent(false);
    EXPECT_EQ(H.Child(), nullptr) << Auto;
    EXPECT_EQ(gSaversFreed - FreedBefore, 1) << Auto;
    EXPECT_EQ(gKivSaver, nullptr) << Auto;
  }
}

TEST_F(PreviewTest, NothingWithoutAControlOrWithoutAChild) {
  FreeControl();
  TPreviewHost H(true);
  H.Show();
  EXPECT_TRUE(H.Preview->PreviewPresent());
  EXPECT_EQ(H.Child(), nullptr);
  H.Preview->RemovePreview();  // a window without a child: nothing
  EXPECT_TRUE(H.Preview->HandleAllocated());
}

}  // namespace
