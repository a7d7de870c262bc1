// Menu items clicked by the keyboard in a shown popup menu: a chosen entry's OnClick runs once
// the menu closes, and an entry whose submenu opens gets its OnClick before the submenu shows,
// so that its handler can set the submenu's entries up.
#include "input_test_form.h"

#include "freed_memory.h"

using namespace inputtest;

namespace {

bool MenuShown() {
  HWND W = FindWindowA("#32768", nullptr);
  return W && IsWindowVisible(W);
}

// Types Keys once the menu shows; closes a menu still shown long after.
struct TMenuKeys {
  std::vector<WORD> Keys;
  Owned<TTimer> Timer{new TTimer(nullptr)};
  bool Typed = false;
  int Ticks = 0;
  explicit TMenuKeys(std::vector<WORD> AKeys) : Keys(std::move(AKeys)) {
    Timer->SetInterval(10);
    Timer->SetOnTimer(MakeMethod<&TMenuKeys::Tick>(this));
  }
  void Tick(TObject*) {
    ++Ticks;
    if (!Typed && MenuShown()) {
      Typed = true;
      Ticks = 0;
      for (WORD K : Keys) SendKey(K);
    } else if (Ticks > 100 && MenuShown()) {
      SendKey(VK_ESCAPE);
    }
  }
};

struct TClickLog {
  String Log;
  void Click(TObject* Sender) { Log += " " + static_cast<TMenuItem*>(Sender)->Caption(); }
};

TMenuItem* AddEntry(TMenuItem* Parent, TComponent* Owner, const char* Caption, TClickLog* Log) {
  TMenuItem* I = new TMenuItem(Owner);
  I->SetCaption(Caption);
  I->OnClick = MakeMethod<&TClickLog::Click>(Log);
  Parent->Add(I);
  return I;
}

}  // namespace

TEST_F(InputForm, AMenuEntryIsClickedWhenChosenAndWhenItsSubmenuOpens) {
  struct Case {
    const char* Name;
    std::vector<WORD> Keys;
    const char* Log;
  };
  const Case Cases[] = {
      {"a plain entry chosen", {VK_DOWN, VK_DOWN, VK_RETURN}, " Plain"},
      {"a submenu opened and closed", {VK_DOWN, VK_RIGHT, VK_ESCAPE, VK_ESCAPE}, " Sub"},
      {"an entry of a submenu chosen", {VK_DOWN, VK_RIGHT, VK_RETURN}, " Sub Leaf"},
      {"the menu closed at once", {VK_ESCAPE}, ""},
  };
  ShowInFront();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    TClickLog Log;
    Owned<TPopupMenu> Menu(new TPopupMenu(nullptr));
    TMenuItem* Sub = AddEntry(Menu->Items(), Menu.get(), "Sub", &Log);
    AddEntry(Sub, Menu.get(), "Leaf", &Log);
    AddEntry(Menu->Items(), Menu.get(), "Plain", &Log);
    TMenuKeys Keys(C.Keys);
    const TPoint At = CentreOf(Form);
    Menu->Popup(At.X, At.Y);
    Pump(50);  // the chosen entry's command is posted
    EXPECT_TRUE(Keys.Typed) << "the menu never showed";
    EXPECT_EQ(Log.Log, C.Log);
  }
}

// An entry whose handler frees it, the whole menu, or raises, as its submenu opens: the menu is
// closed or goes on, and nothing freed is touched.
TEST_F(InputForm, AnEntryWhoseSubmenuOpensMayFreeItselfOrItsMenuOrRaise) {
  enum TDoing { dFreeItem, dFreeMenu, dRaise };
  struct Case {
    const char* Name;
    TDoing Doing;
  };
  const Case Cases[] = {
      {"frees its entry", dFreeItem}, {"frees the menu", dFreeMenu}, {"raises", dRaise}};
  ShowInFront();
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    std::vector<std::string> Errors;
    struct TCatch {
      std::vector<std::string>* Errors;
      void Catch(TObject*, Exception* E) { Errors->push_back(E->Message); }
    } Catcher{&Errors};
    const TExceptionEvent Saved = Application->OnException;
    Application->OnException = MakeMethod<&TCatch::Catch>(&Catcher);
    TPopupMenu* Menu = new TPopupMenu(nullptr);
    struct TSubHandler {
      TPopupMenu** Menu;
      TDoing Doing;
      int Calls = 0;
      void Click(TObject* Sender) {
        ++Calls;
        if (Doing == dFreeItem) TObject::Free(Sender);
        if (Doing == dFreeMenu) {
          TObject::Free(*Menu);
          *Menu = nullptr;
        }
        if (Doing == dRaise) throw Exception("The handler failed");
      }
    } Handler{&Menu, C.Doing};
    TMenuItem* Sub = new TMenuItem(Menu);
    Sub->SetCaption("Sub");
    Sub->OnClick = MakeMethod<&TSubHandler::Click>(&Handler);
    Menu->Items()->Add(Sub);
    TMenuItem* Leaf = new TMenuItem(Menu);
    Leaf->SetCaption("Leaf");
    Sub->Add(Leaf);
    const int Written = freedmem::WritesAfterFree();
    TMenuKeys Keys({VK_DOWN, VK_RIGHT});
    const TPoint At = CentreOf(Form);
    Menu->Popup(At.X, At.Y);
    Pump(50);
    Application->OnException = Saved;
    EXPECT_EQ(Handler.Calls, 1);
    EXPECT_EQ(freedmem::WritesAfterFree(), Written) << "written into a freed block";
    EXPECT_FALSE(MenuShown());
    EXPECT_EQ(Errors, C.Doing == dRaise ? std::vector<std::string>{"The handler failed"}
                                        : std::vector<std::string>{});
    TObject::Free(Menu);
  }
}
