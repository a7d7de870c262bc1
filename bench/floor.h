// The floor for the animation tick: the least drawing a tick of the swarm has to do. Each tick
// every one of N points paints one black 2 by 2 square where it was and one coloured square
// where it moves to, with the palette selected once, one solid brush per colour that has
// squares (black first, then the colours in palette order) and the colour of point p on frame
// f being (f + p) mod (Colours - 1) + 1, as in the saver. The colours are palette-relative.
// Everything is allocated by the constructor; a tick allocates nothing.
#pragma once

#include <windows.h>

#include <vector>

namespace bench {

class TFloorPainter {
public:
  TFloorPainter(HWND Window, int Colours, int Number, int Width, int Height);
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
  int FWidth;
  int FHeight;
  unsigned FFrame = 0;
  unsigned FRandom = 1;
  int FStepX[32];
  int FStepY[32];
  std::vector<COLORREF> FColourRef;
  std::vector<TPoint> FFrom;
  std::vector<TPoint> FTo;
  std::vector<int> FHeading;
};

}  // namespace bench
