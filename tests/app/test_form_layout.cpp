// Every form resource of the program laid out for the fonts it is shown in: no single-line
// caption of a label, button, check box, radio button or group box is wider, in the control's
// own font on this machine, than its control, and no word-wrapped label needs more lines than
// its height holds. The forms follow the screen's resolution: at 96 dpi they are exactly as
// their resources lay them out, elsewhere (a run at 120 dpi, "large fonts") scaled to it.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ka_fixtures/ka_support.h"
#include "kivlib_controls.h"
#include "stream.h"

#include "active.h"
#include "config.h"
#include "main.h"
#include "saver.h"

namespace {

BOOL CALLBACK CollectName(HMODULE, LPCSTR, LPSTR Name, LONG_PTR List) {
  if (!IS_INTRESOURCE(Name)) reinterpret_cast<std::vector<std::string>*>(List)->push_back(Name);
  return TRUE;
}

// The names of the module's form resources (RCDATA that holds a text form).
std::vector<std::string> FormResources() {
  std::vector<std::string> Names, Forms;
  EnumResourceNamesA(nullptr, RT_RCDATA, &CollectName, reinterpret_cast<LONG_PTR>(&Names));
  for (const std::string& N : Names) {
    HRSRC R = FindResourceA(nullptr, N.c_str(), RT_RCDATA);
    const char* Data = R ? static_cast<const char*>(LockResource(LoadResource(nullptr, R))) : nullptr;
    if (Data && SizeofResource(nullptr, R) > 7 && std::string(Data, 7) == "object ") Forms.push_back(N);
  }
  return Forms;
}

// The caption as drawn: "&&" is one '&', a single '&' marks the mnemonic and takes no room.
std::string Drawn(const std::string& Caption, bool Prefix) {
  if (!Prefix) return Caption;
  std::string S;
  for (size_t I = 0; I < Caption.size(); ++I) {
    if (Caption[I] == '&' && I + 1 < Caption.size()) ++I;
    S += Caption[I];
  }
  return S;
}

struct TMeasured {
  int Text = 0;   // the caption
  int Glyph = 0;  // the check or radio box beside it
  std::string Face;  // the font the text was measured in
};

// Measures in a DC with the control's font. A check or radio box takes 13 pixels and the gap
// of half a digit's width that the button control leaves before the text.
TMeasured Measure(TControl* C, const std::string& Text, bool Box) {
  TMeasured M;
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, C->Font()->Handle());
  SIZE S{};
  GetTextExtentPoint32A(DC, Text.c_str(), static_cast<int>(Text.size()), &S);
  M.Text = S.cx;
  char Face[LF_FACESIZE] = "";
  GetTextFaceA(DC, LF_FACESIZE, Face);
  M.Face = Face;
  if (Box) {
    INT Digit = 0;
    GetCharWidth32A(DC, '0', '0', &Digit);
    M.Glyph = 13 + Digit / 2;
  }
  SelectObject(DC, Old);
  DeleteDC(DC);
  return M;
}

// The height a word-wrapped label's caption takes at the label's width, as the label draws it.
int WrappedHeight(TCustomLabel* L) {
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, L->Font()->Handle());
  RECT R{0, 0, L->Width(), 0};
  const std::string Caption = L->Caption();
  DrawTextA(DC, Caption.c_str(), -1, &R,
            DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | (L->ShowAccelChar() ? 0 : DT_NOPREFIX));
  SelectObject(DC, Old);
  DeleteDC(DC);
  return R.bottom - R.top;
}

// The bounds a form resource gives each object, by name ("Left", "Top", "Width", "Height",
// "ClientWidth", "ClientHeight").
using TDesign = std::map<std::string, std::map<std::string, int>>;

