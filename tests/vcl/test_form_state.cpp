// The form's window state on a shown window, its scaling from the resolution (or the text
// height) a resource was laid out at, and where OnCreate fires with OldCreateOrder.
#include <cstring>

#include "stdctrls.h"
#include "stream.h"
#include "test_forms_util.h"

namespace {

// ---------------------------------------------------------------------------------------------
// WindowState

struct TStateRow {
  TWindowState Set;
  bool Zoomed, Iconic;
};

TEST(FormWindowState, ChangedOnAShownFormAndReadBack) {
  TOwned<THookForm> F(CreateNew<THookForm>(nullptr));
  F->SetBounds(40, 40, 300, 200);
  F->Show();
  PumpFor();
  ASSERT_EQ(F->WindowState(), wsNormal);
  const TStateRow Rows[] = {{wsMaximized, true, false}, {wsNormal, false, false},
                            {wsMinimized, false, true}, {wsMaximized, true, false},
                            {wsMinimized, false, true}, {wsNormal, false, false}};
  for (const TStateRow& R : Rows) {
    F->SetWindowState(R.Set);
    PumpFor();
    EXPECT_EQ(IsZoomed(F->Handle()) != 0, R.Zoomed) << R.Set;
    EXPECT_EQ(IsIconic(F->Handle()) != 0, R.Iconic) << R.Set;
    EXPECT_EQ(F->WindowState(), R.Set);
  }
  // Restored (from minimised after maximised, too) to where it was.
  RECT Rc;
  GetWindowRect(F->Handle(), &Rc);
  EXPECT_EQ(Rc.left, 40);
  EXPECT_EQ(Rc.right - Rc.left, 300);

  // A change made outside the form (the system menu, the user) is what it reads, also once
  // the form is hidden; showing it again shows it in that state.
  ShowWindow(F->Handle(), SW_MAXIMIZE);
  PumpFor();
  EXPECT_EQ(F->WindowState(), wsMaximized);
  F->Hide();
  EXPECT_EQ(F->WindowState(), wsMaximized);
  F->Show();
  PumpFor();
  EXPECT_TRUE(IsZoomed(F->Handle()));

  // A value outside the enumeration, from code: nothing changes.
  F->SetWindowState(static_cast<TWindowState>(7));
  PumpFor();
  EXPECT_EQ(F->WindowState(), wsMaximized);
  EXPECT_TRUE(IsZoomed(F->Handle()));
}

TEST(FormWindowState, HiddenFormKeepsTheStateForItsShowing) {
  TOwned<THookForm> F(CreateNew<THookForm>(nullptr));
  F->SetWindowState(wsMaximized);
  EXPECT_FALSE(F->HandleAllocated());
  F->Show();
  PumpFor();
  EXPECT_TRUE(IsZoomed(F->Handle()));
  EXPECT_EQ(F->WindowState(), wsMaximized);
}

TEST(FormWindowState, OutOfRangeInAResourceIsTheReadersError) {
  for (const char* Value : {"wsHuge", "3", "-1"}) {
    TOwned<TForm> F(CreateNew<TForm>(nullptr));
    try {
      ReadComponentText(F.P, String("object StateForm: TForm\n  WindowState = ") + Value + "\nend\n",
                        "STATEFORM");
      ADD_FAILURE() << Value << " was accepted";
    } catch (EReadError& E) {
      EXPECT_NE(E.Message.find("STATEFORM"), String::npos) << E.Message;
      EXPECT_NE(E.Message.find("WindowState"), String::npos) << E.Message;
    }
    EXPECT_EQ(F->WindowState(), wsNormal);
  }
}

// ---------------------------------------------------------------------------------------------
// Scaling. The screen here runs at Screen->PixelsPerInch (96 unless the run asks for another);
// a resource laid out at half of it is scaled by two.

// Records the bounds it has when Loaded runs: the scaling comes before.
class TLoadedProbe : public TWinControl {
  KIV_CLASS(TLoadedProbe)
public:
  explicit TLoadedProbe(TComponent* AOwner) : TWinControl(AOwner) {}
  TRect AtLoaded;

protected:
  void Loaded() override {
    TWinControl::Loaded();
    AtLoaded = BoundsRect();
  }
};

}  // namespace

KIV_BEGIN_CLASS(TLoadedProbe, TWinControl)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
KIV_END_CLASS

namespace {

// The text height of the form's font (Tahoma, 11 pixels) on this machine.
int DesignTextHeight() {
  TFont F;
  F.SetName("Tahoma");
  F.SetHeight(-11);
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, F.Handle());
  SIZE Z{};
  GetTextExtentPoint32A(DC, "0", 1, &Z);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return Z.cy;
}

struct TScaledForm {
  TForm* Form;
  TLabel* Label;     // own font
  TEdit* Edit;       // the form's font; AutoSize false
  TLoadedProbe* Box;  // a container with a child aligned to fill it
  TLoadedProbe* Fill;
};

