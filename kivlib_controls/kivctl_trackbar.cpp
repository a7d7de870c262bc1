// The notifying track bar, its value-bound viewer and the track-bar controllers.
#include "kivctl_viewer.h"

#include <cstdint>

#include <commctrl.h>

// =============================================================================================
// TNotifyTrackBar

KIV_BEGIN_CLASS(TNotifyTrackBar, TTrackBar)
KIV_END_CLASS

TNotifyTrackBar::TNotifyTrackBar(TComponent* AOwner) : TTrackBar(AOwner) {}

void TNotifyTrackBar::WndProc(TMessage& Message) {
  // The message number is kept because the inherited handler receives Message by reference and may
  // alter it.
  const UINT msg = Message.Msg;
  // The inherited handling runs first, so that Position() below already gives the new place of the
  // thumb.
  TTrackBar::WndProc(Message);
  // Covers scrolling by the user and positions set by message. Several messages that leave the
  // thumb where it was raise no further report, because the position is compared with the last one
  // reported.
  if ((msg == CN_HSCROLL || msg == CN_VSCROLL || msg == TBM_SETPOS) &&
      Position() != FLastPosition)
    PositionChanged();
}

void TNotifyTrackBar::PositionChanged() {
  // Recorded before the event fires, so a handler that sets the same position again does not cause
  // another report.
  FLastPosition = Position();
  if (OnPositionChange) OnPositionChange(this);
}

// =============================================================================================
// TKivTrackBar

KIV_BEGIN_CLASS(TKivTrackBar, TNotifyTrackBar)
  KIV_PROP(Controller, Controller, SetController)
KIV_END_CLASS

TKivTrackBar::TKivTrackBar(TComponent* AOwner) : TNotifyTrackBar(AOwner) {
  SetTickStyle(tsNone);
  FUpdating = true;
  Blank();
  FUpdating = false;
}

// The range is set before the position so that 10 lies inside it. This is also the state the bar
// falls back to when its controller is removed.
void TKivTrackBar::Blank() {
  SetMin(0);
  SetMax(100);
  SetPosition(10);
}

void TKivTrackBar::SetController(TKivTrackBarController* controller) {
  // Asks for range and position together, since a new controller may differ from the old one in
  // both.
  kivctl::ViewerSetController(this, FController, controller,
                              TValueNotifications{vnRange, vnChange});
}

void TKivTrackBar::ValueChanged(TValueNotifications ns) {
  // FUpdating guards both directions. While a user's move is being handed over, the value's
  // notification coming back is ignored here; while the controller's state is being shown,
  // PositionChanged hands nothing back.
  if (FUpdating || !FController) return;
  FUpdating = true;
  // Bounds go before the position, because a track bar clips its position to the range. Going from
  // 0..100 to 0..255 with position 200, the reverse order would leave the thumb at 100.
  if (ns.Contains(vnRange)) {
    SetMin(FController->GetMin());
    SetMax(FController->GetMax());
  }
  if (ns.Contains(vnChange)) SetPosition(FController->GetPosition());
  FUpdating = false;
}

void TKivTrackBar::PositionChanged() {
  // Records the position and fires OnPositionChange even when the move came from the controller;
  // only the hand-over below is held back by FUpdating.
  TNotifyTrackBar::PositionChanged();
  kivctl::HandToController(this, FController, FUpdating,
                           [&] { FController->SetPosition(Position()); });
}

// FController is already null when Blank runs, so the reset position is not written to any value.
KIVCTL_VIEWER_LINKS(TKivTrackBar, TNotifyTrackBar, TKivTrackBarController, Blank())

// =============================================================================================
// Controllers

KIV_BEGIN_ABSTRACT_CLASS(TKivTrackBarController, TKivValueViewerControllerAncestor)
KIV_END_CLASS

TKivTrackBarController::TKivTrackBarController(TComponent* AOwner)
    : TKivValueViewerControllerAncestor(AOwner) {}

