// Forms, data modules, the application object and the screen.
#include "stream.h"
#include "test_forms_util.h"

namespace {

// Runs forms, data modules, Application and Screen against real windows and a real message queue.
// Many tests install a Hook on a form and post WM_TEST (or a system message) to it before entering
// a loop, so that the test's code runs from inside ShowModal or HandleMessage. Helper forms log
// events or count calls, and the test compares the log once the loop or the destruction is over.
// Application and Screen are shared by the whole process, so order matters: the first test needs a
// process without a main form, and the last one terminates the application.
const UINT WM_TEST = WM_APP + 9;

class TFixtureBox : public TWinControl {
  KIV_CLASS(TFixtureBox)
public:
  explicit TFixtureBox(TComponent* AOwner) : TWinControl(AOwner) {
    FControlStyle.Include(csAcceptsControls);
  }
};

// The form of ui_fixtures/fixtureform.dfm; Constructed records what the resource had set.
class TFixtureForm : public TForm {
  KIV_CLASS(TFixtureForm)
public:
  explicit TFixtureForm(TComponent* AOwner) : TForm(AOwner) {}
  TFixtureForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}
  TFixtureBox* Box1 = nullptr;
  // Both fields start at values no test expects, so a Constructed that never ran shows as a
  // failure. After CreateNew the caption recorded is "" and not "unset", which proves that
  // Constructed ran there too.
  String CaptionInConstructed = "unset";
  bool HandleInConstructed = true;

protected:
  void Constructed() override {
    TForm::Constructed();
    CaptionInConstructed = Caption();
    HandleInConstructed = HandleAllocated();
  }
};

// No form resource goes with this class: Create raises EResNotFound for it, while CreateNew, which
// reads nothing, succeeds.
class TNoResourceForm : public TForm {
  KIV_CLASS(TNoResourceForm)
public:
  explicit TNoResourceForm(TComponent* AOwner) : TForm(AOwner) {}
  TNoResourceForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}
};

class TFixtureModule : public TDataModule {
  KIV_CLASS(TFixtureModule)
public:
  explicit TFixtureModule(TComponent* AOwner) : TDataModule(AOwner) {}
};

}  // namespace

// What the reader needs to know: Align, so that the resource can align the box, and the field
// Box1, which nothing in the class assigns. It is filled when the resource is read and stays null
// after CreateNew.
KIV_BEGIN_CLASS(TFixtureBox, TWinControl)
  KIV_PROP(Align, Align, SetAlign)
KIV_END_CLASS
KIV_BEGIN_CLASS(TFixtureForm, TForm)
  KIV_FIELD(Box1)
KIV_END_CLASS
KIV_BEGIN_CLASS(TNoResourceForm, TForm)
KIV_END_CLASS
KIV_BEGIN_CLASS(TFixtureModule, TDataModule)
KIV_END_CLASS

namespace {
// The caller owns the form. The bounds are part of the contract:
// DefaultPositionsLeaveTheSystemToChoose expects the width 280 and the left edge 60 set here.
THookForm* NewForm() {
  THookForm* F = CreateNew<THookForm>(nullptr);
  F->SetBounds(60, 60, 280, 200);
  return F;
}
}  // namespace

// ---------------------------------------------------------------------------------------------
// Runs first: nothing has created a form through the application yet.
TEST(ApplicationObject, FirstFormRuleAndRunWithoutMainForm) {
  ASSERT_EQ(Application->MainForm(), nullptr);
  Application->Run();  // returns at once: there is no main form
  EXPECT_FALSE(Application->Terminated());

  // The module goes through CreateForm ahead of any form, to show that only a form can become the
  // main form.
  TFixtureModule* Module = nullptr;
  Application->CreateForm(TFixtureModule::StaticClass(), Module);
  ASSERT_NE(Module, nullptr);
  EXPECT_EQ(Module->Owner(), Application);
  EXPECT_EQ(Application->MainForm(), nullptr);

  TForm* First = nullptr;
  TForm* Second = nullptr;
  Application->CreateForm(First);
  Application->CreateForm(Second);
  ASSERT_NE(First, nullptr);
  EXPECT_EQ(Application->MainForm(), First);
  // No window until one is needed: the hidden main form of a saver never gets one.
  EXPECT_FALSE(First->HandleAllocated());
  EXPECT_FALSE(Second->HandleAllocated());
  // Asking for Handle creates the window, so the HandleAllocated checks have to stay above this
  // line.
  EXPECT_FALSE(IsWindowVisible(First->Handle()));
  EXPECT_EQ(GetWindow(First->Handle(), GW_OWNER), Application->Handle());

  // The main form stays the main form until it goes.
  Second->Free();
  EXPECT_EQ(Application->MainForm(), First);
  // First is left alive and stays the main form for later tests in the same process; Termination
  // makes one only when it finds none.
  Module->Free();
}