TDesign DesignOf(const char* Resource) {
  TDesign D;
  String Text;
  if (!FindResourceText(Resource, Text)) return D;
  std::istringstream In(Text);
  std::vector<std::string> Open;
  for (std::string Line; std::getline(In, Line);) {
    const size_t First = Line.find_first_not_of(' ');
    if (First == std::string::npos) continue;
    Line.erase(0, First);
    if (Line.rfind("object ", 0) == 0) {
      Open.push_back(Line.substr(7, Line.find(':') - 7));
    } else if (Line == "end") {
      if (!Open.empty()) Open.pop_back();
    } else if (!Open.empty()) {
      const size_t Eq = Line.find(" = ");
      if (Eq == std::string::npos) continue;
      const std::string Prop = Line.substr(0, Eq);
      if (Prop == "Left" || Prop == "Top" || Prop == "Width" || Prop == "Height" ||
          Prop == "ClientWidth" || Prop == "ClientHeight")
        D[Open.back()][Prop] = std::atoi(Line.c_str() + Eq + 3);
    }
  }
  return D;
}

int TextHeightOf(TFont* Font) {
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ Old = SelectObject(DC, Font->Handle());
  TEXTMETRICA M{};
  GetTextMetricsA(DC, &M);
  SelectObject(DC, Old);
  DeleteDC(DC);
  return M.tmHeight;
}

class FormLayout : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    RegisterClass(TMainForm::StaticClass());
    RegisterClass(TConfigForm::StaticClass());
    RegisterClass(TSaverForm::StaticClass());
    RegisterClass(TActiveForm::StaticClass());
    if (!MainForm) {
      MainForm = Create<TMainForm>(Application);
      KaDrainControl(MainForm->KivControl);
    }
  }
};

TEST_F(FormLayout, EveryCaptionFitsItsControl) {
  struct TForms {
    const char* Resource;
    std::function<TComponent*()> Make;
  } Forms[] = {
      {"TMAINFORM", [] { return MainForm; }},
      {"TCONFIGFORM", [] { return Create<TConfigForm>(Application); }},
      {"TACTIVEFORM", [] { return Create<TActiveForm>(Application); }},
      {"TSAVERFORM", [] { return Create<TSaverForm>(Application); }},
  };
  std::vector<std::string> Checked;
  int Measured = 0;
  for (const auto& F : Forms) {
    TComponent* Root = F.Make();
    ASSERT_NE(Root, nullptr) << F.Resource;
    Checked.push_back(F.Resource);
    for (int I = 0; I < Root->ComponentCount(); ++I) {
      TControl* C = dynamic_cast<TControl*>(Root->Components(I));
      if (!C) continue;
      bool Box = false, Prefix = true;
      if (TCustomLabel* L = dynamic_cast<TCustomLabel*>(C)) {
        if (L->WordWrap()) {
          const int Height = WrappedHeight(L);
          ++Measured;
          EXPECT_LE(Height, L->Height())
              << F.Resource << ": " << L->Name() << " '" << std::string(L->Caption())
              << "' needs " << Height << " pixels of height at its width " << L->Width()
              << ", the control is " << L->Height() << " high";
          continue;
        }
        Prefix = L->ShowAccelChar();
      } else if (dynamic_cast<TCustomCheckBox*>(C) || dynamic_cast<TRadioButton*>(C) ||
                 dynamic_cast<TNotifyRadioButton*>(C)) {
        Box = true;
      } else if (!dynamic_cast<TCustomGroupBox*>(C) && !dynamic_cast<TButton*>(C)) {
        continue;
      }
      const std::string Caption = C->Caption();
      if (Caption.empty() || Caption.find('\n') != std::string::npos) continue;
      const TMeasured M = Measure(C, Drawn(Caption, Prefix), Box);
      ++Measured;
      EXPECT_LE(M.Text + M.Glyph, C->Width())
          << F.Resource << ": " << C->Name() << " '" << Caption << "' needs " << M.Text + M.Glyph
          << " pixels (text " << M.Text << " in " << M.Face << ", box " << M.Glyph << "), the control is "
          << C->Width() << " wide";
    }
    if (Root != MainForm) TObject::Free(Root);
    KaPump(50);
  }
  EXPECT_GT(Measured, 10) << "the captions were found";
  // Every form resource of the program was looked at.
  std::vector<std::string> All = FormResources();
  std::sort(All.begin(), All.end());
  std::sort(Checked.begin(), Checked.end());
  EXPECT_EQ(All, Checked);
}

