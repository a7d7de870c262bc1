// A one-line edit's AutoSize: the height follows the font (its text height plus the edit's
// border), after loading and whenever the font changes; without AutoSize the height stays.
#include "stdctrls.h"
#include "stream.h"
#include "test_forms_util.h"

namespace {

// Tahoma with a cell of 24 pixels has a text height of exactly 24; MS Sans Serif 8 at 96 dpi
// has 13, which with the sunken border gives the 21 of every edit in a form resource.
const char* const Big = "    Font.Name = 'Tahoma'\n    Font.Height = 24\n";

struct TLoadCase {
  const char* Name;
  const char* FormLines;  // the form's own properties
  const char* EditLines;  // the edit's
  int Height;             // after loading
};

std::ostream& operator<<(std::ostream& S, const TLoadCase& C) { return S << C.Name; }

class EditAutoSize : public ::testing::TestWithParam<TLoadCase> {};

// The form as a resource gives it: the edit's Height line comes first, as the writer puts it.
TForm* ReadForm(const String& FormLines, const String& EditLines) {
  TForm* F = CreateNew<TForm>(nullptr);
  ReadComponentText(F,
                    "object AutoSizeForm: TForm\n" + FormLines +
                        "  object Edit1: TEdit\n"
                        "    Left = 8\n    Top = 8\n    Width = 120\n    Height = 50\n" +
                        EditLines + "  end\nend\n",
                    "AUTOSIZE");
  return F;
}

TEST_P(EditAutoSize, HeightAfterLoading) {
  const TLoadCase& C = GetParam();
  TOwned<TForm> F(ReadForm(C.FormLines, C.EditLines));
  TEdit* E = static_cast<TEdit*>(F->FindComponent("Edit1"));
  ASSERT_NE(E, nullptr);
  EXPECT_EQ(E->Height(), C.Height);
  EXPECT_EQ(E->Width(), 120);
  F->Show();
  RECT R;
  GetWindowRect(E->Handle(), &R);
  EXPECT_EQ(R.bottom - R.top, C.Height) << "the window has the height too";
}

const String SansSerif = "  Font.Name = 'MS Sans Serif'\n  Font.Height = -11\n";

INSTANTIATE_TEST_SUITE_P(
    Rows, EditAutoSize,
    ::testing::Values(
        TLoadCase{"DialogFont", SansSerif.c_str(), "", 21},
        TLoadCase{"OwnFont24", "", Big, 32},
        TLoadCase{"ParentFont24", "  Font.Name = 'Tahoma'\n  Font.Height = 24\n", "", 32},
        TLoadCase{"FlatBorder", "", "    Ctl3D = False\n    Font.Name = 'Tahoma'\n    Font.Height = 24\n", 30},
        TLoadCase{"AutoSizeFalse", "", "    AutoSize = False\n    Font.Name = 'Tahoma'\n    Font.Height = 24\n", 50},
        TLoadCase{"NoBorder", "", "    BorderStyle = bsNone\n    Font.Name = 'Tahoma'\n    Font.Height = 24\n", 50}),
    [](const ::testing::TestParamInfo<TLoadCase>& I) { return String(I.param.Name); });

// After loading, on a shown edit: a font change resizes an auto-sized edit and its window,
// leaves one without AutoSize alone, and turning AutoSize on applies the font at once.
TEST(EditAutoSizeChange, FontChangedAfterLoading) {
  TOwned<TForm> F(ReadForm(SansSerif, ""));
  TEdit* E = static_cast<TEdit*>(F->FindComponent("Edit1"));
  ASSERT_NE(E, nullptr);
  F->Show();
  E->SetText("typed");
  ASSERT_EQ(E->Height(), 21);

  E->Font()->SetName("Tahoma");
  E->Font()->SetHeight(24);
  EXPECT_EQ(E->Height(), 32);
  RECT R;
  GetWindowRect(E->Handle(), &R);
  EXPECT_EQ(R.bottom - R.top, 32);
  EXPECT_EQ(String(E->Text()), "typed");

  E->SetAutoSize(false);
  E->Font()->SetHeight(-11);
  E->Font()->SetName("MS Sans Serif");
  EXPECT_EQ(E->Height(), 32) << "AutoSize false keeps the height";
  E->SetAutoSize(true);
  EXPECT_EQ(E->Height(), 21);

  // The flat border is thinner, on the shown edit and on one without a window alike.
  E->SetCtl3D(false);
  EXPECT_EQ(E->Height(), 19);
  GetWindowRect(E->Handle(), &R);
  EXPECT_EQ(R.bottom - R.top, 19);
  EXPECT_EQ(String(E->Text()), "typed");
  TOwned<TEdit> Loose(Create<TEdit>(nullptr));
  Loose->SetCtl3D(false);
  EXPECT_EQ(Loose->Height(), 19);

  // The form's font reaches an edit that takes its parent's.
  TOwned<TForm> G(ReadForm(SansSerif, ""));
  TEdit* P = static_cast<TEdit*>(G->FindComponent("Edit1"));
  G->Font()->SetName("Tahoma");
  G->Font()->SetHeight(24);
  EXPECT_EQ(P->Height(), 32);

  // A memo is not auto-sized.
  TOwned<TMemo> M(Create<TMemo>(nullptr));
  M->SetHeight(50);
  M->Font()->SetHeight(24);
  EXPECT_EQ(M->Height(), 50);
}

}  // namespace
