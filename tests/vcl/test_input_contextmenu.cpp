// Context menus by real input: the right button shows the control's PopupMenu at the pointer,
// a control without one shows its parent's, and the context-menu key and Shift+F10 show it
// at the control.
#include "input_test_form.h"

using namespace inputtest;

namespace {

// Watches the menus that open: which menu, for which control, where its window stood; each
// is closed with Escape from a timer inside the menu's loop.
struct TMenuWatch {
  struct TShown {
    TPopupMenu* Menu;
    TComponent* Component;
    RECT Rect;
  };
  std::vector<TShown> Shown;
  TPopupMenu* Opening = nullptr;
  Owned<TTimer> Timer;
  int Ticks = 0;
  explicit TMenuWatch(std::initializer_list<TPopupMenu*> Menus) : Timer(new TTimer(nullptr)) {
    for (TPopupMenu* M : Menus) {
      TMenuItem* I = new TMenuItem(M);
      I->SetCaption("Item");
      M->Items()->Add(I);
      M->OnPopup = MakeMethod<&TMenuWatch::Popup>(this);
    }
    Timer->SetInterval(10);
    Timer->SetOnTimer(MakeMethod<&TMenuWatch::Tick>(this));
  }
  void Popup(TObject* Sender) {
    Opening = static_cast<TPopupMenu*>(Sender);
    Ticks = 0;
  }
  void Tick(TObject*) {
    if (!Opening) return;
    HWND W = FindWindowA("#32768", nullptr);
    if (W && IsWindowVisible(W)) {
      RECT R;
      GetWindowRect(W, &R);
      Shown.push_back({Opening, Opening->PopupComponent(), R});
      Opening = nullptr;
      SendKey(VK_ESCAPE);
    } else if (++Ticks > 200) {
      Opening = nullptr;
      SendKey(VK_ESCAPE);
    }
  }
};

void RightClickAt(TPoint P) {
  MoveTo(P);
  Button(MOUSEEVENTF_RIGHTDOWN);
  Button(MOUSEEVENTF_RIGHTUP);
}

}  // namespace

TEST_F(InputForm, TheRightButtonShowsTheMenuAtThePointerOrThatOfTheParent) {
  TMenuWatch Watch{Form->FormMenu, Form->EditMenu, Form->PanelMenu};
  ShowInFront();
  struct Case {
    TControl* Clicked;
    TPopupMenu* Menu;
    TComponent* Component;
  };
  const Case Cases[] = {
      {Form->Edit1, Form->EditMenu, Form->Edit1},            // its own, not the edit's menu
      {Form->CheckBox1, Form->FormMenu, Form},               // none: the parent's
      {Form->Panel1, Form->PanelMenu, Form->Panel1},
      {Form->Label1, Form->PanelMenu, Form->Label1},         // a windowless control's own
      {Form->RadioButton1, Form->PanelMenu, Form->RadioButton1},
      {Form->GroupBox1, Form->FormMenu, Form},               // a container without one
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Clicked->Name());
    Watch.Shown.clear();
    TPoint P = C.Clicked == Form->GroupBox1
                   ? C.Clicked->ClientToScreen(TPoint(C.Clicked->Width() - 10, C.Clicked->Height() - 10))
                   : CentreOf(C.Clicked);
    RightClickAt(P);
    ASSERT_TRUE(PumpUntil([&] { return !Watch.Shown.empty(); })) << "no menu opened";
    Pump(30);
    ASSERT_EQ(Watch.Shown.size(), 1u) << "one menu per click";
    EXPECT_EQ(Watch.Shown[0].Menu, C.Menu);
    EXPECT_EQ(Watch.Shown[0].Component, C.Component);
    EXPECT_EQ(Watch.Shown[0].Rect.left, P.X);
    EXPECT_EQ(Watch.Shown[0].Rect.top, P.Y);
  }
}

TEST_F(InputForm, TheContextMenuKeysShowTheMenuAtTheFocusedControl) {
  TMenuWatch Watch{Form->FormMenu, Form->EditMenu, Form->PanelMenu};
  ShowInFront();
  Form->Edit1->SetFocus();
  ASSERT_TRUE(PumpUntil([&] { return GetFocus() == Form->Edit1->Handle(); }));
  MoveTo(TPoint(5, 5));  // far from the control: the key's menu does not follow the pointer
  const TPoint At = Form->Edit1->ClientToScreen(TPoint(0, 0));

  SendKey(VK_APPS);
  ASSERT_TRUE(PumpUntil([&] { return !Watch.Shown.empty(); })) << "no menu for the key";
  EXPECT_EQ(Watch.Shown[0].Menu, Form->EditMenu);
  EXPECT_EQ(Watch.Shown[0].Rect.left, At.X);
  EXPECT_EQ(Watch.Shown[0].Rect.top, At.Y);

  Watch.Shown.clear();
  Pump(30);
  SendKey(VK_SHIFT, false);
  SendKey(VK_F10);
  KeyUp(VK_SHIFT);
  ASSERT_TRUE(PumpUntil([&] { return !Watch.Shown.empty(); })) << "no menu for Shift+F10";
  EXPECT_EQ(Watch.Shown[0].Menu, Form->EditMenu);
  EXPECT_EQ(Watch.Shown[0].Rect.left, At.X);
}