// SetViewer and the bar's SetController call each other. The chain ends because each returns at
// once when its field already holds the other.
KIVCTL_CONTROLLER_LINKS(TKivTrackBarController, TKivTrackBar)

void TKivTrackBarController::VNotify(TValueNotifications ns) {
  if (!FireEvents(ns)) return;
  // A newly linked value brings its own bounds, so linking refreshes the range as well as the
  // position.
  if (ns.Contains(vnLink)) ns << vnRange << vnChange;
  if ((ns.Contains(vnRange) || ns.Contains(vnChange)) && FViewer) FViewer->ValueChanged(ns);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivTrackBarIntegerController, TKivTrackBarController)
KIV_END_CLASS

TKivTrackBarIntegerController::TKivTrackBarIntegerController(TComponent* AOwner)
    : TKivTrackBarController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivTrackBarIntegerController, TKivTrackBarController, TKivVCustomInteger)

int TKivTrackBarIntegerController::GetMin() { return FTypedValue ? FTypedValue->GetMin() : 0; }
// Without a value the controller gives 0..100 and position 10, the same picture as
// TKivTrackBar::Blank.
int TKivTrackBarIntegerController::GetMax() { return FTypedValue ? FTypedValue->GetMax() : 100; }
int TKivTrackBarIntegerController::GetPosition() {
  return FTypedValue ? FTypedValue->GetValue() : 10;
}
void TKivTrackBarIntegerController::SetPosition(int position) {
  if (FTypedValue) FTypedValue->SetValue(position);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivTrackBarIndexController, TKivTrackBarController)
KIV_END_CLASS

TKivTrackBarIndexController::TKivTrackBarIndexController(TComponent* AOwner)
    : TKivTrackBarController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivTrackBarIndexController, TKivTrackBarController, TKivVCustomIndex)

int TKivTrackBarIndexController::GetMin() { return 0; }
// Positions are range indexes starting at 0, so five ranges give 0..4. Without a value the bar
// spans 0..10 with the thumb at 3.
int TKivTrackBarIndexController::GetMax() {
  if (!FTypedValue) return 10;
  return FTypedValue->GetRanges() ? FTypedValue->GetRanges()->Count() - 1 : -1;
}
int TKivTrackBarIndexController::GetPosition() {
  return FTypedValue ? FTypedValue->GetIndex() : 3;
}
void TKivTrackBarIndexController::SetPosition(int position) {
  if (FTypedValue) FTypedValue->SetIndex(position);
}

// ---------------------------------------------------------------------------------------------
KIV_BEGIN_CLASS(TKivTrackBarColorController, TKivTrackBarController)
  KIV_PROP(BitShift, BitShift, SetBitShift)
  KIV_PROP(ColorName, ColorName, SetColorName)
KIV_END_CLASS

TKivTrackBarColorController::TKivTrackBarColorController(TComponent* AOwner)
    : TKivTrackBarController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivTrackBarColorController, TKivTrackBarController, TKivVColor)
KIVCTL_COLOR_CHANNEL(TKivTrackBarColorController, TKivTrackBarController)

int TKivTrackBarColorController::GetMin() { return 0; }
int TKivTrackBarColorController::GetMax() { return 255; }
// Shows the one byte that lies BitShift bits up: colour 0x00FF8040 with BitShift 8 gives 0x80,
// position 128.
int TKivTrackBarColorController::GetPosition() {
  return FTypedValue ? GetColorChannel(FTypedValue->GetValue()) : 80;
}
void TKivTrackBarColorController::SetPosition(int position) {
  if (!FTypedValue) return;
  // Reads the colour, replaces one byte and writes it back, so the other channels survive:
  // 0x00FF8040 with BitShift 8 and position 16 becomes 0x00FF1040. Positions within GetMin..GetMax
  // pass the 0xFF mask unchanged.
  FTypedValue->SetValue(
      SetColorChannel(FTypedValue->GetValue(), static_cast<unsigned char>(position & 0xFF)));
}
