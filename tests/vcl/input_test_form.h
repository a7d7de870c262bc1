// The form of input_fixtures/inputtest.dfm, which sets every popup-menu, dragging, input-method
// and owner-draw property, and what its handlers record; real-input helpers.
#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "comctrls.h"
#include "extctrls.h"
#include "menus.h"
#include "stdctrls.h"
#include "ui_support.h"

class TInputTestForm : public TForm {
  KIV_CLASS(TInputTestForm)
public:
  explicit TInputTestForm(TComponent* AOwner) : TForm(AOwner) {}
  TInputTestForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}

  TEdit* Edit1 = nullptr;
  TEdit* Edit2 = nullptr;
  TCheckBox* CheckBox1 = nullptr;
  TListBox* ListBox1 = nullptr;
  TComboBox* ComboBox1 = nullptr;
  TPanel* Panel1 = nullptr;
  TGroupBox* GroupBox1 = nullptr;
  TLabel* Label1 = nullptr;
  TRadioButton* RadioButton1 = nullptr;
  TButton* Button1 = nullptr;
  TMemo* Memo1 = nullptr;
  TTrackBar* TrackBar1 = nullptr;
  TUpDown* UpDown1 = nullptr;
  TPageControl* PageControl1 = nullptr;
  TPopupMenu* FormMenu = nullptr;
  TPopupMenu* EditMenu = nullptr;
  TPopupMenu* PanelMenu = nullptr;

  // One record per drag event, in order.
  struct TEvent {
    String Name;  // StartDrag, DragOver, DragDrop, EndDrag
    TObject* Sender;
    TObject* Other;  // the source (over, drop) or the target (end)
    int X, Y;
    TDragState State;
  };
  std::vector<TEvent> Events;
  std::vector<TCursor> CursorsSeen;  // the source's drag cursor is checked against these

  void AnyStartDrag(TObject* Sender, TDragObject*&) {
    Events.push_back({"StartDrag", Sender, nullptr, 0, 0, dsDragEnter});
  }
  void AcceptDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool&) {
    Events.push_back({"DragOver", Sender, Source, X, Y, State});
  }
  void RefuseDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                      bool& Accept) {
    Events.push_back({"DragOver", Sender, Source, X, Y, State});
    Accept = false;
  }
  void FormDragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State,
                    bool& Accept) {
    RefuseDragOver(Sender, Source, X, Y, State, Accept);
  }
  void AnyDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
    Events.push_back({"DragDrop", Sender, Source, X, Y, dsDragLeave});
  }
  void FormDragDrop(TObject* Sender, TObject* Source, int X, int Y) {
    AnyDragDrop(Sender, Source, X, Y);
  }
  void AnyEndDrag(TObject* Sender, TObject* Target, int X, int Y) {
    Events.push_back({"EndDrag", Sender, Target, X, Y, dsDragLeave});
  }
  int Count(const String& Name) const {
    int N = 0;
    for (const TEvent& E : Events) N += E.Name == Name;
    return N;
  }
  const TEvent* Last(const String& Name) const {
    for (auto It = Events.rbegin(); It != Events.rend(); ++It)
      if (It->Name == Name) return &*It;
    return nullptr;
  }

  // Owner drawing: each item of the list filled with a colour of its own; what the canvas
  // held when the handler ran.
  struct TDraw {
    TWinControl* Control;
    int Index;
    TRect Rect;
    TOwnerDrawState State;
    TColor Brush, FontColor;
    bool HasDC;
  };
  std::vector<TDraw> Draws;
  static TColor ItemColor(int Index) {
    static const TColor C[] = {RGB(255, 0, 0), RGB(0, 160, 0), RGB(0, 0, 255)};
    return C[Index % 3];
  }
  void Record(TCustomListControl* L, int Index, const TRect& Rect, TOwnerDrawState State) {
    Draws.push_back({L, Index, Rect, State, L->Canvas()->Brush()->Color(),
                     L->Canvas()->Font()->Color(), L->Canvas()->HandleAllocated()});
  }
  void ListDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State) {
    Record(ListBox1, Index, Rect, State);
    TCanvas* C = ListBox1->Canvas();
    C->Brush()->SetColor(ItemColor(Index));
    C->FillRect(Rect);
    (void)Control;
  }
  void ComboDrawItem(TWinControl* Control, int Index, TRect Rect, TOwnerDrawState State) {
    Record(ComboBox1, Index, Rect, State);
    (void)Control;
  }
  std::vector<int> Measured;
  void ListMeasureItem(TWinControl*, int Index, int& Height) {
    Measured.push_back(Index);
    Height = 12 + 6 * Index;
  }
};

namespace inputtest {

using uitest::FreeDeleter;
using uitest::Owned;
using uitest::Pump;
using uitest::PumpUntil;
void SendKey(WORD Vk, bool Up = true);
void KeyUp(WORD Vk);
void MoveTo(TPoint P);                    // the pointer, with a move event
void Button(DWORD Flag);                  // MOUSEEVENTF_LEFTDOWN, ...
TPoint CentreOf(TControl* C);             // on the screen

// The dialog read from its resource, shown in front.
class InputForm : public ::testing::Test {
protected:
  void SetUp() override;
  void TearDown() override;
  void ShowInFront();
  TInputTestForm* Form = nullptr;
};

}  // namespace inputtest