TScaledForm ReadScaled(const String& Head) {
  RegisterClass(TLoadedProbe::StaticClass());
  TScaledForm S{};
  S.Form = CreateNew<TForm>(nullptr);
  ReadComponentText(S.Form,
                    "object ScaleForm: TForm\n"
                    "  Left = 30\n  Top = 20\n"
                    "  BorderStyle = bsDialog\n"
                    "  ClientWidth = 200\n  ClientHeight = 100\n"
                    "  Font.Name = 'Tahoma'\n  Font.Height = -11\n" +
                        Head +
                        "  object Label1: TLabel\n"
                        "    Left = 10\n    Top = 5\n    Width = 60\n    Height = 13\n"
                        "    AutoSize = False\n"
                        "    Font.Name = 'Tahoma'\n    Font.Height = -12\n"
                        "    Caption = 'Name'\n"
                        "  end\n"
                        "  object Edit1: TEdit\n"
                        "    Left = 70\n    Top = 5\n    Width = 41\n    Height = 21\n"
                        "    AutoSize = False\n"
                        "  end\n"
                        "  object Box1: TLoadedProbe\n"
                        "    Left = 11\n    Top = 31\n    Width = 81\n    Height = 41\n"
                        "    object Fill1: TLoadedProbe\n"
                        "      Align = alClient\n"
                        "    end\n"
                        "  end\n"
                        "end\n",
                    "SCALEFORM");
  S.Label = static_cast<TLabel*>(S.Form->FindComponent("Label1"));
  S.Edit = static_cast<TEdit*>(S.Form->FindComponent("Edit1"));
  S.Box = static_cast<TLoadedProbe*>(S.Form->FindComponent("Box1"));
  S.Fill = static_cast<TLoadedProbe*>(S.Form->FindComponent("Fill1"));
  return S;
}

struct TScaleRow {
  const char* Name;
  const char* Head;  // the form's scaling properties
  int M, D;          // the expected scale: M / D of the layout
  int FontM, FontD;  // of the fonts
};

std::ostream& operator<<(std::ostream& S, const TScaleRow& R) { return S << R.Name; }

class FormScaling : public ::testing::TestWithParam<TScaleRow> {};

TEST_P(FormScaling, LayoutAndFontsScaledOnceBeforeLoaded) {
  const TScaleRow& R = GetParam();
  const int PPI = Screen->PixelsPerInch();
  String Head = R.Head;
  auto Put = [&](const char* Mark, int Value) {
    for (size_t At; (At = Head.find(Mark)) != String::npos;)
      Head.replace(At, strlen(Mark), IntToStr(Value));
  };
  Put("HALF", PPI / 2);
  Put("TEXT2", 2 * DesignTextHeight());
  Put("TEXT1", DesignTextHeight());
  TScaledForm S = ReadScaled(Head);
  TOwned<TForm> Owner(S.Form);
  auto Scale = [&](int V) { return MulDiv(V, R.M, R.D); };
  auto FontScale = [&](int V) { return MulDiv(V, R.FontM, R.FontD); };

  // Positions and sizes through the edges: the edit stays against the label.
  EXPECT_EQ(S.Label->BoundsRect(), TRect(Scale(10), Scale(5), Scale(70), Scale(18)));
  EXPECT_EQ(S.Edit->BoundsRect(), TRect(Scale(70), Scale(5), Scale(111), Scale(26)));
  EXPECT_EQ(S.Box->BoundsRect(), TRect(Scale(11), Scale(31), Scale(92), Scale(72)));
  EXPECT_EQ(S.Box->AtLoaded, S.Box->BoundsRect()) << "scaled before Loaded";
  EXPECT_EQ(S.Fill->BoundsRect(), TRect(0, 0, S.Box->Width(), S.Box->Height()));
  // The client area, not the position.
  EXPECT_EQ(S.Form->ClientWidth(), Scale(200));
  EXPECT_EQ(S.Form->ClientHeight(), Scale(100));
  EXPECT_EQ(S.Form->Left(), 30);
  EXPECT_EQ(S.Form->Top(), 20);
  // Fonts: the form's and a control's own; the edit takes the form's.
  EXPECT_EQ(S.Form->Font()->Height(), FontScale(-11));
  EXPECT_EQ(S.Label->Font()->Height(), Scale(-12));
  EXPECT_TRUE(S.Edit->ParentFont());
  EXPECT_EQ(S.Edit->Font()->Height(), S.Form->Font()->Height());
  // Shown, the window has the scaled client area.
  S.Form->Show();
  RECT C;
  GetClientRect(S.Form->Handle(), &C);
  EXPECT_EQ(C.right, Scale(200));
  EXPECT_EQ(C.bottom, Scale(100));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, FormScaling,
    ::testing::Values(
        TScaleRow{"AtTheScreensResolution", "  PixelsPerInch = 96\n", 1, 1, 1, 1},
        TScaleRow{"NoResolution", "", 1, 1, 1, 1},
        TScaleRow{"HalfTheResolution", "  PixelsPerInch = HALF\n", 2, 1, 2, 1},
        TScaleRow{"NotScaled", "  PixelsPerInch = HALF\n  Scaled = False\n", 1, 1, 1, 1},
        TScaleRow{"ScaledBeforeItsResolution", "  Scaled = True\n  PixelsPerInch = HALF\n", 2, 1, 2, 1},
        // The text height recorded at design time against the one the font has here: the
        // controls follow the text; the form's font keeps its height.
        TScaleRow{"TextHeightTwiceTheFonts", "  PixelsPerInch = 96\n  TextHeight = TEXT2\n", 1, 2, 1, 1},
        TScaleRow{"TextHeightAsTheFonts", "  PixelsPerInch = 96\n  TextHeight = TEXT1\n", 1, 1, 1, 1}),
    [](const ::testing::TestParamInfo<TScaleRow>& I) { return String(I.param.Name); });