TEST(ApplicationObject, HiddenToolWindowTitleAndIcon) {
  HWND Wnd = Application->Handle();
  ASSERT_TRUE(IsWindow(Wnd));
  EXPECT_FALSE(IsWindowVisible(Wnd));
  // The whole extended style is compared, not one bit, so any further style added to the
  // application's window fails here.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(Wnd, GWL_EXSTYLE)), DWORD(WS_EX_TOOLWINDOW));
  EXPECT_EQ(Application->Title(), "vcl_ui_tests");  // from vcl_ui_tests.exe: the first character as it is
  ASSERT_NE(Application->Icon(), nullptr);
  EXPECT_FALSE(Application->Icon()->Empty());
  EXPECT_GT(Application->Icon()->Width(), 0);
}

TEST(ApplicationObject, CreateFormOfAFailingClassLeavesTheReferenceNull) {
  // A non-null start value, never dereferenced: finding null afterwards proves that CreateForm
  // wrote to the reference although it raised. The null class below is checked the same way.
  TNoResourceForm* F = reinterpret_cast<TNoResourceForm*>(1);
  EXPECT_THROW(Application->CreateForm(F), EResNotFound);
  EXPECT_EQ(F, nullptr);
  TComponent* None = reinterpret_cast<TComponent*>(1);
  EXPECT_THROW(Application->CreateForm(nullptr, None), EInvalidOperation);
  EXPECT_EQ(None, nullptr);
}

// ---------------------------------------------------------------------------------------------
TEST(FormCreation, CreateReadsTheResourceBeforeConstructed) {
  TOwned<TFixtureForm> F(Create<TFixtureForm>(nullptr));
  EXPECT_EQ(F->Caption(), "From resource");
  EXPECT_EQ(F->CaptionInConstructed, "From resource");
  EXPECT_FALSE(F->HandleInConstructed);
  EXPECT_FALSE(F->HandleAllocated());  // no window while reading
  EXPECT_EQ(F->BorderStyle(), bsDialog);
  EXPECT_EQ(F->Position(), poDefaultPosOnly);
  EXPECT_EQ(F->Font()->Height(), -11);
  EXPECT_EQ(F->ClientWidth(), 373);
  EXPECT_EQ(F->ClientHeight(), 425);
  ASSERT_NE(F->Box1, nullptr);
  EXPECT_EQ(F->Box1->Parent(), F.P);
  EXPECT_EQ(F->Box1->BoundsRect(), TRect(0, 0, 373, 425));  // aligned once loaded
  EXPECT_EQ(FindGlobalComponent("FixtureForm"), F.P);

  // Until here the client size was known without a window. Creating one must give the same 373 by
  // 425; a client rectangle starts at 0, 0, so right and bottom are its width and height.
  F->HandleNeeded();
  RECT R;
  GetClientRect(F->Handle(), &R);
  EXPECT_EQ(R.right, 373);
  EXPECT_EQ(R.bottom, 425);
}

TEST(FormCreation, CreateNewReadsNothingAndMissingResourcesRaise) {
  TOwned<TFixtureForm> F(CreateNew<TFixtureForm>(nullptr));
  EXPECT_EQ(F->Caption(), "");
  EXPECT_EQ(F->CaptionInConstructed, "");
  EXPECT_EQ(F->Box1, nullptr);
  EXPECT_EQ(F->ComponentCount(), 0);

  EXPECT_THROW(Create<TNoResourceForm>(nullptr), EResNotFound);
  TOwned<TNoResourceForm> New(CreateNew<TNoResourceForm>(nullptr));
  TOwned<TForm> Plain(Create<TForm>(nullptr));  // the plain form has no resource of its own
  // F, New and Plain are alive here, which makes three; a main form left by an earlier test may be
  // listed as well, hence the lower bound.
  EXPECT_EQ(Screen->FormCount() >= 3, true);
}

TEST(FormCreation, DataModuleIsFoundByNameAndIgnoresItsPlacement) {
  // Freed by hand and not held in a TOwned, because the lookups at the end have to run after it is
  // gone. Names are found whatever their case, and an empty name finds nothing.
  TFixtureModule* M = Create<TFixtureModule>(nullptr);
  EXPECT_EQ(M->Name(), "FixtureModule");
  bool Listed = false;
  for (int I = 0; I < Screen->DataModuleCount(); ++I) Listed |= Screen->DataModules(I) == M;
  EXPECT_TRUE(Listed);
  EXPECT_EQ(FindGlobalComponent("FixtureModule"), M);
  EXPECT_EQ(FindGlobalComponent("fixturemodule"), M);
  M->Free();
  EXPECT_EQ(FindGlobalComponent("FixtureModule"), nullptr);
  EXPECT_EQ(FindGlobalComponent(""), nullptr);
}

