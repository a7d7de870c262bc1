// The form base: the suggestion record over the resource's values (centred and clamped), the
// style masks at window creation, the missing control, and the trace depth.
#include "ka_fixtures/ka_support.h"

#include "kivbase.h"

#include <gtest/gtest.h>

namespace {

// Counts destructor runs over the whole test program and is not reset, so a test compares it with
// a value taken beforehand.
int gBaseFormsFreed = 0;

// A form that notes its own trace depth while messages are being handled. WM_USER + 1 sends
// WM_USER + 2 from inside its handler, which gives one message nested in another.
class TKaBaseForm : public TKivBase {
  KIV_CLASS(TKaBaseForm)
public:
  explicit TKaBaseForm(TComponent* AOwner) : TKivBase(AOwner) {}
  ~TKaBaseForm() override { ++gBaseFormsFreed; }
  AnsiString Seen[2];
  void Dispatch(TMessage& M) override {
    if (M.Msg == WM_USER + 1) {
      // Read before the inherited Dispatch is called, so the depth must already have been raised
      // when the message arrives here.
      Seen[0] = Depth();
      Perform(WM_USER + 2);
    } else if (M.Msg == WM_USER + 2) {
      Seen[1] = Depth();
    }
    TKivBase::Dispatch(M);
  }
};

}  // namespace

KIV_BEGIN_CLASS(TKaBaseForm, TKivBase)
KIV_END_CLASS

namespace {

// The record is live only while the form is being created. Whatever the form needs from it
// afterwards must come from its own copy, and forms created later do not pick it up.
TKaBaseForm* CreateWithRecord(TKaControl* C, const TKivFormCreateSuggestions& R) {
  C->Record() = R;
  C->SetLive(true);
  TKaBaseForm* F = nullptr;
  Application->CreateForm(TKaBaseForm::StaticClass(), F);
  C->SetLive(false);
  return F;
}

struct PlaceCase {
  const char* Name;
  TKivSuggestions Fields;
  TKivMode Mode;
  int Left, Top, Width, Height;
  // Expected; INT_MIN stands for "the limit minus the size" along that axis.
  int ELeft, ETop, EWidth, EHeight;
};
// Printed as its name: the test list shows the case so, and CTest names the test after it.
void PrintTo(const PlaceCase& P, std::ostream* Os) { *Os << P.Name; }

// The limit depends on the screen the test runs on, so the table cannot hold it as a number.
constexpr int kLimit = INT_MIN;

class BasePlacement : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(BasePlacement, RecordOverResource) {
  const PlaceCase& P = GetParam();
  TKaControl* C = KaMakeControl();
  TKivFormCreateSuggestions R;
  R.ValidFields = P.Fields;
  R.Mode = P.Mode;
  R.Left = P.Left;
  R.Top = P.Top;
  R.Width = P.Width;
  R.Height = P.Height;
  TKaBaseForm* F = CreateWithRecord(C, R);
  ASSERT_NE(F, nullptr);
  const int W = P.EWidth, H = P.EHeight;
  const int MaxR = GetSystemMetrics(SM_CXFULLSCREEN) - 16, MaxB = GetSystemMetrics(SM_CYFULLSCREEN) - 16;
  EXPECT_EQ(F->Width(), W);
  EXPECT_EQ(F->Height(), H);
  // With a limit of 1008, a form 300 wide ends at 708 and one 5000 wide at -3992. The second shows
  // that the upper limit wins over raising negative positions to 0.
  EXPECT_EQ(F->Left(), P.ELeft == kLimit ? MaxR - W : P.ELeft);
  EXPECT_EQ(F->Top(), P.ETop == kLimit ? MaxB - H : P.ETop);
  // A mode in the record counts only with its flag; NoFlagsKeepResource fills in kmCRegular and
  // still expects kmNone.
  EXPECT_EQ(F->Mode(), P.Fields.Contains(fcMode) ? P.Mode : kmNone);
  EXPECT_EQ(F->BorderStyle(), bsDialog);  // no fcBorderStyle: the resource's
  F->Free();
  C->Free();
}

// Centring subtracts half the size, rounded down. CentredOnPoint uses the resource's 300 by 200:
// 351 - 150 = 201 and 301 - 100 = 201. CentredOddHalf uses the record's 301 by 201: 200 - 150 = 50
// and 200 - 100 = 100. Fields without their flag hold values that would show up if they were
// wrongly used, such as the 999s in the first case.
INSTANTIATE_TEST_SUITE_P(
    Cases, BasePlacement,
    ::testing::Values(
        PlaceCase{"NoFlagsKeepResource", {}, kmCRegular, 999, 999, 50, 50, 10, 20, 300, 200},
        PlaceCase{"SizeOnly", {fcSize}, kmNone, 0, 0, 400, 250, 10, 20, 400, 250},
        PlaceCase{"CentredOnPoint", {fcLeftTop, fcCentred}, kmNone, 351, 301, 0, 0, 201, 201,
                  300, 200},
        PlaceCase{"CentredOddHalf", {fcLeftTop, fcCentred, fcSize}, kmNone, 200, 200, 301, 201,
                  50, 100, 301, 201},
        PlaceCase{"NegativeRaised", {fcLeftTop}, kmNone, -5, -7, 0, 0, 0, 0, 300, 200},
        PlaceCase{"ClampedIntoWorkArea", {fcLeftTop}, kmCRegular, 2000, 2000, 0, 0, kLimit,
                  kLimit, 300, 200},
        PlaceCase{"LargerThanLimitGoesNegative", {fcLeftTop, fcSize}, kmNone, 0, 0, 5000, 4000,
                  kLimit, kLimit, 5000, 4000},
        PlaceCase{"FullScreenNotClamped", {fcLeftTop, fcMode}, kmSFull, -5, 2000, 0, 0, -5,
                  2000, 300, 200}));

TEST(BaseRecord, BorderPositionParentAndMode) {
  TKaControl* C = KaMakeControl();
  HWND Host = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                              nullptr, nullptr);
  TKivFormCreateSuggestions R;
  R.ValidFields = {fcBorderStyle, fcPosition, fcMode, fcParentWindow};
  R.BorderStyle = bsNone;
  R.Position = poDefaultPosOnly;
  R.Mode = kmSPConfig;
  R.ParentWindow = Host;
  TKaBaseForm* F = CreateWithRecord(C, R);
  EXPECT_EQ(F->BorderStyle(), bsNone);
  EXPECT_EQ(F->Position(), poDefaultPosOnly);
  EXPECT_EQ(F->Mode(), kmSPConfig);
  EXPECT_EQ(F->ParentWindow(), Host);
  // Destroying a window destroys its children too, so the form goes before its host.
  F->Free();
  DestroyWindow(Host);
  C->Free();
}

