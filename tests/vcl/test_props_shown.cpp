// Published properties changed on a shown window: what the window shows and does afterwards,
// with what was read and typed kept. A windowless label turns grey and back when disabled and
// enabled; a memo's Enter breaks a line only with WantReturns, as read and as changed; an
// edit made again for a style keeps its text, selection, focus and modified flag; a group box
// and a page control lay out their controls again when their font changes.
#include <gtest/gtest.h>

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <string>

#include "comctrls.h"
#include "extctrls.h"
#include "stdctrls.h"
#include "stream.h"
#include "ui_support.h"

using uitest::Owned;

namespace {

const char kShownForm[] =
    "object ShownForm: TForm\n"
    "  Left = 120\n  Top = 120\n  Width = 360\n  Height = 260\n"
    "  Color = clWhite\n"
    "  object Label1: TLabel\n    Left = 8\n    Top = 8\n    Width = 160\n    Height = 24\n"
    "    AutoSize = False\n    Caption = 'WWWWWWWW'\n    Color = clWhite\n"
    "    Font.Color = clRed\n    Font.Height = -20\n    Font.Style = [fsBold]\n  end\n"
    "  object Wants: TMemo\n    Left = 8\n    Top = 40\n    Width = 150\n    Height = 80\n"
    "    WantReturns = True\n  end\n"
    "  object Refuses: TMemo\n    Left = 170\n    Top = 40\n    Width = 150\n    Height = 80\n"
    "    WantReturns = False\n  end\n"
    "  object Group: TGroupBox\n    Left = 8\n    Top = 170\n    Width = 150\n    Height = 60\n"
    "    Caption = 'Group'\n"
    "    object Inside: TPanel\n      Align = alClient\n      ParentFont = False\n    end\n  end\n"
    "  object Pages: TPageControl\n    Left = 170\n    Top = 130\n    Width = 170\n    Height = 100\n"
    "    object Sheet1: TTabSheet\n      Caption = 'Sheet'\n    end\n  end\n"
    "end\n";

class ShownProps : public ::testing::Test {
protected:
  void SetUp() override {
    Form.reset(CreateNew<TForm>(nullptr));
    ReadComponentText(Form.get(), kShownForm, "SHOWNFORM");
    Form->Show();
    SetForegroundWindow(Form->Handle());
    ASSERT_TRUE(uitest::PumpUntil([&] { return GetForegroundWindow() == Form->Handle(); }));
    uitest::Pump(50);
  }
  template <class T> T* Find(const char* Name) {
    return dynamic_cast<T*>(Form->FindComponent(Name));
  }
  // The pixels of a windowless control on its parent's window, by colour.
  struct TInk {
    int Font = 0, Shadow = 0;
  };
  TInk InkOf(TControl* C, COLORREF FontColor) {
    uitest::Pump(50);  // whatever the change invalidated is painted; nothing else is asked for
    TInk Ink;
    HDC DC = GetDC(Form->Handle());
    const COLORREF Shadow = GetSysColor(COLOR_BTNSHADOW);
    for (int Y = C->Top(); Y < C->Top() + C->Height(); ++Y)
      for (int X = C->Left(); X < C->Left() + C->Width(); ++X) {
        const COLORREF P = GetPixel(DC, X, Y);
        Ink.Font += P == FontColor;
        Ink.Shadow += P == Shadow;
      }
    ReleaseDC(Form->Handle(), DC);
    return Ink;
  }
  static void Key(WORD Vk) {
    INPUT In[2] = {};
    In[0].type = In[1].type = INPUT_KEYBOARD;
    In[0].ki.wVk = In[1].ki.wVk = Vk;
    In[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, In, sizeof(INPUT));
  }
  Owned<TForm> Form;
};

}  // namespace