// ---------------------------------------------------------------------------------------------
struct TParamsCase {
  const char* Name;
  TFormBorderStyle Border;
  bool ParentWindow;
  // Bits of Style that must all be present, bits that must all be absent, and bits ExStyle must
  // have. A style bit in neither Set nor Clear is not checked.
  DWORD Set, Clear, ExSet;
};
// Printed as its name: the test list shows the case so, and CTest names the test after it.
void PrintTo(const TParamsCase& P, std::ostream* Os) { *Os << P.Name; }

class FormCreateParams : public ::testing::TestWithParam<TParamsCase> {};

TEST_P(FormCreateParams, StyleFollowsBorderAndParentWindow) {
  const TParamsCase& P = GetParam();
  // Host is declared before F so that F is destroyed first: locals go in reverse order, and a
  // hosted form then goes before the window it sits in.
  TOwned<THookForm> Host(NewForm());
  TOwned<THookForm> F(NewForm());
  F->SetBorderStyle(P.Border);
  if (P.ParentWindow) F->SetParentWindow(Host->Handle());
  TCreateParams Params;
  F->CreateParams(Params);
  // Compared with the whole mask and not with zero, since some styles are several bits: WS_CAPTION
  // is WS_BORDER together with WS_DLGFRAME, and half of it must not pass. In Clear the same mask
  // forbids both bits, so NoneTop also rules out a plain border.
  EXPECT_EQ(Params.Style & P.Set, P.Set) << std::hex << Params.Style;
  EXPECT_EQ(Params.Style & P.Clear, 0u) << std::hex << Params.Style;
  EXPECT_EQ(Params.ExStyle & P.ExSet, P.ExSet) << std::hex << Params.ExStyle;
  EXPECT_EQ(Params.WndParent, P.ParentWindow ? Host->Handle() : Application->Handle());
  // The real window carries the child bit exactly when hosted.
  HWND Wnd = F->Handle();
  EXPECT_EQ((GetWindowLongA(Wnd, GWL_STYLE) & WS_CHILD) != 0, P.ParentWindow);
  EXPECT_EQ(FindControl(Wnd), F.P);
}

// The clipping styles expected in each row below. Hosting adds WS_CHILD but need not remove
// WS_POPUP: NoneHosted must lose it, while DialogHosted carries both, which is why its Clear is 0.
const DWORD Base = WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
INSTANTIATE_TEST_SUITE_P(
    Borders, FormCreateParams,
    ::testing::Values(
        TParamsCase{"NoneTop", bsNone, false, Base | WS_POPUP, WS_CHILD | WS_CAPTION | WS_SYSMENU, 0},
        TParamsCase{"NoneHosted", bsNone, true, Base | WS_CHILD, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0},
        TParamsCase{"SingleTop", bsSingle, false, Base | WS_CAPTION | WS_BORDER | WS_SYSMENU,
                    WS_CHILD | WS_POPUP | WS_THICKFRAME, 0},
        TParamsCase{"DialogTop", bsDialog, false, Base | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                    WS_CHILD | WS_MINIMIZEBOX | WS_MAXIMIZEBOX, WS_EX_DLGMODALFRAME},
        TParamsCase{"DialogHosted", bsDialog, true, Base | WS_CHILD | WS_POPUP | WS_CAPTION, 0,
                    WS_EX_DLGMODALFRAME},
        TParamsCase{"SizeableTop", bsSizeable, false, Base | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU,
                    WS_CHILD | WS_POPUP, 0}));

TEST(FormCreateParams, DefaultPositionsLeaveTheSystemToChoose) {
  TOwned<THookForm> Host(NewForm());
  TOwned<THookForm> F(NewForm());
  TCreateParams Params;
  F->SetPosition(poDefaultPosOnly);
  F->CreateParams(Params);
  EXPECT_EQ(Params.X, static_cast<int>(CW_USEDEFAULT));
  EXPECT_EQ(Params.Width, 280);
  F->SetPosition(poDefault);
  // The assignment resets Params and passes the same object on, so a value left by the call before
  // cannot satisfy the check after it.
  F->CreateParams(Params = TCreateParams());
  EXPECT_EQ(Params.Width, static_cast<int>(CW_USEDEFAULT));  // sizeable: the size too
  F->SetParentWindow(Host->Handle());
  F->CreateParams(Params = TCreateParams());
  EXPECT_EQ(Params.X, 60);  // a hosted form keeps its place
}

