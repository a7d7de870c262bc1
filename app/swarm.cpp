/*
 * Moves pelms as random walks on a wrapping field, each kept as a ring of points with a head
 * index. Rebuild clamps the settings and sizes the rings and queues; Tick moves each head one
 * step, reuses the slot after it, and sorts the squares to paint into one queue per colour, queue
 * 0 being black for dropped points. Until a Rebuild has given a non-empty size, Tick counts frames
 * and nothing more.
 */
#include "swarm.h"

#include <cmath>

int RoundToInt(double X) {
  return X > 0 ? static_cast<int>(std::floor(X + 0.5)) : static_cast<int>(std::ceil(X - 0.5));
}

COLORREF HsvToColorRef(int Hue, double S, double V) {
  // The sector decides which channel is highest, which is lowest and which lies between. Hue 30
  // with S 0.5 and V 1 gives f 0.5 and t 0.75, so the bytes are 255, 191 and 127 and the result is
  // 0x027FBFFF.
  int h = Hue % 360;
  int sector = h / 60;
  double f = h / 60.0 - sector;
  double p = V * (1 - S);
  double q = V * (1 - S * f);
  double t = V * (1 - S * (1 - f));
  double r, g, b;
  switch (sector) {
    case 0: r = V; g = t; b = p; break;
    case 1: r = q; g = V; b = p; break;
    case 2: r = p; g = V; b = t; break;
    case 3: r = p; g = q; b = V; break;
    case 4: r = t; g = p; b = V; break;
    default: r = V; g = p; b = q; break;
  }
  auto byte = [](double c) -> COLORREF {
    return static_cast<COLORREF>(static_cast<long long>(std::floor(c * 255))) & 0xFF;
  };
  return byte(r) | byte(g) << 8 | byte(b) << 16 | 0x02000000;
}

int TPelmRandom::TurnDraw() {
  // From state 1 the low word becomes 0x015A4E36 and the draw 0x015A, or 346; the high half is
  // left for HeadingDraw.
  std::uint32_t low = static_cast<std::uint32_t>(S) * 0x015A4E35u + 1u;
  S = (S & 0xFFFFFFFF00000000ull) | low;
  return static_cast<int>((low >> 16) & 0x7FFF);
}

int TPelmRandom::HeadingDraw() {
  S = S * 0x0000015A00004E35ull + 1u;
  return static_cast<int>((S >> 32) & 0x7FFFFFFF);
}

TPelmRandom& PelmRandom() {
  static TPelmRandom Random;
  return Random;
}

TPelmSwarm::TPelmSwarm(TPelmRandom& Random) : FRandom(Random) {
  const double pi = std::acos(-1.0);
  for (int i = 0; i < 32; ++i) {
    FStepX[i] = RoundToInt(2 * std::cos(i * 2 * pi / 32));
    FStepY[i] = RoundToInt(2 * std::sin(i * 2 * pi / 32));
  }
}

