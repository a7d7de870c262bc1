// The pelm swarm of the animation form: step tables, colour table, the random generator, the
// rebuild from the settings and the tick. Everything that touches a device context goes
// through TPelmSurface, so the swarm runs the same with a window or with a test recorder.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Rounds half away from zero.
int RoundToInt(double X);
// A palette-relative colour (0x02bbggrr) of the hue in degrees, saturation and value (0..1).
COLORREF HsvToColorRef(int Hue, double S, double V);

// The process-wide 64-bit generator behind both kinds of draw. The state starts at 1.
class TPelmRandom {
public:
  // Advances the low 32 bits only; the draw is bits 16..30 of the new low word.
  int TurnDraw();
  // Advances the whole state; the draw is bits 32..62 of the new state.
  int HeadingDraw();
  std::uint64_t S = 1;
};
TPelmRandom& PelmRandom();

struct TPelmPoint {
  int X, Y;
};

// Where the swarm draws.
class TPelmSurface {
public:
  virtual ~TPelmSurface() = default;
  // The colour table has been made anew; Colours[0] is black.
  virtual void ColoursChanged(const COLORREF* Colours, int Count) = 0;
  // Rebuild: 2 by 2 squares of dropped points blackened with a pen of the colour Black.
  virtual void BeginErase(COLORREF Black) = 0;
  virtual void EraseSquare(int X, int Y) = 0;
  virtual void EndErase() = 0;
  // Tick: the queues, one colour at a time, in palette order.
  virtual void BeginPaint() = 0;
  virtual void FillSquares(COLORREF Colour, const TPelmPoint* Points, int Count) = 0;
  virtual void EndPaint() = 0;
};

class TPelmSwarm {
public:
  static constexpr int MaxColours = 256;
  static constexpr int MaxNumber = 10000;
  static constexpr int MaxLength = 2000;
  static constexpr int MaxPoints = 100000;

  explicit TPelmSwarm(TPelmRandom& Random = PelmRandom());

  // The settings (clamped here) and the client size into the swarm. Surface may be null.
  void Rebuild(int Colours, int Number, int Length, int Width, int Height,
               TPelmSurface* Surface);
  // One step of every pelm and the painting of the squares it leaves. Allocates nothing.
  // While the size of the last rebuild is empty nothing moves or is painted.
  void Tick(TPelmSurface* Surface);

  bool HasPelms() const { return FHasPelms; }
  int Colours() const { return FColours; }
  int Number() const { return FNumber; }
  int Length() const { return FLength; }
  int Width() const { return FWidth; }
  int Height() const { return FHeight; }
  std::uint32_t Frame() const { return FFrame; }
  void SetFrame(std::uint32_t Value) { FFrame = Value; }
  int StepX(int Heading) const { return FStepX[Heading]; }
  int StepY(int Heading) const { return FStepY[Heading]; }
  const TPelmPoint& Point(int Pelm, int Index) const { return FPelms[Pelm * FLength + Index]; }
  TPelmPoint& Point(int Pelm, int Index) { return FPelms[Pelm * FLength + Index]; }
  int Head(int Pelm) const { return FHead[Pelm]; }
  void SetHead(int Pelm, int Value) { FHead[Pelm] = Value; }
  int Heading(int Pelm) const { return FHeading[Pelm]; }
  void SetHeading(int Pelm, int Value) { FHeading[Pelm] = Value; }
  COLORREF ColourRef(int Index) const { return FColourRef[Index]; }
  int QueueCount(int Index) const { return FQueueCount[Index]; }

private:
  TPelmRandom& FRandom;
  bool FHasPelms = false;
  int FColours = 0;
  int FNumber = 0;
  int FLength = 0;
  int FWidth = 0;
  int FHeight = 0;
  std::uint32_t FFrame = 0;
  int FStepX[32];
  int FStepY[32];
  std::vector<TPelmPoint> FPelms;  // FNumber rings of FLength points, ring p at p * FLength
  std::vector<int> FHead;
  std::vector<int> FHeading;
  std::vector<COLORREF> FColourRef;
  std::vector<TPelmPoint> FQueue;  // FColours queues of room FNumber, queue j at j * FNumber
  std::vector<int> FQueueCount;
};