// Enabled on a shown label repaints it: the grey of a disabled caption, then its font colour.
TEST_F(ShownProps, LabelEnabledRepaintsTheShownLabel) {
  TLabel* L = Find<TLabel>("Label1");
  ASSERT_NE(L, nullptr);
  const COLORREF Red = RGB(255, 0, 0);
  TInk Ink = InkOf(L, Red);
  ASSERT_GT(Ink.Font, 0) << "the caption in its font colour after load";
  EXPECT_EQ(Ink.Shadow, 0);

  struct Row {
    bool Enabled;
    bool FontInk, ShadowInk;
  };
  const Row Rows[] = {{false, false, true}, {true, true, false}, {false, false, true}};
  for (const Row& R : Rows) {
    L->SetEnabled(R.Enabled);
    Ink = InkOf(L, Red);
    EXPECT_EQ(Ink.Font > 0, R.FontInk) << "Enabled = " << R.Enabled;
    EXPECT_EQ(Ink.Shadow > 0, R.ShadowInk) << "Enabled = " << R.Enabled;
    EXPECT_EQ(L->Caption(), "WWWWWWWW");
  }
}

// Enter in a memo with no default button on the form: a line break only where WantReturns is
// true, as read and after a change on the shown memo; the text typed before is kept.
TEST_F(ShownProps, MemoWantReturnsAsReadAndAsChanged) {
  struct Row {
    const char* Memo;
    int Change;  // -1: as read; else the value set on the shown memo
    bool Breaks;
  };
  const Row Rows[] = {
      {"Wants", -1, true},
      {"Refuses", -1, false},
      {"Wants", 0, false},
      {"Refuses", 1, true},
  };
  for (const Row& R : Rows) {
    TMemo* M = Find<TMemo>(R.Memo);
    ASSERT_NE(M, nullptr) << R.Memo;
    M->SetText("ab");
    if (R.Change >= 0) M->SetWantReturns(R.Change != 0);
    M->SetFocus();
    M->SetSelStart(1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return GetFocus() == M->Handle(); })) << R.Memo;
    Key(VK_RETURN);
    uitest::Pump(100);
    const String Want = R.Breaks ? "a\r\nb" : "ab";
    EXPECT_EQ(M->Text(), Want) << R.Memo << " change " << R.Change;
    EXPECT_EQ(Form->Visible(), true) << "Enter closed nothing";
  }
}

// A style the edit control takes only when it is made, changed on the focused shown edit: the
// new window has it, and what the user typed and selected stays.
TEST_F(ShownProps, EditMadeAgainKeepsWhatTheUserSees) {
  struct Row {
    const char* Name;
    std::function<void(TEdit*)> Change;
    int Index;  // GWL_STYLE or GWL_EXSTYLE
    DWORD Bit;
    bool On;
    const char* Text;
  };
  const Row Rows[] = {
      {"CharCase upper", [](TEdit* E) { E->SetCharCase(ecUpperCase); }, GWL_STYLE, ES_UPPERCASE, true, "ABCDEF"},
      {"CharCase lower", [](TEdit* E) { E->SetCharCase(ecLowerCase); }, GWL_STYLE, ES_LOWERCASE, true, "abcdef"},
      {"HideSelection", [](TEdit* E) { E->SetHideSelection(false); }, GWL_STYLE, ES_NOHIDESEL, true, "abcDEF"},
      {"OEMConvert", [](TEdit* E) { E->SetOEMConvert(true); }, GWL_STYLE, ES_OEMCONVERT, true, "abcDEF"},
      {"BorderStyle", [](TEdit* E) { E->SetBorderStyle(bsNone); }, GWL_EXSTYLE, WS_EX_CLIENTEDGE, false, "abcDEF"},
  };
  for (const Row& R : Rows) {
    Owned<TEdit> E(Create<TEdit>(Form.get()));
    E->SetParent(Form.get());
    E->SetBounds(8, 140, 150, 21);
    E->SetText("abcDEF");
    E->SetFocus();
    ASSERT_TRUE(uitest::PumpUntil([&] { return GetFocus() == E->Handle(); })) << R.Name;
    E->SetSelStart(2);
    E->SetSelLength(3);
    E->SetModified(true);
    const bool Before = (GetWindowLongA(E->Handle(), R.Index) & R.Bit) != 0;
    EXPECT_NE(Before, R.On) << R.Name << ": the style as made";

    const HWND Old = E->Handle();
    R.Change(E.get());
    uitest::Pump(30);
    EXPECT_NE(E->Handle(), Old) << R.Name << ": made again";
    EXPECT_EQ((GetWindowLongA(E->Handle(), R.Index) & R.Bit) != 0, R.On) << R.Name;
    EXPECT_EQ(E->Text(), R.Text) << R.Name;
    EXPECT_EQ(E->SelStart(), 2) << R.Name;
    EXPECT_EQ(E->SelLength(), 3) << R.Name;
    EXPECT_TRUE(E->Modified()) << R.Name;
    EXPECT_EQ(GetFocus(), E->Handle()) << R.Name;
  }
}

