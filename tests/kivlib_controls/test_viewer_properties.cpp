// The viewers publish the platform's popup-menu, dragging, input-method and owner-draw
// properties exactly where and in the order their classes list them; a form resource that sets
// every one of them loads, and each viewer shows its own popup menu on a right click.
#include "controls_test_support.h"
#include "extctrls.h"
#include "stream.h"

#include <string>
#include <vector>

using namespace ctltest;

namespace {

// A form that names the handlers a resource of viewers binds.
class TViewerPropsForm : public TForm {
  KIV_CLASS(TViewerPropsForm)
public:
  explicit TViewerPropsForm(TComponent* AOwner) : TForm(AOwner) {}
  TViewerPropsForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}
  // These fields carry the object names of the resource text. Nothing here assigns them: reading
  // the resource does, and the drag test then uses them directly.
  TPopupMenu* Menu1 = nullptr;
  TKivEdit* Edit1 = nullptr;
  TKivUpDown* UpDown1 = nullptr;
  TKivCheckBox* CheckBox1 = nullptr;
  TKivListBox* ListBox1 = nullptr;
  TKivComboBox* ComboBox1 = nullptr;
  TKivRadioButton* RadioButton1 = nullptr;
  TKivCorners* Corners1 = nullptr;
  // Shared by all four drag handlers, so a zero proves that no drag event of any kind arrived.
  int Drags = 0;
  // The last argument, the acceptance flag, is left as it came. The drops in the drag test succeed
  // only because it arrives as true.
  void ViewerDragOver(TObject*, TObject*, int, int, TDragState, bool&) { ++Drags; }
  TObject* DropTarget = nullptr;
  TObject* DropSource = nullptr;
  // Keeps both ends of the drop, so a test can tell which viewer received which.
  void ViewerDragDrop(TObject* Sender, TObject* Source, int, int) {
    ++Drags;
    DropTarget = Sender;
    DropSource = Source;
  }
  void ViewerStartDrag(TObject*, TDragObject*&) { ++Drags; }
  void ViewerEndDrag(TObject*, TObject*, int, int) { ++Drags; }
  // The owner-draw handlers do nothing; they exist so that the resource has something to bind to.
  void ViewerDrawItem(TWinControl*, int, TRect, TOwnerDrawState) {}
  void ViewerMeasureItem(TWinControl*, int, int&) {}
};

}  // namespace

// Registers fields and handlers under their names. The resource refers to them by text, as in
// OnDragDrop = ViewerDragDrop, so a new handler used there must be listed here as well.
KIV_BEGIN_CLASS(TViewerPropsForm, TForm)
  KIV_FIELD(Menu1)
  KIV_FIELD(Edit1)
  KIV_FIELD(UpDown1)
  KIV_FIELD(CheckBox1)
  KIV_FIELD(ListBox1)
  KIV_FIELD(ComboBox1)
  KIV_FIELD(RadioButton1)
  KIV_FIELD(Corners1)
  KIV_METHOD(ViewerDragOver)
  KIV_METHOD(ViewerDragDrop)
  KIV_METHOD(ViewerStartDrag)
  KIV_METHOD(ViewerEndDrag)
  KIV_METHOD(ViewerDrawItem)
  KIV_METHOD(ViewerMeasureItem)
KIV_END_CLASS