// The run's resolution is the one the test run asked for, when it asked for one.
TEST_F(FormLayout, ControlsFollowTheScreensResolution) {
  const int PPI = Screen->PixelsPerInch();
  if (const char* Asked = std::getenv("KIV_WINE_LOGPIXELS")) {
    ASSERT_EQ(PPI, std::atoi(Asked));
  }
  HDC DC = GetDC(nullptr);
  ASSERT_EQ(GetDeviceCaps(DC, LOGPIXELSY), PPI);
  ReleaseDC(nullptr, DC);
  // Scaled: within a pixel of the exact ratio; at 96 dpi exactly the resource's.
  auto Near = [&](int Design, int Now) {
    const double Want = Design * PPI / 96.0;
    return PPI == 96 ? Now == Design : Now >= Want - 1 && Now <= Want + 1;
  };
  struct TForms {
    const char* Resource;
    std::function<TCustomForm*()> Make;
  } Forms[] = {
      {"TCONFIGFORM", [] { return Create<TConfigForm>(Application); }},
      {"TACTIVEFORM", [] { return Create<TActiveForm>(Application); }},
  };
  for (const auto& F : Forms) {
    const TDesign Design = DesignOf(F.Resource);
    ASSERT_FALSE(Design.empty()) << F.Resource;
    TCustomForm* Form = F.Make();
    ASSERT_NE(Form, nullptr) << F.Resource;
    EXPECT_EQ(Form->PixelsPerInch(), PPI);
    const auto& Root = Design.at(Form->Name());
    EXPECT_TRUE(Near(Root.at("ClientWidth"), Form->ClientWidth()))
        << F.Resource << " client width " << Form->ClientWidth();
    EXPECT_TRUE(Near(Root.at("ClientHeight"), Form->ClientHeight()))
        << F.Resource << " client height " << Form->ClientHeight();
    int Checked = 0;
    for (int I = 0; I < Form->ComponentCount(); ++I) {
      TControl* C = dynamic_cast<TControl*>(Form->Components(I));
      // Aligned controls and pages are placed by their containers.
      if (!C || C->Align() != alNone || dynamic_cast<TTabSheet*>(C)) continue;
      const auto Found = Design.find(C->Name());
      if (Found == Design.end()) continue;
      const auto& B = Found->second;
      const std::string What = std::string(F.Resource) + ": " + C->Name();
      // An auto-sized label's text gives its size, and its alignment its left edge.
      TCustomLabel* L = dynamic_cast<TCustomLabel*>(C);
      const bool LabelSized = L && L->AutoSize();
      if (!LabelSized) {
        EXPECT_TRUE(Near(B.at("Left"), C->Left())) << What << " left " << C->Left();
        EXPECT_TRUE(Near(B.at("Width"), C->Width())) << What << " width " << C->Width();
      }
      EXPECT_TRUE(Near(B.at("Top"), C->Top())) << What << " top " << C->Top();
      if (TCustomEdit* E = dynamic_cast<TCustomEdit*>(C)) {
        // An edit's height is its font's text height and its border.
        EXPECT_EQ(E->Height(), TextHeightOf(E->Font()) + 8) << What;
        if (PPI == 96) {
          EXPECT_EQ(E->Height(), B.at("Height")) << What;
        }
      } else if (!LabelSized && !dynamic_cast<TCustomComboBox*>(C)) {
        EXPECT_TRUE(Near(B.at("Height"), C->Height())) << What << " height " << C->Height();
      }
      // Own fonts and the form's alike.
      EXPECT_EQ(C->Font()->Height(), MulDiv(-11, PPI, 96)) << What;
      ++Checked;
    }
    EXPECT_GE(Checked, 8) << F.Resource;
    TObject::Free(Form);
    KaPump(50);
  }
}

}  // namespace
