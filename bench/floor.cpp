/*
 * Moves a set of wrapping point chains and paints only the squares that change. The constructor
 * takes the window's DC and builds the step table, the palette and the rings, which Tick then
 * reuses. Tick first moves all the chains, noting each one's vacated and new square, and then
 * paints from those notes.
 */
#include "floor.h"

#include <cmath>

namespace bench {

namespace {

// A pastel of the hue (degrees) as a palette-relative colour: saturation 0.5, value 1.
COLORREF Pastel(int Hue) {
  const int Sector = (Hue % 360) / 60;
  const double F = (Hue % 360) / 60.0 - Sector;
  const double P = 0.5, Q = 1 - 0.5 * F, T = 1 - 0.5 * (1 - F);
  double R, G, B;
  switch (Sector) {
    case 0: R = 1; G = T; B = P; break;
    case 1: R = Q; G = 1; B = P; break;
    case 2: R = P; G = 1; B = T; break;
    case 3: R = P; G = Q; B = 1; break;
    case 4: R = T; G = P; B = 1; break;
    default: R = 1; G = P; B = Q; break;
  }
  return PALETTERGB(int(R * 255), int(G * 255), int(B * 255));
}

}  // namespace

TFloorPainter::TFloorPainter(HWND Window, int Colours, int Number, int Length, int Width,
                             int Height)
    : FWindow(Window), FDc(GetDC(Window)), FColours(Colours), FNumber(Number),
      FLength(Length < 1 ? 1 : Length), FWidth(Width), FHeight(Height), FColourRef(Colours),
      FRing(size_t(Number) * FLength, TPoint{Width / 2, Height / 2}), FHead(Number),
      FHeading(Number), FTail(Number), FTo(Number) {
  const double Pi = std::acos(-1.0);
  for (int i = 0; i < 32; ++i) {
    // Rounding leaves whole steps from -2 to 2: heading 2 (22.5 degrees) moves by (2, 1).
    FStepX[i] = int(std::lround(2 * std::cos(i * 2 * Pi / 32)));
    FStepY[i] = int(std::lround(2 * std::sin(i * 2 * Pi / 32)));
  }
  std::vector<char> Buffer(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * Colours);
  LOGPALETTE* Log = reinterpret_cast<LOGPALETTE*>(Buffer.data());
  Log->palVersion = 0x300;
  Log->palNumEntries = WORD(Colours);
  FColourRef[0] = RGB(0, 0, 0);
  for (int i = 1; i < Colours; ++i) FColourRef[i] = Pastel(int(i * 360.0 / Colours));
  for (int i = 0; i < Colours; ++i)
    Log->palPalEntry[i] = PALETTEENTRY{GetRValue(FColourRef[i]), GetGValue(FColourRef[i]),
                                       GetBValue(FColourRef[i]), 0};
  FPalette = CreatePalette(Log);
  for (int p = 0; p < Number; ++p) FHeading[p] = p % 32;
}

TFloorPainter::~TFloorPainter() {
  // Tick puts the previous palette back before it returns, so this one is no longer selected in
  // the DC and can be deleted.
  DeleteObject(FPalette);
  ReleaseDC(FWindow, FDc);
}

void TFloorPainter::Tick() {
  for (int p = 0; p < FNumber; ++p) {
    FRandom = FRandom * 0x015A4E35u + 1u;
    int& Heading = FHeading[p];
    // Adding 31 under the mask turns back by one without going negative: 0 becomes 31.
    Heading = (FRandom >> 16 & 1) ? (Heading + 1) & 31 : (Heading + 31) & 31;
    TPoint* Ring = &FRing[size_t(p) * FLength];
    const TPoint From = Ring[FHead[p]];
    // The slot after the head holds the oldest point, so it must be read into FTail before the new
    // head overwrites it. With a length of 1 that is the old head itself.
    const int Next = FHead[p] + 1 == FLength ? 0 : FHead[p] + 1;
    FHead[p] = Next;
    FTail[p] = Ring[Next];
    // Adding the width keeps the remainder from going negative: at width 800, X 1 with step -2
    // wraps to 799.
    FTo[p] = TPoint{(FStepX[Heading] + From.X + FWidth) % FWidth,
                    (FStepY[Heading] + From.Y + FHeight) % FHeight};
    Ring[Next] = FTo[p];
  }

  HPALETTE Previous = SelectPalette(FDc, FPalette, FALSE);
  HBRUSH Brush = CreateSolidBrush(FColourRef[0]);
  // All black squares go first, or one chain's tail could wipe out another's new head.
  for (int p = 0; p < FNumber; ++p) {
    const RECT R{FTail[p].X, FTail[p].Y, FTail[p].X + 2, FTail[p].Y + 2};
    FillRect(FDc, &R, Brush);
  }
  DeleteObject(Brush);
  // Colour j holds the points p with (frame + p) mod (colours - 1) = j - 1, in index order.
  const int Hues = FColours - 1;
  const int Shift = int(FFrame % unsigned(Hues));
  for (int j = 1; j < FColours; ++j) {
    // First chain of this colour: with 59 hues at frame 61, Shift is 2, so colour 1 gives -2,
    // corrected to 57, and (61 + 57) mod 59 is 0.
    int First = (j - 1 - Shift) % Hues;
    if (First < 0) First += Hues;
    if (First >= FNumber) continue;
    Brush = CreateSolidBrush(FColourRef[j]);
    for (int p = First; p < FNumber; p += Hues) {
      const RECT R{FTo[p].X, FTo[p].Y, FTo[p].X + 2, FTo[p].Y + 2};
      FillRect(FDc, &R, Brush);
    }
    DeleteObject(Brush);
  }
  SelectPalette(FDc, Previous, TRUE);
  ++FFrame;
}

}  // namespace bench
