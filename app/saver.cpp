/*
 * Drives the swarm from a timer and carries out its drawing with GDI. Timer1Timer rebuilds the
 * swarm when due and then ticks it; both calls pass the form as the surface, so the swarm calls
 * back into the Begin, draw and End methods here. Each Begin sets FDC and its End clears it; while
 * it is null, the drawing calls between them do nothing.
 */
#include "saver.h"

#include "main.h"

KIV_BEGIN_CLASS(TSaverForm, TKivForm)
  KIV_METHOD(SettingsChange)
  KIV_METHOD(Timer1Timer)
  KIV_FIELD(Timer1)
  KIV_FIELD(KivValueController1)
  KIV_FIELD(KivValueController2)
  KIV_FIELD(KivValueController3)
KIV_END_CLASS

namespace {

// The setting's current value; the default of the settings module when there is none.
int IntegerSetting(TKivVInteger* Value, int Default) {
  return Value ? Value->GetValue() : Default;
}

}  // namespace

void TSaverForm::Constructed() {
  TKivForm::Constructed();
  FRebuildAt = 0;
  // LOGPALETTE has room for one entry, so the palette starts with black alone and ColoursChanged
  // resizes it later.
  LOGPALETTE Log{};
  Log.palVersion = 0x300;
  Log.palNumEntries = 1;
  Log.palPalEntry[0] = PALETTEENTRY{0, 0, 0, 0};
  FPalette = CreatePalette(&Log);
}

TSaverForm::~TSaverForm() {
  if (FPalette) DeleteObject(FPalette);
}

HPALETTE TSaverForm::GetPalette() { return FPalette; }

void TSaverForm::WndProc(TMessage& Message) {
  // Result 1 tells Windows that the background is already erased, so what was on the screen stays.
  if (Message.Msg == WM_ERASEBKGND && MainForm && MainForm->Erase &&
      !MainForm->Erase->GetValue()) {
    Message.Result = 1;
    return;
  }
  TKivForm::WndProc(Message);
}

void TSaverForm::SettingsChange(TObject*) {
  // Each change restarts the wait: changes at 10000 and 10300 ms give one rebuild, after 10700.
  FRebuildAt = GetTickCount() + 400;
  if (FRebuildAt == 0) FRebuildAt = 1;  // 0 means no rebuild pending
}

void TSaverForm::Timer1Timer(TObject*) {
  if (!FSwarm.HasPelms() || (FRebuildAt != 0 && GetTickCount() > FRebuildAt)) Rebuild();
  FSwarm.Tick(this);
}

void TSaverForm::Rebuild() {
  TMainForm* M = MainForm;
  const int Colours = IntegerSetting(M ? M->Colour : nullptr, 60);
  const int Number = IntegerSetting(M ? M->Number : nullptr, 20);
  const int Length = IntegerSetting(M ? M->Length : nullptr, 30);
  FSwarm.Rebuild(Colours, Number, Length, ClientWidth(), ClientHeight(), this);
  FRebuildAt = 0;
}

HDC TSaverForm::SurfaceDC() { return HandleAllocated() ? Canvas()->Handle() : nullptr; }

void TSaverForm::ColoursChanged(const COLORREF* Colours, int Count) {
  // The swarm clamps Count to MaxColours, so it fits this array.
  PALETTEENTRY Entries[TPelmSwarm::MaxColours];
  for (int I = 0; I < Count; ++I)
    Entries[I] = PALETTEENTRY{GetRValue(Colours[I]), GetGValue(Colours[I]),
                              GetBValue(Colours[I]), 0};
  ResizePalette(FPalette, Count);
  SetPaletteEntries(FPalette, 0, Count, Entries);
  PaletteChanged(true);
}

void TSaverForm::BeginErase(COLORREF Black) {
  FDC = SurfaceDC();
  if (!FDC) return;
  FPen = CreatePen(PS_SOLID, 1, Black);
  FOldPen = SelectObject(FDC, FPen);
}

void TSaverForm::EraseSquare(int X, int Y) {
  // The right and bottom edges are exclusive, so the one-pixel outline covers all four pixels and
  // the DC's brush does not matter.
  if (FDC) ::Rectangle(FDC, X, Y, X + 2, Y + 2);
}

void TSaverForm::EndErase() {
  if (!FDC) return;
  // A pen must not be deleted while it is selected into a DC, so the old one goes back first.
  SelectObject(FDC, FOldPen);
  DeleteObject(FPen);
  FPen = nullptr;
  FDC = nullptr;
}

void TSaverForm::BeginPaint() {
  FDC = SurfaceDC();
  if (FDC) FOldPalette = SelectPalette(FDC, FPalette, FALSE);
}

void TSaverForm::FillSquares(COLORREF Colour, const TPelmPoint* Points, int Count) {
  if (!FDC) return;
  LOGBRUSH Log{BS_SOLID, Colour, 0};
  HBRUSH Brush = CreateBrushIndirect(&Log);
  for (int I = 0; I < Count; ++I) {
    RECT R{Points[I].X, Points[I].Y, Points[I].X + 2, Points[I].Y + 2};
    FillRect(FDC, &R, Brush);
  }
  DeleteObject(Brush);
}

void TSaverForm::EndPaint() {
  if (!FDC) return;
  SelectPalette(FDC, FOldPalette, TRUE);
  FDC = nullptr;
}