// ClientWidth/ClientHeight set without a window give the client size the window gets.
class FormClientSize : public ::testing::TestWithParam<TFormBorderStyle> {};

TEST_P(FormClientSize, WithoutWindowMatchesTheWindow) {
  TOwned<THookForm> F(NewForm());
  // The border is set before the client size because the outer size is the client area plus a
  // frame that depends on the style. With no window to ask, the form has to work the frame out
  // itself, and the real window then confirms 258 by 82.
  F->SetBorderStyle(GetParam());
  F->SetClientWidth(258);
  F->SetClientHeight(82);
  EXPECT_FALSE(F->HandleAllocated());
  EXPECT_EQ(F->ClientWidth(), 258);
  RECT R;
  GetClientRect(F->Handle(), &R);
  EXPECT_EQ(R.right, 258);
  EXPECT_EQ(R.bottom, 82);
  EXPECT_EQ(F->ClientHeight(), 82);
}

INSTANTIATE_TEST_SUITE_P(Borders, FormClientSize,
                         ::testing::Values(bsNone, bsSingle, bsDialog, bsSizeable, bsToolWindow));

// ---------------------------------------------------------------------------------------------
class TQueryForm : public THookForm {
public:
  using THookForm::THookForm;
  // Queries counts each attempt to close, refused or not. Refusals is how many of the next
  // attempts are turned down, counting down to 0, after which the inherited answer holds: with
  // Refusals at 1, two attempts give Queries 2.
  int Queries = 0;
  int Refusals = 0;
  bool CloseQuery() override {
    ++Queries;
    if (Refusals > 0) {
      --Refusals;
      return false;
    }
    return THookForm::CloseQuery();
  }
};

TEST(ShowModal, EndsOnModalResultAndRestoresTheOtherWindows) {
  TOwned<THookForm> Other(NewForm());
  Other->Show();
  TOwned<TQueryForm> Dlg(CreateNew<TQueryForm>(nullptr));
  Dlg->Refusals = 1;
  bool OtherDisabled = false;
  Dlg->Hook = [&](THookForm* Self, TMessage& M) {
    if (M.Msg == WM_TEST) {
      OtherDisabled = !IsWindowEnabled(Other->Handle());
      Self->SetModalResult(mrOk);
      return true;
    }
    return false;
  };
  // Both messages are queued before ShowModal, and its loop delivers them. The first sets mrOk,
  // CloseQuery refuses and the loop goes on; the second sets mrOk again and is accepted, hence two
  // queries. With one message only, nothing would end the run.
  PostMessageA(Dlg->Handle(), WM_TEST, 0, 0);  // refused by CloseQuery
  PostMessageA(Dlg->Handle(), WM_TEST, 0, 0);
  EXPECT_EQ(Dlg->ShowModal(), mrOk);
  EXPECT_TRUE(OtherDisabled);
  EXPECT_EQ(Dlg->Queries, 2);
  EXPECT_TRUE(IsWindowEnabled(Other->Handle()));
  EXPECT_FALSE(Dlg->Visible());
  EXPECT_FALSE(IsWindowVisible(Dlg->Handle()));
  EXPECT_FALSE(Dlg->Modal());
}

TEST(ShowModal, CloseBoxGivesCancelAndAVisibleFormRaises) {
  TOwned<THookForm> Dlg(NewForm());
  PostMessageA(Dlg->Handle(), WM_CLOSE, 0, 0);
  EXPECT_EQ(Dlg->ShowModal(), mrCancel);
  EXPECT_TRUE(IsWindow(Dlg->Handle()));
  Dlg->Show();
  EXPECT_THROW(Dlg->ShowModal(), EInvalidOperation);
  EXPECT_TRUE(Dlg->Visible());
}