TEST(ViewerProperties, EachViewerPublishesItsListInOrder) {
  // A viewer class and the names it must publish itself, in order.
  struct Case {
    const TMetaClass* Class;
    std::vector<std::string> Names;
  };
  // Order matters within each list: TKivComboBox has DragMode before DragCursor, while the other
  // draggable viewers have them the other way round. TKivUpDown has no drag properties, which is
  // why the tests below treat it apart.
  const Case Cases[] = {
      {TKivEdit::StaticClass(),
       {"Controller", "InvalidityAllowed", "NotifyImmediacy", "OnValidateOrChange", "OnChange", "Color", "ColorInvalid", "AutoSelect", "AutoSize", "BorderStyle", "CharCase", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font", "HideSelection", "ImeMode", "ImeName", "MaxLength", "OEMConvert", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PasswordChar", "PopupMenu", "ReadOnly", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"}},
      {TKivUpDown::StaticClass(),
       {"Associate", "AlignButton", "ArrowKeys", "Enabled", "Hint", "Increment", "Orientation", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "Wrap", "OnChanging", "OnClick", "OnEnter", "OnExit", "OnMouseDown", "OnMouseMove", "OnMouseUp"}},
      {TKivCheckBox::StaticClass(),
       {"Controller", "Alignment", "AllowGrayed", "Caption", "Color", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "State", "TabOrder", "TabStop", "Visible", "OnClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"}},
      {TKivListBox::StaticClass(),
       {"Controller", "Align", "BorderStyle", "Color", "Columns", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font", "ImeMode", "ImeName", "IntegralHeight", "ItemHeight", "Items", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Style", "TabOrder", "TabStop", "TabWidth", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnDrawItem", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMeasureItem", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"}},
      {TKivComboBox::StaticClass(),
       {"Controller", "Color", "Ctl3D", "DragMode", "DragCursor", "DropDownCount", "Enabled", "Font", "ImeMode", "ImeName", "ItemHeight", "Items", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "Sorted", "TabOrder", "TabStop", "Visible", "OnChange", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnDrawItem", "OnDropDown", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMeasureItem", "OnStartDrag"}},
      {TKivRadioButton::StaticClass(),
       {"Controller", "Alignment", "Caption", "Color", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"}},
      {TKivCorners::StaticClass(),
       {"Controller", "Color", "Picture", "OnCornerChange", "Align", "Ctl3D", "DragCursor", "DragMode", "Enabled", "Font", "ParentColor", "ParentCtl3D", "ParentFont", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop", "Visible", "OnClick", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnStartDrag"}},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Class->ClassName());
    // OwnProps is compared as a whole, so a missing, extra or misplaced name fails. The lookup by
    // name afterwards checks that each property can also be found the way a reader by name would
    // ask for it.
    std::vector<std::string> Own;
    for (const TPropInfo& P : C.Class->OwnProps()) Own.push_back(P.Name);
    EXPECT_EQ(Own, C.Names);
    for (const std::string& N : C.Names) EXPECT_NE(GetPropInfo(C.Class, N), nullptr) << N;
  }
}

namespace {

// Each viewer sets the properties under test to values the test can recognise, for example
// crHandPoint on the edit and crCross on the others. UpDown1 sets just its popup menu, and the
// owner-draw events appear only on the list box and the combo box, which publish them.
const char* const ViewersText = R"(object ViewerPropsForm: TViewerPropsForm
  Left = 60
  Top = 60
  ClientWidth = 420
  ClientHeight = 260
  Position = poDesigned
  object Menu1: TPopupMenu
  end
  object Edit1: TKivEdit
    Left = 8
    Top = 8
    Width = 100
    Height = 21
    DragCursor = crHandPoint
    DragMode = dmAutomatic
    ImeMode = imClose
    ImeName = 'An input method'
    PopupMenu = Menu1
    OnDragDrop = ViewerDragDrop
    OnDragOver = ViewerDragOver
    OnEndDrag = ViewerEndDrag
    OnStartDrag = ViewerStartDrag
  end
  object UpDown1: TKivUpDown
    Left = 110
    Top = 8
    Width = 16
    Height = 21
    PopupMenu = Menu1
  end
  object CheckBox1: TKivCheckBox
    Left = 8
    Top = 40
    Width = 100
    Height = 17
    Caption = 'Check'
    DragCursor = crCross
    DragMode = dmAutomatic
    PopupMenu = Menu1
    OnDragDrop = ViewerDragDrop
    OnDragOver = ViewerDragOver
    OnEndDrag = ViewerEndDrag
    OnStartDrag = ViewerStartDrag
  end
  object ListBox1: TKivListBox
    Left = 140
    Top = 8
    Width = 120
    Height = 80
    DragCursor = crCross
    DragMode = dmAutomatic
    ImeMode = imOpen
    ImeName = 'An input method'
    ItemHeight = 22
    PopupMenu = Menu1
    Style = lbOwnerDrawFixed
    OnDragDrop = ViewerDragDrop
    OnDragOver = ViewerDragOver
    OnDrawItem = ViewerDrawItem
    OnEndDrag = ViewerEndDrag
    OnMeasureItem = ViewerMeasureItem
    OnStartDrag = ViewerStartDrag
  end
  object ComboBox1: TKivComboBox
    Left = 280
    Top = 8
    Width = 120
    Height = 21
    DragMode = dmAutomatic
    DragCursor = crCross
    ImeMode = imDisable
    ImeName = 'An input method'
    ItemHeight = 18
    PopupMenu = Menu1
    OnDragDrop = ViewerDragDrop
    OnDragOver = ViewerDragOver
    OnDrawItem = ViewerDrawItem
    OnEndDrag = ViewerEndDrag
    OnMeasureItem = ViewerMeasureItem
    OnStartDrag = ViewerStartDrag
  end
  object RadioButton1: TKivRadioButton
    Left = 8
    Top = 70
    Width = 100
    Height = 17
    Caption = 'Radio'
    DragCursor = crCross
    DragMode = dmAutomatic
    PopupMenu = Menu1
    OnDragDrop = ViewerDragDrop
    OnDragOver = ViewerDragOver
    OnEndDrag = ViewerEndDrag
    OnStartDrag = ViewerStartDrag
  end
  object Corners1: TKivCorners
    Left = 140
    Top = 100
    Width = 160
    Height = 120
    DragCursor = crCross
    DragMode = dmAutomatic
    PopupMenu = Menu1
    OnDragDrop = ViewerDragDrop
    OnDragOver = ViewerDragOver
    OnEndDrag = ViewerEndDrag
    OnStartDrag = ViewerStartDrag
  end
end
)";

// The popups that open, closed again with Escape by a timer inside the menu's loop.
struct TMenuWatch {
  std::vector<TComponent*> Shown;  // the popup component of each
  // Set from the moment a popup is announced until its Escape has been decided on; while it is
  // null the ticks do nothing.
  TPopupMenu* Opening = nullptr;
  // The timer is created without an owner, so this holder is what frees it.
  Owned<TTimer> Timer;
  int Ticks = 0;
  // Gives the menu one item to show and hooks both events to this object. The handlers keep its
  // address, so it must stay alive and in place for as long as the menu can pop up or the timer
  // can tick.
  explicit TMenuWatch(TPopupMenu* Menu) : Timer(new TTimer(nullptr)) {
    TMenuItem* I = new TMenuItem(Menu);
    I->SetCaption("Item");
    Menu->Items()->Add(I);
    Menu->OnPopup = MakeMethod<&TMenuWatch::Popup>(this);
    Timer->SetInterval(10);
    Timer->SetOnTimer(MakeMethod<&TMenuWatch::Tick>(this));
  }
  // OnPopup comes before the menu is on the screen, so there is nothing to close yet. It only arms
  // Tick and restarts its count.
  void Popup(TObject* Sender) {
    Opening = static_cast<TPopupMenu*>(Sender);
    Ticks = 0;
  }
  // The menu runs its own message loop and the click does not get past it until the menu closes.
  // Timer messages are still dispatched in that loop, so the closing is done from here.
  void Tick(TObject*) {
    if (!Opening) return;
    // #32768 is the window class the system gives to menus.
    HWND W = FindWindowA("#32768", nullptr);
    // Ticks grows only while no menu is visible. After 200 such ticks of 10 ms, about two seconds
    // at the least, the popup is recorded and Escape sent anyway, so an unseen menu cannot hang
    // the test.
    if ((W && IsWindowVisible(W)) || ++Ticks > 200) {
      Shown.push_back(Opening->PopupComponent());
      // Cleared before the key is sent, so that a further tick while the menu is closing neither
      // records the popup again nor sends a second Escape.
      Opening = nullptr;
      // Straight into the input queue: the menu's own loop must read the key.
      INPUT In[2] = {};
      // Element 0 presses Escape and element 1 releases it; without the release the key would stay
      // down for the tests that follow.
      In[0].type = In[1].type = INPUT_KEYBOARD;
      In[0].ki.wVk = In[1].ki.wVk = VK_ESCAPE;
      In[1].ki.dwFlags = KEYEVENTF_KEYUP;
      SendInput(2, In, sizeof(INPUT));
    }
  }
};

}  // namespace

// First checks that the values in the resource text arrived in the components, then right-clicks
// each viewer and checks that the shared menu names that viewer as its popup component.
TEST(ViewerProperties, AResourceSettingThemLoadsAndEachViewerShowsItsPopupMenu) {
  Owned<TViewerPropsForm> F(CreateNew<TViewerPropsForm>(nullptr));
  ReadComponentText(F.get(), ViewersText, "TVIEWERPROPSFORM");
  TPopupMenu* Menu = dynamic_cast<TPopupMenu*>(F->FindComponent("Menu1"));
  ASSERT_NE(Menu, nullptr);
  // The order is used again below: Viewers[0] is the edit, [3] the list box and [4] the combo box.
  // The static casts rely on it, so a new name belongs at the end.
  const char* Names[] = {"Edit1", "UpDown1", "CheckBox1", "ListBox1", "ComboBox1",
                         "RadioButton1", "Corners1"};
  std::vector<TWinControl*> Viewers;
  for (const char* N : Names) {
    SCOPED_TRACE(N);
    TWinControl* C = dynamic_cast<TWinControl*>(F->FindComponent(N));
    ASSERT_NE(C, nullptr);
    Viewers.push_back(C);
    EXPECT_EQ(C->PopupMenu(), Menu);
    // TKivUpDown publishes no drag properties and the resource sets none on it.
    if (C->ClassType() != TKivUpDown::StaticClass()) {
      EXPECT_EQ(C->DragMode(), dmAutomatic);
      EXPECT_TRUE(C->OnStartDrag.Assigned() && C->OnDragOver.Assigned() &&
                  C->OnDragDrop.Assigned() && C->OnEndDrag.Assigned());
    }
  }
  TKivEdit* E = static_cast<TKivEdit*>(Viewers[0]);
  EXPECT_EQ(E->DragCursor(), crHandPoint);
  EXPECT_EQ(E->ImeMode(), imClose);
  EXPECT_EQ(E->ImeName(), "An input method");
  TKivListBox* L = static_cast<TKivListBox*>(Viewers[3]);
  EXPECT_EQ(L->Style(), lbOwnerDrawFixed);
  EXPECT_EQ(L->ItemHeight(), 22);
  EXPECT_EQ(L->ImeMode(), imOpen);
  EXPECT_TRUE(L->OnDrawItem.Assigned() && L->OnMeasureItem.Assigned());
  // Item height and owner-draw handlers are set for this one too, yet they must not turn it into
  // an owner-drawn style.
  TKivComboBox* Cb = static_cast<TKivComboBox*>(Viewers[4]);
  EXPECT_EQ(Cb->ImeMode(), imDisable);
  EXPECT_EQ(Cb->ItemHeight(), 18);
  EXPECT_EQ(Cb->Style(), csDropDownList) << "the viewer stays a drop-down list";

  // Hooked up before the first click, since an unwatched menu would stay open and hold the test in
  // its loop.
  TMenuWatch Watch(Menu);
  ShowInFront(F.get());
  for (TWinControl* C : Viewers) {
    SCOPED_TRACE(C->Name());
    // All viewers share one menu and one record; emptying it makes Shown[0] the popup of this
    // viewer.
    Watch.Shown.clear();
    ClickAt(CentreOf(C), true);
    ASSERT_TRUE(PumpUntil([&] { return !Watch.Shown.empty(); })) << "no menu opened";
    EXPECT_EQ(Watch.Shown[0], C);
    // Lets messages left over from the closing menu be handled before the next click.
    Pump(20);
  }
  // Six of the seven viewers have DragMode dmAutomatic, so a right press taken for a left one
  // would show up here.
  EXPECT_EQ(F->Drags, 0) << "a right click starts no drag";
}

// Each viewer that drags automatically is dragged by the left button onto another viewer.
TEST(ViewerProperties, TheViewersDragOntoEachOther) {
  Owned<TViewerPropsForm> F(CreateNew<TViewerPropsForm>(nullptr));
  ReadComponentText(F.get(), ViewersText, "TVIEWERPROPSFORM");
  ShowInFront(F.get());
  struct Case {
    TWinControl* Source;
    TWinControl* Target;
  };
  // Five viewers are dropped on the edit. The edit needs another target than itself, so it goes to
  // the check box. The up-down control is left out because it has no automatic drag mode.
  const Case Cases[] = {
      {F->CheckBox1, F->Edit1},    {F->ListBox1, F->Edit1}, {F->ComboBox1, F->Edit1},
      {F->RadioButton1, F->Edit1}, {F->Corners1, F->Edit1}, {F->Edit1, F->CheckBox1},
  };
  // Sends one mouse event with no coordinates, so it takes effect wherever the cursor stands;
  // SetCursorPos must come first.
  auto Mouse = [](DWORD Flag) {
    INPUT In = {};
    In.type = INPUT_MOUSE;
    In.mi.dwFlags = Flag;
    SendInput(1, &In, sizeof(INPUT));
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Source->Name());
    // The first five cases share a target, so a DropTarget left from the case before would hide a
    // drop that never happened.
    F->DropTarget = F->DropSource = nullptr;
    const TPoint From = CentreOf(C.Source), To = CentreOf(C.Target);
    // The cursor must be over the source, and the resulting messages handled, before the button
    // goes down.
    SetCursorPos(From.X, From.Y);
    Pump(20);
    Mouse(MOUSEEVENTF_LEFTDOWN);
    // With dmAutomatic the press alone starts the drag; the cursor has not moved yet.
    ASSERT_TRUE(PumpUntil([&] { return C.Source->Dragging(); })) << "no drag started";
    SetCursorPos(To.X, To.Y);
    // The distance is zero, so the cursor stays on the target, but the drag gets a real move event
    // there before the button is released.
    Mouse(MOUSEEVENTF_MOVE);
    Pump(30);
    Mouse(MOUSEEVENTF_LEFTUP);
    // Source and target are compared only after the drag has ended, when the drop has been
    // delivered.
    ASSERT_TRUE(PumpUntil([&] { return !C.Source->Dragging(); }));
    EXPECT_EQ(F->DropTarget, C.Target);
    EXPECT_EQ(F->DropSource, C.Source);
  }
}