void TPelmSwarm::Rebuild(int Colours, int Number, int Length, int Width, int Height,
                         TPelmSurface* Surface) {
  int colours = Colours > MaxColours ? MaxColours : Colours;
  // Tick divides by colours - 1, so two is the least.
  if (colours < 2) colours = 2;
  int number = Number > MaxNumber ? MaxNumber : Number;
  if (number < 1) number = 1;  // the setting's span never gives less; a guard for the arrays
  int length = Length > MaxLength ? MaxLength : Length;
  if (length < 1) length = 1;
  // 200 pelms of 1000 points are cut to 500 points each; even at MaxNumber 10 points remain.
  if (number * length > MaxPoints) length = MaxPoints / number;

  FWidth = Width > 0 ? Width : 0;
  FHeight = Height > 0 ? Height : 0;

  if (colours != FColours || FColourRef.empty()) {
    FColourRef.assign(colours, 0);
    for (int i = 1; i < colours; ++i)
      FColourRef[i] = HsvToColorRef(static_cast<int>(std::trunc(i * 360.0 / colours)), 0.5, 1.0);
    if (Surface) Surface->ColoursChanged(FColourRef.data(), colours);
  }
  // FColours, FNumber and FLength keep the old sizes until the end, because these tests and the
  // copying below need them.
  if (colours != FColours || FQueueCount.empty()) FQueueCount.assign(colours, 0);
  // A pelm adds at most one square to a given queue per tick, so room for number points is enough.
  if (colours != FColours || number != FNumber || FQueue.empty())
    FQueue.assign(static_cast<size_t>(colours) * number, TPelmPoint{0, 0});

  if (number != FNumber || length != FLength || !FHasPelms) {
    std::vector<TPelmPoint> pelms(static_cast<size_t>(number) * length,
                                  TPelmPoint{FWidth / 2, FHeight / 2});
    std::vector<int> head(number, 0);
    std::vector<int> heading(number);
    for (int p = 0; p < number; ++p) heading[p] = (FRandom.HeadingDraw() % 0x7FFFFFFF) % 32;

    if (FHasPelms) {
      if (Surface) Surface->BeginErase(FColourRef[0]);
      const int kept = number < FNumber ? number : FNumber;
      for (int p = 0; p < kept; ++p) {
        const TPelmPoint* old = &FPelms[static_cast<size_t>(p) * FLength];
        TPelmPoint* ring = &pelms[static_cast<size_t>(p) * length];
        // Points keep their slot index, and the new slots of a longer ring take the old head's
        // point.
        for (int i = 0; i < length; ++i) ring[i] = i < FLength ? old[i] : old[FHead[p]];
        if (Surface)
          for (int i = length; i < FLength; ++i) Surface->EraseSquare(old[i].X, old[i].Y);
        // A head in a slot that was cut restarts at 0: going from 30 points to 20, head 25 becomes
        // 0.
        head[p] = FHead[p] < length ? FHead[p] : 0;
        heading[p] = FHeading[p];
      }
      for (int p = number; p < FNumber; ++p) {
        const TPelmPoint* old = &FPelms[static_cast<size_t>(p) * FLength];
        if (Surface)
          for (int i = 0; i < FLength; ++i) Surface->EraseSquare(old[i].X, old[i].Y);
      }
      if (Surface) Surface->EndErase();
    }
    FPelms.swap(pelms);
    FHead.swap(head);
    FHeading.swap(heading);
    FHasPelms = true;
  }

  FColours = colours;
  FNumber = number;
  FLength = length;
}

void TPelmSwarm::Tick(TPelmSurface* Surface) {
  if (FWidth > 0 && FHeight > 0) {
    for (int p = 0; p < FNumber; ++p) {
      // The sum is 64-bit so that adding p cannot wrap, and the + 1 skips black. With 60 colours,
      // pelm 0 has colour 59 on frame 58 and colour 1 on frame 59.
      const int c = static_cast<int>((static_cast<std::uint64_t>(FFrame) + p) %
                                     static_cast<std::uint64_t>(FColours - 1)) + 1;
      TPelmPoint* ring = &FPelms[static_cast<size_t>(p) * FLength];
      const TPelmPoint from = ring[FHead[p]];
      int k = FHead[p] + 1;
      if (k == FLength) k = 0;
      FHead[p] = k;
      // The slot after the head is the next to be reused; its point must be queued for blackening
      // before it is overwritten.
      FQueue[FQueueCount[0]++] = ring[k];

      int& heading = FHeading[p];
      heading = (FRandom.TurnDraw() & 1) ? (heading + 1) % 32 : (heading + 31) % 32;
      // Adding the size first keeps a step over the left or top edge in range: X 0 with step -2 in
      // width 800 gives 798.
      const TPelmPoint to{(FStepX[heading] + from.X + FWidth) % FWidth,
                          (FStepY[heading] + from.Y + FHeight) % FHeight};
      ring[k] = to;
      FQueue[static_cast<size_t>(c) * FNumber + FQueueCount[c]++] = to;
    }
    if (Surface) Surface->BeginPaint();
    // Black goes first, so a new square that lands on a dropped one stays visible.
    for (int j = 0; j < FColours; ++j) {
      if (FQueueCount[j] == 0) continue;
      if (Surface)
        Surface->FillSquares(FColourRef[j], &FQueue[static_cast<size_t>(j) * FNumber],
                             FQueueCount[j]);
      FQueueCount[j] = 0;
    }
    if (Surface) Surface->EndPaint();
  }
  ++FFrame;
}