TEST(CloseForm, NonModalCloseHidesUnlessRefused) {
  TOwned<TQueryForm> F(CreateNew<TQueryForm>(nullptr));
  F->Show();
  F->Refusals = 1;
  // Sent and not posted, so the close has been handled by the time the next line looks. The first
  // attempt uses up the refusal, the second hides the form.
  SendMessageA(F->Handle(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(F->Visible());
  SendMessageA(F->Handle(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(F->Visible());
  EXPECT_TRUE(IsWindow(F->Handle()));  // hidden, not destroyed
}

// ---------------------------------------------------------------------------------------------
// A form whose memory becomes inaccessible when freed: any touch afterwards faults.
class TGuardedForm : public THookForm {
public:
  using THookForm::THookForm;
  static int Destroyed;
  ~TGuardedForm() override { ++Destroyed; }
  // Whole pages of its own for each form, so that operator delete can close them without touching
  // other objects. An operator new must not return null, so a failed allocation throws.
  static void* operator new(size_t N) {
    void* P = VirtualAlloc(nullptr, N, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
    if (!P) throw std::bad_alloc();
    return P;
  }
  // The pages are made inaccessible and not released, so the address is never handed out again and
  // a late read or write faults at the spot instead of hitting reused memory. The cost is one
  // leaked block per form.
  static void operator delete(void* P, size_t N) {
    DWORD Old;
    VirtualProtect(P, N, PAGE_NOACCESS, &Old);
  }
};
int TGuardedForm::Destroyed = 0;

TEST(Release, FreesTheFormInsideItsOwnMessageAndTouchesNothingAfter) {
  TGuardedForm::Destroyed = 0;
  TGuardedForm* F = CreateNew<TGuardedForm>(nullptr);
  TWinControl* Child = new TWinControl(F);
  Child->SetParent(F);
  F->Show();
  HWND Wnd = F->Handle();
  // Like a library form: the inherited handling of CM_RELEASE is the last thing it does.
  F->Hook = [](THookForm* Self, TMessage& M) {
    if (M.Msg == CM_RELEASE) {
      // When this returns, the form is gone, and with it the Hook that holds this lambda. The
      // lambda captures nothing and only returns a constant after it, so it reads no freed memory.
      Self->Inherited(M);
      return true;
    }
    return false;
  };
  F->Release();
  // Release has only queued CM_RELEASE; the destructor runs when PumpFor dispatches it. After that
  // F must not be used, which is why Wnd was fetched beforehand.
  EXPECT_EQ(TGuardedForm::Destroyed, 0);  // deferred
  PumpFor(20);
  EXPECT_EQ(TGuardedForm::Destroyed, 1);
  EXPECT_FALSE(IsWindow(Wnd));
  EXPECT_EQ(FindControl(Wnd), nullptr);
}

// ---------------------------------------------------------------------------------------------
std::vector<std::string> gOrder;

class TOrderChild : public TWinControl {
public:
  using TWinControl::TWinControl;
  ~TOrderChild() override { gOrder.push_back("child destructor"); }
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_DESTROY) gOrder.push_back("child WM_DESTROY");
    if (M.Msg == WM_NCDESTROY) gOrder.push_back("child WM_NCDESTROY");
    TWinControl::WndProc(M);
  }
};

class TOrderForm : public THookForm {
public:
  using THookForm::THookForm;
  // A member with a destructor of its own, read in WndProc while the window goes. It is valid only
  // until the destructor of TOrderForm has finished, and after that WndProc would no longer reach
  // this override, so the "alive" entries show that the window went first.
  std::string Alive = "alive";
  ~TOrderForm() override { gOrder.push_back("form destructor"); }
  void BeforeDestruction() override {
    // Logged ahead of the inherited call, so whatever that call sets off appears after this entry.
    gOrder.push_back("form before destruction");
    THookForm::BeforeDestruction();
  }
  void WndProc(TMessage& M) override {
    if (M.Msg == WM_DESTROY) gOrder.push_back("form WM_DESTROY " + Alive);
    if (M.Msg == WM_NCDESTROY) gOrder.push_back("form WM_NCDESTROY " + Alive);
    THookForm::WndProc(M);
  }
};

TEST(Destruction, WindowsGoWhileTheOverridesStillRun) {
  gOrder.clear();
  TOrderForm* F = CreateNew<TOrderForm>(nullptr);
  TOrderChild* C = new TOrderChild(F);
  C->SetParent(F);
  F->Show();
  ASSERT_TRUE(C->HandleAllocated());
  F->Free();
  // DestroyWindow on the form alone would send WM_DESTROY to the parent first and to its children
  // after. The list has the child's window gone completely before the form's, and the child object
  // freed before the body of the form's destructor starts.
  std::vector<std::string> Expected{"form before destruction", "child WM_DESTROY",
                                    "child WM_NCDESTROY",      "form WM_DESTROY alive",
                                    "form WM_NCDESTROY alive", "child destructor",
                                    "form destructor"};
  EXPECT_EQ(gOrder, Expected);
}

// A form hosted in a foreign window whose WM_DESTROY frees the form (the preview proxy's road):
// one clean destruction, no second DestroyWindow.
namespace {
TForm* gHosted = nullptr;
LRESULT CALLBACK HostProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  // WM_DESTROY reaches a window before its children are destroyed, so the hosted form still has
  // its window and takes it down itself. FreeAndNil clears gHosted, so a later WM_DESTROY frees
  // nothing twice.
  if (Msg == WM_DESTROY && gHosted) FreeAndNil(gHosted);
  return DefWindowProcA(Wnd, Msg, WParam, LParam);
}
}  // namespace

TEST(Destruction, HostWindowFreesItsHostedFormWhileDying) {
  WNDCLASSA WC{};
  WC.lpfnWndProc = HostProc;
  WC.hInstance = GetModuleHandleA(nullptr);
  WC.lpszClassName = "UiTestHost";
  RegisterClassA(&WC);
  HWND Host = CreateWindowExA(0, "UiTestHost", "host", WS_POPUP | WS_VISIBLE, 0, 0, 200, 150,
                              nullptr, nullptr, WC.hInstance, nullptr);
  ASSERT_NE(Host, nullptr);
  gOrder.clear();
  TOrderForm* F = CreateNew<TOrderForm>(nullptr);
  // From here the host's window procedure owns the form, so it is not put in a TOwned. Once
  // DestroyWindow returns, F dangles; only Wnd, gHosted and gOrder are used after it.
  gHosted = F;
  F->SetBorderStyle(bsNone);
  F->SetParentWindow(Host);
  F->SetBounds(0, 0, 200, 150);
  F->Show();
  HWND Wnd = F->Handle();
  ASSERT_EQ(GetParent(Wnd), Host);
  EXPECT_TRUE(F->Showing());
  DestroyWindow(Host);
  EXPECT_EQ(gHosted, nullptr);
  EXPECT_FALSE(IsWindow(Wnd));
  EXPECT_EQ(std::count(gOrder.begin(), gOrder.end(), "form destructor"), 1);
  EXPECT_EQ(std::count(gOrder.begin(), gOrder.end(), "form WM_NCDESTROY alive"), 1);
}

// ---------------------------------------------------------------------------------------------
TEST(Showing, ShowingIsSetBeforeTheMessageAndTheWindowShowsInIt) {
  TOwned<THookForm> F(NewForm());
  bool ShowingBefore = false, VisibleBefore = true, VisibleAfter = false;
  F->Hook = [&](THookForm* Self, TMessage& M) {
    // CM_SHOWINGCHANGED comes for hiding as well; only the showing one is measured. The inherited
    // handler is what makes the window visible, so visibility is taken on both sides of it.
    if (M.Msg != CM_SHOWINGCHANGED || !Self->Showing()) return false;
    ShowingBefore = Self->Showing();
    VisibleBefore = IsWindowVisible(Self->Handle()) != 0;
    Self->Inherited(M);
    VisibleAfter = IsWindowVisible(Self->Handle()) != 0;
    return true;
  };
  F->Show();
  EXPECT_TRUE(ShowingBefore);
  EXPECT_FALSE(VisibleBefore);
  EXPECT_TRUE(VisibleAfter);
  F->Hide();
  EXPECT_FALSE(F->Showing());
  EXPECT_FALSE(IsWindowVisible(F->Handle()));
}

// ---------------------------------------------------------------------------------------------
namespace {
COLORREF ScreenPixel(HWND Wnd, int X, int Y) {
  HDC DC = GetDC(Wnd);
  COLORREF C = GetPixel(DC, X, Y);
  ReleaseDC(Wnd, DC);
  return C;
}

class TPaletteForm : public THookForm {
public:
  using THookForm::THookForm;
  HPALETTE Palette = nullptr;
  HPALETTE GetPalette() override { return Palette; }
};
}  // namespace

TEST(FormCanvas, PaintsOutsidePaintingWithAPaletteSelected) {
  TOwned<TPaletteForm> F(CreateNew<TPaletteForm>(nullptr));
  F->SetBounds(100, 100, 200, 150);
  F->SetBorderStyle(bsNone);
  F->SetColor(clRed);
  EXPECT_FALSE(F->PaletteChanged(true));  // no window yet: nothing to do
  F->Show();
  PumpFor(30);
  HWND Wnd = F->Handle();
  EXPECT_EQ(ScreenPixel(Wnd, 5, 5), RGB(255, 0, 0));  // the default erase in the form colour

  // The layout of a LOGPALETTE with room for one entry: version, count, then red, green, blue and
  // flags, here pure green.
  struct {
    WORD Version, Count;
    PALETTEENTRY Entry[1];
  } Log{0x300, 1, {{0, 255, 0, 0}}};
  F->Palette = CreatePalette(reinterpret_cast<LOGPALETTE*>(&Log));
  EXPECT_TRUE(F->PaletteChanged(true));
  HDC DC = F->Canvas()->Handle();
  HPALETTE Old = SelectPalette(DC, F->Palette, FALSE);
  HBRUSH Brush = CreateSolidBrush(PALETTERGB(0, 255, 0));
  RECT R{10, 10, 30, 30};
  FillRect(DC, &R, Brush);
  SelectPalette(DC, Old, TRUE);
  DeleteObject(Brush);
  F->Canvas()->Brush()->SetColor(clBlue);
  F->Canvas()->FillRect(TRect(40, 10, 60, 30));
  EXPECT_EQ(ScreenPixel(Wnd, 15, 15), RGB(0, 255, 0));
  EXPECT_EQ(ScreenPixel(Wnd, 45, 15), RGB(0, 0, 255));
  PumpFor(10);  // the window DC is let go after the callbacks; the canvas makes a new one
  F->Canvas()->Brush()->SetColor(clBlack);
  F->Canvas()->FillRect(TRect(70, 10, 90, 30));
  EXPECT_EQ(ScreenPixel(Wnd, 75, 15), RGB(0, 0, 0));
  HPALETTE Made = F->Palette;
  // GetPalette hands out this field, so it is cleared before the palette is deleted; the form
  // never returns a handle that no longer exists.
  F->Palette = nullptr;
  DeleteObject(Made);
}

TEST(ScreenObject, SizeAndCursor) {
  EXPECT_EQ(Screen->Width(), GetSystemMetrics(SM_CXSCREEN));
  EXPECT_EQ(Screen->Height(), GetSystemMetrics(SM_CYSCREEN));
  TCursor Saved = Screen->Cursor();
  Screen->SetCursor(crHourGlass);
  EXPECT_EQ(Screen->Cursor(), crHourGlass);
  Screen->SetCursor(Saved);
  EXPECT_EQ(Screen->Cursor(), crDefault);
}

// ---------------------------------------------------------------------------------------------
// The message loop's idle work: OnIdle each time the queue runs dry, then a wait unless it
// cleared Done; without OnIdle, one message per call.
namespace {
struct TIdleCounter {
  int Calls = 0;
  bool Done = true;
  // It stays -1 if the idle work never ran. The peek uses PM_NOREMOVE, so looking does not take
  // the message from the loop under test.
  int QueuedAtCall = -1;  // whether a message was waiting at the last call
  void Idle(TObject*, bool& D) {
    ++Calls;
    MSG Peek;
    QueuedAtCall = PeekMessageA(&Peek, nullptr, 0, 0, PM_NOREMOVE) ? 1 : 0;
    D = Done;
  }
};
struct TIdleHook {
  explicit TIdleHook(TIdleCounter& C) {
    Application->OnIdle = TIdleEvent::Bind<&TIdleCounter::Idle>(&C);
  }
  ~TIdleHook() { Application->OnIdle = nullptr; }
};
}  // namespace

TEST(MessageLoop, IdleRunsWhenTheQueueRunsDryAndWaitsUnlessNotDone) {
  TOwned<THookForm> F(NewForm());
  F->HandleNeeded();
  PumpFor(20);
  TIdleCounter C;
  // Declared after C and so destroyed before it: OnIdle is cleared while the counter it points to
  // still exists.
  TIdleHook Hook(C);

  // A queued message is handled first; the idle work waits for an empty queue.
  PostMessageA(F->Handle(), WM_TEST, 0, 0);
  // Only the call that handles WM_TEST is judged: if a call dealt with something else, its idle
  // count is wiped and the loop tries again, at most 20 times.
  for (int I = 0; I < 20 && F->Count(WM_TEST) == 0; ++I) {
    Application->HandleMessage();
    if (F->Count(WM_TEST) == 0) C.Calls = 0;  // a message of the system's came first
  }
  EXPECT_EQ(F->Count(WM_TEST), 1);
  EXPECT_EQ(C.Calls, 0);

  // Done left true: the call that runs the idle work (on an empty queue) returns only once a
  // message has come (a timer 60 ms away), and leaves it queued.
  SetTimer(F->Handle(), 7, 60, nullptr);
  for (int I = 0; I < 20 && C.Calls == 0; ++I) Application->HandleMessage();
  EXPECT_EQ(C.Calls, 1);
  EXPECT_EQ(C.QueuedAtCall, 0);
  MSG Waiting;
  EXPECT_TRUE(PeekMessageA(&Waiting, nullptr, 0, 0, PM_NOREMOVE));
  // The timer repeats, so the count is compared with this starting value and not with an exact
  // number.
  const int TimersBefore = F->Count(WM_TIMER);
  for (int I = 0; I < 20 && F->Count(WM_TIMER) == TimersBefore; ++I)
    Application->HandleMessage();
  KillTimer(F->Handle(), 7);
  EXPECT_GT(F->Count(WM_TIMER), TimersBefore);
  // KillTimer does not remove a WM_TIMER that is already queued; pumping clears it, so that the
  // next part starts on an empty queue.
  PumpFor(20);

  // Done false: a call on an empty queue runs the idle work and returns at once, without a
  // message; each call runs it again.
  C.Done = false;
  C.Calls = 0;
  for (int I = 0; I < 5; ++I) Application->HandleMessage();
  EXPECT_GE(C.Calls, 3);  // (a message of the system's may take a call)
}

TEST(MessageLoop, WithoutIdleWorkEachCallHandlesOneMessage) {
  TOwned<THookForm> F(NewForm());
  F->HandleNeeded();
  PumpFor(20);
  int Handled = 0;
  F->Hook = [&](THookForm*, TMessage& M) {
    if (M.Msg == WM_TEST) ++Handled;
    return M.Msg == WM_TEST;
  };
  PostMessageA(F->Handle(), WM_TEST, 0, 0);
  PostMessageA(F->Handle(), WM_TEST, 0, 0);
  Application->HandleMessage();
  EXPECT_EQ(Handled, 1);
  Application->HandleMessage();
  EXPECT_EQ(Handled, 2);
}

TEST(MessageLoop, IdleWorkThatRaisesIsShownAndTheLoopGoesOn) {
  struct TRaiser {
    int Calls = 0;
    void Idle(TObject*, bool& Done) {
      ++Calls;
      // Done is a reference, so the caller's variable is already false when the exception leaves.
      Done = false;
      throw Exception("idle failed");
    }
  } R;
  TExceptionCatcher Catcher;
  Application->OnIdle = TIdleEvent::Bind<&TRaiser::Idle>(&R);
  Application->HandleMessage();
  Application->HandleMessage();
  Application->OnIdle = nullptr;
  EXPECT_EQ(R.Calls, 2);
  ASSERT_EQ(Catcher.Messages.size(), 2u);
  EXPECT_EQ(Catcher.Messages[0], "idle failed");
}

// A modal run ended by a message that another thread sends (which the loop's fetch handles
// without returning) ends at once, not at the next message that happens to come.
TEST(MessageLoop, AModalRunEndedByAMessageFromAnotherThreadEndsAtOnce) {
  TOwned<THookForm> F(NewForm());
  struct TCloser {
    HWND Wnd;
    static DWORD WINAPI Run(void* P) {
      TCloser* C = static_cast<TCloser*>(P);
      // Gives ShowModal time to enter its loop. The window belongs to the main thread, so the
      // WM_CLOSE sent below is handled there, inside the loop's fetch, while this thread waits.
      Sleep(150);
      SendMessageA(C->Wnd, WM_CLOSE, 0, 0);
      return 0;
    }
  } Closer{F->Handle()};
  DWORD Closed = 0;
  F->Hook = [&](THookForm*, TMessage& M) {
    if (M.Msg == WM_CLOSE) Closed = GetTickCount();
    return false;
  };
  HANDLE T = CreateThread(nullptr, 0, &TCloser::Run, &Closer, 0, nullptr);
  EXPECT_EQ(F->ShowModal(), mrCancel);
  const DWORD Ended = GetTickCount();
  // Closer and F are locals that the thread uses, so the test waits for it before leaving their
  // scope.
  WaitForSingleObject(T, 5000);
  CloseHandle(T);
  ASSERT_NE(Closed, 0u);
  // Unsigned subtraction gives the right distance even if the tick count wraps between the two
  // readings. Zero in Closed means that the hook never saw WM_CLOSE.
  EXPECT_LT(Ended - Closed, 100u);
}

// ---------------------------------------------------------------------------------------------
// Termination: kept last, it ends the application for the rest of the process.
TEST(Termination, SeenByANestedLoopThenByRun) {
  // Run alone, this test finds no main form. Run returns at once without one, so the call at the
  // end would prove nothing about termination.
  if (!Application->MainForm()) {
    TForm* Main = nullptr;
    Application->CreateForm(Main);
  }
  TOwned<THookForm> Dlg(NewForm());
  bool TerminatedRightAfter = true;
  Dlg->Hook = [&](THookForm*, TMessage& M) {
    if (M.Msg == WM_TEST) {
      Application->Terminate();
      TerminatedRightAfter = Application->Terminated();  // only posted so far
      return true;
    }
    return false;
  };
  PostMessageA(Dlg->Handle(), WM_TEST, 0, 0);
  // Nobody sets a ModalResult here: the nested loop sees the termination request and ends with
  // mrCancel. Inside the hook Terminated was still false, because the request had yet to be
  // fetched from the queue.
  EXPECT_EQ(Dlg->ShowModal(), mrCancel);
  EXPECT_FALSE(TerminatedRightAfter);
  EXPECT_TRUE(Application->Terminated());
  Application->Run();            // returns: the request was seen
  Application->HandleMessage();  // does not block once terminated
  SUCCEED();
}