// Enabled = False on the focused control of the active form: the form's window takes the
// focus (a disabled window holds none), and Tab goes on from there; a control without the
// focus is disabled without moving it.
TEST_F(ShownProps, DisablingTheFocusedControlLeavesTheFocusOnTheForm) {
  TMemo* Wants = Find<TMemo>("Wants");
  TMemo* Refuses = Find<TMemo>("Refuses");
  Wants->SetFocus();
  ASSERT_TRUE(uitest::PumpUntil([&] { return GetFocus() == Wants->Handle(); }));

  Wants->SetEnabled(false);
  uitest::Pump(30);
  EXPECT_FALSE(IsWindowEnabled(Wants->Handle()));
  EXPECT_EQ(GetFocus(), Form->Handle());
  EXPECT_NE(Form->ActiveControl(), Wants);
  Key(VK_TAB);
  EXPECT_TRUE(uitest::PumpUntil([&] { return GetFocus() == Refuses->Handle(); }))
      << "Tab from the form reaches the next enabled control";

  Wants->SetEnabled(true);
  Wants->SetEnabled(false);
  uitest::Pump(30);
  EXPECT_EQ(GetFocus(), Refuses->Handle()) << "the focus elsewhere stays";
}

// A font change on a shown container whose client area follows its font: the group box's
// caption, the page control's tabs. Its aligned controls move to the new client area.
TEST_F(ShownProps, ContainerFontMovesItsControls) {
  TGroupBox* Group = Find<TGroupBox>("Group");
  TPanel* Inside = Find<TPanel>("Inside");
  TPageControl* Pages = Find<TPageControl>("Pages");
  TTabSheet* Sheet = Find<TTabSheet>("Sheet1");
  ASSERT_TRUE(Group && Inside && Pages && Sheet);
  auto CaptionHeight = [](TFont* F) {
    HDC DC = GetDC(nullptr);
    HGDIOBJ Old = SelectObject(DC, F->Handle());
    TEXTMETRICA TM;
    GetTextMetricsA(DC, &TM);
    SelectObject(DC, Old);
    ReleaseDC(nullptr, DC);
    return static_cast<int>(TM.tmHeight);
  };
  auto PagesArea = [&] {
    RECT C;
    GetClientRect(Pages->Handle(), &C);
    SendMessageA(Pages->Handle(), TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&C));
    return C;
  };
  for (int Height : {-11, -24, -11}) {
    Group->Font()->SetHeight(Height);
    Pages->Font()->SetHeight(Height);
    uitest::Pump(30);
    EXPECT_EQ(Inside->Top(), CaptionHeight(Group->Font())) << "font height " << Height;
    const RECT Area = PagesArea();
    EXPECT_EQ(Sheet->Top(), Area.top) << "font height " << Height;
    EXPECT_EQ(Sheet->Height(), Area.bottom - Area.top) << "font height " << Height;
  }
}