// The masks reach the window: from the live record, or from the form's own copy later.
TEST(BaseRecord, StyleMasksAtWindowCreation) {
  TKaControl* C = KaMakeControl();
  TKivFormCreateSuggestions R;
  R.ValidFields = {fcStyle, fcExStyle};
  // Zero bits in an And mask clear style bits, and one bits in an Or mask set them. The all-ones
  // ExStyleAnd therefore removes nothing.
  R.StyleAnd = ~static_cast<DWORD>(WS_SYSMENU);
  R.StyleOr = WS_CLIPCHILDREN;
  R.ExStyleAnd = 0xFFFFFFFF;
  R.ExStyleOr = WS_EX_TOOLWINDOW;
  for (bool LiveAtCreation : {true, false}) {
    TKaBaseForm* F = CreateWithRecord(C, R);
    // In the second round the record is already off when Handle() is called, so the masks can only
    // come from the form.
    C->SetLive(LiveAtCreation);
    HWND W = F->Handle();
    C->SetLive(false);
    const DWORD Style = GetWindowLongA(W, GWL_STYLE), Ex = GetWindowLongA(W, GWL_EXSTYLE);
    EXPECT_EQ(Style & WS_SYSMENU, 0u) << LiveAtCreation;
    EXPECT_NE(Style & WS_CLIPCHILDREN, 0u) << LiveAtCreation;
    EXPECT_NE(Ex & WS_EX_TOOLWINDOW, 0u) << LiveAtCreation;
    F->Free();
  }
  // A live record without the flags leaves the platform's style alone.
  TKaBaseForm* F = CreateWithRecord(C, R);
  TKivFormCreateSuggestions Plain;
  // The form still holds the masks of R, which would clear WS_SYSMENU. The style survives only if
  // the window is not created before Handle() and the live record takes precedence over the form's
  // copy.
  C->Record() = Plain;
  C->SetLive(true);
  HWND W = F->Handle();
  C->SetLive(false);
  EXPECT_NE(GetWindowLongA(W, GWL_STYLE) & WS_SYSMENU, 0);
  F->Free();
  C->Free();
}

TEST(BaseRecord, MissingControlIsReported) {
  const std::string Log = KaTracePath();
  KivDebugSettings(tlErr, false, Log, kmNone);
  // Holds only if the earlier tests have freed their controls.
  ASSERT_EQ(gKivControl, nullptr);
  TKaBaseForm* F = nullptr;
  Application->CreateForm(TKaBaseForm::StaticClass(), F);
  ASSERT_NE(F, nullptr);
  EXPECT_TRUE(KaContains(KaReadFile(Log),
                         "KaBaseForm form being created--but the KivControl doesn't exist yet! "
                         "You need a KivControl on your single main form; no other form may be "
                         "auto-created."));
  MSG M;
  // Creating the form without a control also posts a request to end the application. Taking it off
  // the queue here keeps it from a later test's pump.
  EXPECT_TRUE(PeekMessageA(&M, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(F->Mode(), kmNone);
  EXPECT_EQ(F->Width(), 300);
  // All ones for And and zero for Or are the neutral masks, which leave a style unchanged.
  EXPECT_EQ(F->StyleAnd(), 0xFFFFFFFFu);
  EXPECT_EQ(F->StyleOr(), 0u);
  F->Free();
}

TEST(BaseDepth, NestedMessagesAndRelease) {
  TKaControl* C = KaMakeControl();
  TKaBaseForm* F = nullptr;
  Application->CreateForm(TKaBaseForm::StaticClass(), F);
  F->HandleNeeded();
  // The window belongs to this thread, so SendMessage returns only after both messages have been
  // handled and Seen is filled.
  SendMessageA(F->Handle(), WM_USER + 1, 0, 0);
  EXPECT_EQ(F->Seen[0], ".");
  EXPECT_EQ(F->Seen[1], "..");
  EXPECT_EQ(F->Depth(), "");
  const int Before = gBaseFormsFreed;
  // Release frees the form later, through the message queue, so the pump must run before the count
  // changes. F must not be used after this.
  F->Release();
  KaPump(500, [&] { return gBaseFormsFreed > Before; });
  EXPECT_EQ(gBaseFormsFreed, Before + 1);
  C->Free();
}

}  // namespace
