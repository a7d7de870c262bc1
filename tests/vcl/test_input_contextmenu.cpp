// Context menus by real input: the right button shows the control's PopupMenu at the pointer,
// a control without one shows its parent's, and the context-menu key and Shift+F10 show it
// at the control.
#include "input_test_form.h"

#include "freed_memory.h"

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

// ---------------------------------------------------------------------------------------------
// Freed while the menu shows. Freed blocks are filled and kept (freed_memory.h), so a write
// into one is found and a dangling pointer is seen as freed.
namespace {

bool MenuShown() {
  HWND W = FindWindowA("#32768", nullptr);
  return W && IsWindowVisible(W);
}

// Runs Action from a timer inside the menu's loop once the menu shows (or when Now is called).
// A menu still shown a while after it is closed with Escape, and said.
struct TInMenu {
  std::function<void()> Action;
  Owned<TTimer> Timer{new TTimer(nullptr)};
  bool Done = false, StillShown = false;
  int Ticks = 0;
  explicit TInMenu(std::function<void()> AAction) : Action(std::move(AAction)) {
    Timer->SetInterval(10);
    Timer->SetOnTimer(MakeMethod<&TInMenu::Tick>(this));
  }
  void Now(TObject*) {
    Done = true;
    Ticks = 0;
    Action();
  }
  void Tick(TObject*) {
    ++Ticks;
    if (!Done && MenuShown()) {
      Now(nullptr);
    } else if ((Done && Ticks == 30 && MenuShown()) || (!Done && Ticks == 300)) {
      StillShown = Done;
      SendKey(VK_ESCAPE);
    }
  }
};

TMenuItem* AddItem(TPopupMenu* Menu, TComponent* Owner) {
  TMenuItem* I = new TMenuItem(Owner);
  I->SetCaption("Item");
  Menu->Items()->Add(I);
  return I;
}

}  // namespace

TEST_F(InputForm, AMenuFreedWhileItShowsClosesAndIsNotTouchedAgain) {
  struct Case {
    const char* Name;
    bool FreeForm;      // the menu's owner goes, and the menu with it
    bool ItemsOfForm;   // the items are the form's, else the menu's
    bool InOnPopup;     // freed by OnPopup, before the menu shows
  };
  const Case Cases[] = {
      {"the menu, its items the form's", false, true, false},
      {"the menu with its own items", false, false, false},
      {"the form that owns the menu", true, true, false},
      {"the menu, in OnPopup", false, false, true},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TObject::Free(Form);
    Form = Create<TInputTestForm>(nullptr);
    ShowInFront();
    TPopupMenu* Menu = Form->FormMenu;
    TMenuItem* Sub = AddItem(Menu, C.ItemsOfForm ? static_cast<TComponent*>(Form) : Menu);
    AddItem(Menu, C.ItemsOfForm ? static_cast<TComponent*>(Form) : Menu);
    AddItem(Menu, Sub)->SetCaption("Inner");  // a submenu: its item has a menu handle too
    const int Written = freedmem::WritesAfterFree();
    TInMenu In([&] {
      if (C.FreeForm) {
        TObject::Free(Form);
        Form = nullptr;
      } else {
        TObject::Free(Menu);
        Form->FormMenu = nullptr;
      }
    });
    if (C.InOnPopup) Menu->OnPopup = MakeMethod<&TInMenu::Now>(&In);
    const TPoint At = CentreOf(Form->Edit1);
    Menu->Popup(At.X, At.Y);
    ASSERT_TRUE(In.Done) << "the menu never showed";
    EXPECT_TRUE(freedmem::IsFreed(Menu));
    EXPECT_FALSE(In.StillShown) << "the freed menu stayed on the screen";
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "Popup wrote into the freed menu";
    Pump(30);
  }
}

TEST_F(InputForm, APopupComponentFreedWhileItsMenuShowsIsForgotten) {
  ShowInFront();
  struct Case {
    const char* Name;
    bool OwnedByForm;  // the same owner as the menu, or none
  };
  const Case Cases[] = {{"the menu's sibling", true}, {"a control of no owner", false}};
  const TRect Place = Form->Edit2->BoundsRect();
  TWinControl* const Parent = Form->Edit2->Parent();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TEdit* Edit = C.OwnedByForm ? Form->Edit2 : new TEdit(nullptr);
    if (!C.OwnedByForm) {
      Edit->SetBoundsRect(Place);
      Edit->SetParent(Parent);
    }
    Edit->SetPopupMenu(Form->EditMenu);
    if (!Form->EditMenu->Items()->Count()) AddItem(Form->EditMenu, Form);
    struct TClick {
      TPopupMenu* Menu = nullptr;
      bool Clicked = false;
      TComponent* Component = nullptr;
      void Click(TObject*) {
        Clicked = true;
        Component = Menu->PopupComponent();
      }
    } Click;
    Click.Menu = Form->EditMenu;
    Form->EditMenu->Items()->Items(0)->OnClick = MakeMethod<&TClick::Click>(&Click);
    Pump(30);
    TInMenu In([&] {
      ASSERT_EQ(Form->EditMenu->PopupComponent(), Edit);
      TObject::Free(Edit);
      if (Edit == Form->Edit2) Form->Edit2 = nullptr;
      SendKey(VK_DOWN);
      SendKey(VK_RETURN);
    });
    RightClickAt(CentreOf(Edit));
    ASSERT_TRUE(PumpUntil([&] { return Click.Clicked; })) << "the item was not chosen";
    EXPECT_TRUE(freedmem::IsFreed(Edit));
    EXPECT_EQ(Click.Component, nullptr) << "OnClick was handed the freed control";
    EXPECT_EQ(Form->EditMenu->PopupComponent(), nullptr);
  }
}
