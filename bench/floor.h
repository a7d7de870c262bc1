// The floor for the animation tick: the least drawing a tick of the swarm has to do. Each of N
// chains of Length points (all at the centre at first) moves its head one step each tick:
// the chain's tail end, the square the new head's slot held, is painted black and the new
// head in its colour, every square 2 by 2, exactly the squares the saver's form paints. The
// palette is selected once, with one solid brush per colour that has squares (black first,
// then the colours in palette order) and the colour of chain p on frame f being
// (f + p) mod (Colours - 1) + 1, as in the saver. The colours are palette-relative.
// Everything is allocated by the constructor; a tick allocates nothing.
#pragma once

#include <windows.h>

#include <vector>

namespace bench {

class TFloorPainter {
public:
  TFloorPainter(HWND Window, int Colours, int Number, int Length, int Width, int Height);
  ~TFloorPainter();
  TFloorPainter(const TFloorPainter&) = delete;
  TFloorPainter& operator=(const TFloorPainter&) = delete;

  void Tick();

private:
  struct TPoint {
    int X, Y;
  };
  HWND FWindow;
  HDC FDc;
  HPALETTE FPalette = nullptr;
  int FColours;
  int FNumber;
  int FLength;
  int FWidth;
  int FHeight;
  unsigned FFrame = 0;
  unsigned FRandom = 1;
  int FStepX[32];
  int FStepY[32];
  std::vector<COLORREF> FColourRef;
  std::vector<TPoint> FRing;  // chain p's points at p * FLength
  std::vector<int> FHead;
  std::vector<int> FHeading;
  std::vector<TPoint> FTail;  // this tick's black squares
  std::vector<TPoint> FTo;    // this tick's heads
};

}  // namespace bench