TEST(FormScalingValues, AfterLoadingTheFormIsAtTheScreensResolution) {
  const int PPI = Screen->PixelsPerInch();
  TScaledForm S = ReadScaled("  PixelsPerInch = " + IntToStr(PPI / 2) + "\n  TextHeight = 7\n");
  TOwned<TForm> Owner(S.Form);
  EXPECT_EQ(S.Form->PixelsPerInch(), PPI);
  HDC DC = GetDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, S.Form->Font()->Handle());
  SIZE Z{};
  GetTextExtentPoint32A(DC, "0", 1, &Z);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  EXPECT_EQ(S.Form->TextHeight(), Z.cy);
  // A form made in code is at the screen's resolution from the start.
  TOwned<TForm> N(CreateNew<TForm>(nullptr));
  EXPECT_EQ(N->PixelsPerInch(), PPI);
}

TEST(FormScalingValues, BadValuesInAResourceAreTheReadersError) {
  for (const char* Line : {"PixelsPerInch = 20", "PixelsPerInch = -96", "TextHeight = -1"}) {
    TOwned<TForm> F(CreateNew<TForm>(nullptr));
    try {
      ReadComponentText(F.P, String("object BadForm: TForm\n  ") + Line + "\nend\n", "BADFORM");
      ADD_FAILURE() << Line << " was accepted";
    } catch (EReadError& E) {
      const String Prop(Line, strchr(Line, ' ') - Line);
      EXPECT_NE(E.Message.find("BADFORM"), String::npos) << E.Message;
      EXPECT_NE(E.Message.find(Prop), String::npos) << E.Message;
    }
  }
  TOwned<TForm> F(CreateNew<TForm>(nullptr));
  EXPECT_THROW(F->SetPixelsPerInch(1), EPropertyError);
  EXPECT_EQ(F->PixelsPerInch(), Screen->PixelsPerInch());
}

// ---------------------------------------------------------------------------------------------
// OldCreateOrder: OnCreate before the descendants' constructor bodies (the Constructed chain)
// or after all of them (AfterConstruction).

class TOrderedForm : public TForm {
  KIV_CLASS(TOrderedForm)
public:
  explicit TOrderedForm(TComponent* AOwner) : TOrderedForm(AOwner, 0) {}
  TOrderedForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {
    SetOldCreateOrder(NextOld);
    OnCreate = TNotifyEvent::Bind<&TOrderedForm::Created>(this);
  }
  static bool NextOld;
  std::vector<String> Steps;
  void Created(TObject*) { Steps.push_back("OnCreate"); }

protected:
  void Constructed() override {
    TForm::Constructed();
    Steps.push_back("constructor body");
  }
};
bool TOrderedForm::NextOld = false;

class TOrderedModule : public TDataModule {
  KIV_CLASS(TOrderedModule)
public:
  explicit TOrderedModule(TComponent* AOwner) : TOrderedModule(AOwner, 0) {}
  TOrderedModule(TComponent* AOwner, int Dummy) : TDataModule(AOwner, Dummy) {
    SetOldCreateOrder(TOrderedForm::NextOld);
    OnCreate = TNotifyEvent::Bind<&TOrderedModule::Created>(this);
  }
  std::vector<String> Steps;
  void Created(TObject*) { Steps.push_back("OnCreate"); }

protected:
  void Constructed() override {
    TDataModule::Constructed();
    Steps.push_back("constructor body");
  }
};

}  // namespace

KIV_BEGIN_CLASS(TOrderedForm, TForm)
KIV_END_CLASS
KIV_BEGIN_CLASS(TOrderedModule, TDataModule)
KIV_END_CLASS

namespace {

TEST(FormOldCreateOrder, PlacesOnCreateAroundTheConstructorBodies) {
  const struct {
    bool Old;
    std::vector<String> Steps;
  } Rows[] = {{false, {"constructor body", "OnCreate"}}, {true, {"OnCreate", "constructor body"}}};
  for (const auto& R : Rows) {
    TOrderedForm::NextOld = R.Old;
    TOwned<TOrderedForm> F(CreateNew<TOrderedForm>(nullptr));
    EXPECT_EQ(F->Steps, R.Steps) << "form, OldCreateOrder " << R.Old;
    TOwned<TOrderedModule> M(CreateNew<TOrderedModule>(nullptr));
    EXPECT_EQ(M->Steps, R.Steps) << "data module, OldCreateOrder " << R.Old;
  }
}

}  // namespace
