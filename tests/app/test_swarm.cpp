// The animation's algorithms without a window: a recording surface stands in for the DC.
#include <gtest/gtest.h>

#include <vector>

#include "swarm.h"

// Checks the swarm's arithmetic, random draws, rebuilds and ticks by exact values. Most tests
// build a generator, pass it to a swarm and call Rebuild, which sets the sizes and draws headings,
// before Tick moves the pelms. The swarm draws from the generator it was given, so tests read or
// set its state from outside, or copy it to replay the draws. What would reach the screen goes to
// a recorder, whose lists grow until cleared, so tests that look at single ticks use a new
// recorder or clear the old one.
bool operator==(const TPelmPoint& a, const TPelmPoint& b) { return a.X == b.X && a.Y == b.Y; }
// GoogleTest and std::vector's comparison find this and the operator above through the namespace
// of TPelmPoint, so both stand outside the unnamed namespace below.
void PrintTo(const TPelmPoint& p, std::ostream* os) { *os << "(" << p.X << ", " << p.Y << ")"; }

namespace {

// One FillSquares call, with its own copy of the points so that they can be compared after the
// call has returned.
struct TFill {
  COLORREF Colour;
  std::vector<TPelmPoint> Points;
};

// Records every call; erasures and fills in call order.
class TRecorder : public TPelmSurface {
public:
  // Keeps only the latest table but counts the calls, so a test can tell an unchanged table from
  // one sent again.
  void ColoursChanged(const COLORREF* Colours, int Count) override {
    Table.assign(Colours, Colours + Count);
    ++TableChanges;
  }
  void BeginErase(COLORREF Black) override {
    // A second BeginErase before EndErase fails the test, as does a square or an EndErase outside
    // a bracket.
    EXPECT_FALSE(Erasing);
    Erasing = true;
    EraseBlack = Black;
  }
  void EraseSquare(int X, int Y) override {
    EXPECT_TRUE(Erasing);
    Erased.push_back({X, Y});
  }
  void EndErase() override {
    EXPECT_TRUE(Erasing);
    Erasing = false;
    // Counts closed brackets even when no square was erased in them; the test that raises Length
    // relies on this.
    ++EraseBrackets;
  }
  void BeginPaint() override { Painting = true; }
  void FillSquares(COLORREF Colour, const TPelmPoint* Points, int Count) override {
    EXPECT_TRUE(Painting);
    Fills.push_back({Colour, std::vector<TPelmPoint>(Points, Points + Count)});
  }
  void EndPaint() override { Painting = false; }

  std::vector<COLORREF> Table;
  int TableChanges = 0;
  bool Erasing = false, Painting = false;
  // Starts at a value other than black (0), so a check for 0 also shows that BeginErase was
  // called.
  COLORREF EraseBlack = 0xFFFFFFFF;
  int EraseBrackets = 0;
  std::vector<TPelmPoint> Erased;
  std::vector<TFill> Fills;
};

// The high byte 2 marks a palette-relative colour, as PALETTERGB does. Red is in the low byte:
// Rgb(255, 140, 127) is 0x027F8CFF.
COLORREF Rgb(int r, int g, int b) { return 0x02000000 | RGB(r, g, b); }

// ---------------------------------------------------------------------------------------------
TEST(PelmMath, RoundToIntGoesHalfAwayFromZero) {
  // 2.5 must give 3, where rounding half to even would give 2, and -0.5 must give -1.
  struct { double x; int want; } cases[] = {
      {0.0, 0}, {0.49, 0}, {0.5, 1}, {2.5, 3}, {-0.5, -1}, {-1.5, -2}, {-1.49, -1}, {1e-16, 0}};
  for (auto& c : cases) EXPECT_EQ(RoundToInt(c.x), c.want) << c.x;
}

TEST(PelmMath, HsvGivesPaletteRelativeChannelsPerSector) {
  // With saturation 0.5 and value 1 the channels run from 127 (127.5 cut) to 255. Hue 6 is a tenth
  // of the way through its sector: 127.5 + 12.75 = 140.25, so green is 140. Hues 360 and 420 wrap
  // to 0 and 60.
  struct { int hue; COLORREF want; } cases[] = {
      {0, Rgb(255, 127, 127)},   {60, Rgb(255, 255, 127)},  {120, Rgb(127, 255, 127)},
      {180, Rgb(127, 255, 255)}, {240, Rgb(127, 127, 255)}, {300, Rgb(255, 127, 255)},
      {6, Rgb(255, 140, 127)},   {360, Rgb(255, 127, 127)}, {420, Rgb(255, 255, 127)}};
  for (auto& c : cases) EXPECT_EQ(HsvToColorRef(c.hue, 0.5, 1.0), c.want) << c.hue;
}

TEST(PelmMath, StepTablesMatchThe32Headings) {
  // The values equal 2*cos and 2*sin of i * 11.25 degrees, rounded. Heading 4 is 45 degrees: 1.41
  // gives (1, 1). No heading has a step of (0, 0), so a pelm moves on every tick that has an area.
  const int x[32] = {2,  2,  2,  2,  1,  1,  1,  0,  0,  0,  -1, -1, -1, -2, -2, -2,
                     -2, -2, -2, -2, -1, -1, -1, 0,  0,  0,  1,  1,  1,  2,  2,  2};
  const int y[32] = {0,  0,  1,  1,  1,  2,  2,  2,  2,  2,  2,  2,  1,  1,  1,  0,
                     0,  0,  -1, -1, -1, -2, -2, -2, -2, -2, -2, -2, -1, -1, -1, 0};
  TPelmRandom random;
  TPelmSwarm swarm(random);
  for (int i = 0; i < 32; ++i) {
    EXPECT_EQ(swarm.StepX(i), x[i]) << i;
    EXPECT_EQ(swarm.StepY(i), y[i]) << i;
  }
}

// ---------------------------------------------------------------------------------------------
TEST(PelmRandom, ProcessGeneratorStartsAtOne) { EXPECT_EQ(PelmRandom().S, 1u); }

TEST(PelmRandom, TurnDrawsFromOne) {
  TPelmRandom r;
  for (int want : {346, 130, 10982, 1090, 11656, 7117}) EXPECT_EQ(r.TurnDraw(), want);
  EXPECT_EQ(r.S, 0x9BCD84BBull);  // the high half never moves
}

TEST(PelmRandom, HeadingDrawsFromOne) {
  TPelmRandom r;
  for (int want : {346, 13854878, 1621890440, 816282396, 1778554774, 821126358})
    EXPECT_EQ(r.HeadingDraw(), want);
  // The last draw is the high half of this state: 0x30F164D6 is 821126358.
  EXPECT_EQ(r.S, 0x30F164D6001B84BBull);
}

TEST(PelmRandom, TurnDrawKeepsTheHighHalfForTheNextHeadingDraw) {
  TPelmRandom r;
  EXPECT_EQ(r.HeadingDraw(), 346);
  // The second turn draw from the start would be 130; it is 19680 here because the heading draw
  // has changed the low half too.
  EXPECT_EQ(r.TurnDraw(), 19680);
  EXPECT_EQ(r.HeadingDraw(), 1745433534);
}

// ---------------------------------------------------------------------------------------------
TEST(PelmRebuild, ColourTablesOfTheHueCases) {
  // Entry 0 is black and entry i has the hue i * 360 / colours: 180 for two colours, 120 and 240
  // for three.
  struct { int colours; std::vector<COLORREF> want; } cases[] = {
      {2, {0, Rgb(127, 255, 255)}},
      {3, {0, Rgb(127, 255, 127), Rgb(127, 127, 255)}},
  };
  for (auto& c : cases) {
    TPelmRandom random;
    TPelmSwarm swarm(random);
    TRecorder rec;
    swarm.Rebuild(c.colours, 1, 1, 10, 10, &rec);
    EXPECT_EQ(rec.Table, c.want) << c.colours;
  }
  TPelmRandom random;
  TPelmSwarm swarm(random);
  TRecorder rec;
  swarm.Rebuild(60, 1, 1, 10, 10, &rec);
  ASSERT_EQ(rec.Table.size(), 60u);
  EXPECT_EQ(rec.Table[0], 0u);
  EXPECT_EQ(rec.Table[1], Rgb(255, 140, 127));  // hue 6
  // Starts at 1 because entry 0 is the black used for erasing.
  for (int i = 1; i < 60; ++i) {
    EXPECT_EQ(rec.Table[i] & 0xFF000000, 0x02000000u);
    EXPECT_NE(rec.Table[i], Rgb(255, 127, 127)) << "hue 0 at " << i;
    EXPECT_EQ(swarm.ColourRef(i), rec.Table[i]);
  }
}

TEST(PelmRebuild, ClampsTheSettings) {
  // Each value is clamped first, then Length is cut so that Number * Length stays within 100000:
  // 100000 / 120 gives 833. Number 20000 becomes 10000 before the division, so Length is 10 and
  // not 5.
  struct { int colours, number, length, wantColours, wantNumber, wantLength; } cases[] = {
      {60, 20, 30, 60, 20, 30},        {300, 20, 30, 256, 20, 30},
      {1, 20, 30, 2, 20, 30},          {-5, 20, 30, 2, 20, 30},
      {60, 120, 2000, 60, 120, 833},   {60, 20000, 30, 60, 10000, 10},
      {60, 20, 0, 60, 20, 1},          {60, 20, 5000, 60, 20, 2000},
      {60, 0, 30, 60, 1, 30},
  };
  for (auto& c : cases) {
    TPelmRandom random;
    TPelmSwarm swarm(random);
    // A null surface is accepted, so tests that need only the state pass no recorder.
    swarm.Rebuild(c.colours, c.number, c.length, 640, 480, nullptr);
    EXPECT_EQ(swarm.Colours(), c.wantColours) << c.colours;
    EXPECT_EQ(swarm.Number(), c.wantNumber) << c.number;
    EXPECT_EQ(swarm.Length(), c.wantLength) << c.number << "x" << c.length;
  }
}

TEST(PelmRebuild, FreshSwarmStartsAtTheCentreWithDrawnHeadings) {
  TPelmRandom random;
  TPelmSwarm swarm(random);
  TRecorder rec;
  swarm.Rebuild(60, 6, 4, 101, 81, &rec);
  EXPECT_EQ(rec.EraseBrackets, 0);
  // Each heading is a draw modulo 32: the first draws, 346 and 13854878, give 26 and 30.
  const int headings[6] = {26, 30, 8, 28, 22, 22};
  for (int p = 0; p < 6; ++p) {
    EXPECT_EQ(swarm.Heading(p), headings[p]) << p;
    EXPECT_EQ(swarm.Head(p), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(swarm.Point(p, i), (TPelmPoint{50, 40}));
  }
}

// Old rings with points that tell where they came from: pelm p, index i at (p, i).
void MarkPoints(TPelmSwarm& swarm) {
  // Call it after Rebuild, since it covers the current Number and Length. The index is the place
  // in the ring, not the age of the point.
  for (int p = 0; p < swarm.Number(); ++p)
    for (int i = 0; i < swarm.Length(); ++i) swarm.Point(p, i) = {p, i};
}

TEST(PelmRebuild, LoweringNumberErasesTheDroppedPelmsAndKeepsTheRest) {
  TPelmRandom random;
  TPelmSwarm swarm(random);
  swarm.Rebuild(60, 40, 5, 100, 100, nullptr);
  MarkPoints(swarm);
  for (int p = 0; p < 40; ++p) {
    swarm.SetHead(p, p % 5);
    swarm.SetHeading(p, p % 32);
  }
  // A copy taken before the second Rebuild, so that its draws can be replayed and the end states
  // compared.
  TPelmRandom before = random;
  TRecorder rec;
  swarm.Rebuild(60, 20, 5, 100, 100, &rec);

  EXPECT_EQ(rec.EraseBrackets, 1);
  EXPECT_EQ(rec.EraseBlack, 0u);
  ASSERT_EQ(rec.Erased.size(), 20u * 5);
  for (int p = 20, n = 0; p < 40; ++p)
    for (int i = 0; i < 5; ++i, ++n) EXPECT_EQ(rec.Erased[n], (TPelmPoint{p, i}));
  for (int p = 0; p < 20; ++p) {
    EXPECT_EQ(swarm.Head(p), p % 5);
    EXPECT_EQ(swarm.Heading(p), p % 32);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(swarm.Point(p, i), (TPelmPoint{p, i}));
  }
  for (int n = 0; n < 20; ++n) before.HeadingDraw();  // one draw per new pelm, kept or not
  EXPECT_EQ(random.S, before.S);
  EXPECT_EQ(rec.TableChanges, 0);  // same colours: the table stays
}

TEST(PelmRebuild, RaisingNumberAddsPelmsAtTheCentreWithNewHeadings) {
  TPelmRandom random;
  TPelmSwarm swarm(random);
  swarm.Rebuild(60, 20, 5, 100, 60, nullptr);
  MarkPoints(swarm);
  TPelmRandom expect = random;
  TRecorder rec;
  swarm.Rebuild(60, 40, 5, 100, 60, &rec);

  EXPECT_TRUE(rec.Erased.empty());
  for (int p = 0; p < 40; ++p) {
    // Drawn for kept pelms as well, or the replay would fall out of step. The first modulo matters
    // only for a draw of 0x7FFFFFFF, which gives heading 0 instead of 31.
    const int draw = (expect.HeadingDraw() % 0x7FFFFFFF) % 32;
    if (p < 20) {
      EXPECT_EQ(swarm.Point(p, 3), (TPelmPoint{p, 3}));
    } else {
      EXPECT_EQ(swarm.Heading(p), draw) << p;
      EXPECT_EQ(swarm.Head(p), 0);
      for (int i = 0; i < 5; ++i) EXPECT_EQ(swarm.Point(p, i), (TPelmPoint{50, 30}));
    }
  }
}

TEST(PelmRebuild, LoweringLengthErasesTheHighIndicesAndResetsHeadsBeyond) {
  TPelmRandom random;
  TPelmSwarm swarm(random);
  swarm.Rebuild(60, 3, 40, 100, 100, nullptr);
  MarkPoints(swarm);
  // With the new Length 20 the valid indices are 0 to 19: 5 stays, 20 is the first one out of
  // range and 39 the old last one.
  const int heads[3] = {5, 20, 39};
  for (int p = 0; p < 3; ++p) swarm.SetHead(p, heads[p]);
  TRecorder rec;
  swarm.Rebuild(60, 3, 20, 100, 100, &rec);

  ASSERT_EQ(rec.Erased.size(), 3u * 20);
  for (int p = 0, n = 0; p < 3; ++p)
    for (int i = 20; i < 40; ++i, ++n) EXPECT_EQ(rec.Erased[n], (TPelmPoint{p, i}));
  EXPECT_EQ(swarm.Head(0), 5);
  EXPECT_EQ(swarm.Head(1), 0);
  EXPECT_EQ(swarm.Head(2), 0);
  for (int i = 0; i < 20; ++i) EXPECT_EQ(swarm.Point(2, i), (TPelmPoint{2, i}));
}

TEST(PelmRebuild, RaisingLengthFillsTheNewIndicesWithTheHeadPoint) {
  TPelmRandom random;
  TPelmSwarm swarm(random);
  swarm.Rebuild(60, 2, 4, 100, 100, nullptr);
  MarkPoints(swarm);
  swarm.SetHead(1, 2);
  swarm.SetHeading(1, 17);
  TRecorder rec;
  swarm.Rebuild(60, 2, 7, 100, 100, &rec);

  EXPECT_TRUE(rec.Erased.empty());
  EXPECT_EQ(rec.EraseBrackets, 1);
  EXPECT_EQ(swarm.Head(1), 2);
  EXPECT_EQ(swarm.Heading(1), 17);
  // Pelm 1 has its head at index 2, so the new indices 4 to 6 all get (1, 2), while the old four
  // keep their places.
  const TPelmPoint want[7] = {{1, 0}, {1, 1}, {1, 2}, {1, 3}, {1, 2}, {1, 2}, {1, 2}};
  for (int i = 0; i < 7; ++i) EXPECT_EQ(swarm.Point(1, i), want[i]) << i;
}

TEST(PelmRebuild, ColoursAloneKeepThePelms) {
  TPelmRandom random;
  TPelmSwarm swarm(random);
  swarm.Rebuild(60, 4, 4, 100, 100, nullptr);
  MarkPoints(swarm);
  const auto state = random.S;
  TRecorder rec;
  // Only the colour count differs, so no heading is drawn and nothing is erased; the new table is
  // sent once.
  swarm.Rebuild(3, 4, 4, 100, 100, &rec);
  EXPECT_EQ(random.S, state);
  EXPECT_EQ(rec.EraseBrackets, 0);
  EXPECT_EQ(rec.TableChanges, 1);
  EXPECT_EQ(rec.Table.size(), 3u);
  EXPECT_EQ(swarm.Point(3, 3), (TPelmPoint{3, 3}));
}

// ---------------------------------------------------------------------------------------------
TEST(PelmTick, PaintsErasuresFirstThenEachPaletteIndexOnce) {
  TPelmRandom random;
  TPelmSwarm swarm(random);
  swarm.Rebuild(3, 3, 3, 10, 10, nullptr);  // headings 26, 30, 8 at (5, 5)
  TRecorder rec;
  swarm.Tick(&rec);

  ASSERT_EQ(rec.Fills.size(), 3u);
  EXPECT_EQ(rec.Fills[0].Colour, 0u);
  EXPECT_EQ(rec.Fills[0].Points,
            (std::vector<TPelmPoint>{{5, 5}, {5, 5}, {5, 5}}));
  // Turns even, even, odd: headings 25 (0, -2), 29 (2, -1), 9 (0, 2).
  EXPECT_EQ(rec.Fills[1].Colour, swarm.ColourRef(1));
  // The index is (frame + pelm) % (colours - 1) + 1. In frame 0 pelms 0 and 2 get 1 and pelm 1
  // gets 2, so this fill holds the first and third pelm.
  EXPECT_EQ(rec.Fills[1].Points, (std::vector<TPelmPoint>{{5, 3}, {5, 7}}));
  EXPECT_EQ(rec.Fills[2].Colour, swarm.ColourRef(2));
  EXPECT_EQ(rec.Fills[2].Points, (std::vector<TPelmPoint>{{7, 4}}));
  // The queues must be empty after painting, or the next tick would paint these squares again.
  for (int j = 0; j < 3; ++j) EXPECT_EQ(swarm.QueueCount(j), 0);
  EXPECT_EQ(swarm.Head(0), 1);
  EXPECT_EQ(swarm.Heading(0), 25);
  EXPECT_EQ(swarm.Point(0, 1), (TPelmPoint{5, 3}));
  EXPECT_EQ(swarm.Frame(), 1u);

  // The recorder appends, so without this the second tick's fills would follow the first's.
  rec.Fills.clear();
  swarm.Tick(&rec);  // frame 1: pelm 0 takes index 2, pelm 1 index 1
  ASSERT_EQ(rec.Fills.size(), 3u);
  EXPECT_EQ(rec.Fills[1].Points.size(), 1u);
  EXPECT_EQ(rec.Fills[2].Points.size(), 2u);
}

TEST(PelmTick, TwoColoursPaintEveryHeadInIndexOne) {
  TPelmRandom random;
  TPelmSwarm swarm(random);
  swarm.Rebuild(2, 5, 3, 50, 50, nullptr);
  for (int t = 0; t < 4; ++t) {
    TRecorder rec;
    swarm.Tick(&rec);
    ASSERT_EQ(rec.Fills.size(), 2u);
    EXPECT_EQ(rec.Fills[1].Colour, 0x02000000u | RGB(127, 255, 255));
    EXPECT_EQ(rec.Fills[1].Points.size(), 5u);
  }
}

TEST(PelmTick, WrapsAroundTheEdges) {
  struct { TPelmPoint from; int heading; TPelmPoint to; } cases[] = {
      {{0, 50}, 17, {98, 50}},  // turns to 16: (-2, 0)
      {{99, 50}, 1, {1, 50}},   // turns to 0: (2, 0)
      {{40, 0}, 25, {40, 98}},  // turns to 24: (0, -2)
      {{40, 99}, 9, {40, 1}},   // turns to 8: (0, 2)
  };
  for (auto& c : cases) {
    TPelmRandom random;
    TPelmSwarm swarm(random);
    swarm.Rebuild(60, 1, 2, 100, 100, nullptr);
    // The head is at index 0 after a fresh Rebuild, so this is the point the pelm leaves; the tick
    // writes the new one at index 1. Edges wrap by the full size: 0 - 2 gives 98 and 99 + 2 gives
    // 1.
    swarm.Point(0, 0) = c.from;
    swarm.SetHeading(0, c.heading);
    random.S = 1;  // the next turn draw is 346: even, one heading clockwise
    swarm.Tick(nullptr);
    EXPECT_EQ(swarm.Point(0, 1), c.to) << c.heading;
  }
}

TEST(PelmTick, FreshSwarmErasesTheCentreForLengthTicks) {
  TPelmRandom random;
  TPelmSwarm swarm(random);
  swarm.Rebuild(10, 2, 4, 200, 100, nullptr);
  // Ticks 0 to 3 erase ring indices 1, 2, 3 and 0, which still hold the centre. Tick 4 comes back
  // to index 1, written by tick 0 one step away from it.
  for (int t = 0; t < 5; ++t) {
    TRecorder rec;
    swarm.Tick(&rec);
    ASSERT_FALSE(rec.Fills.empty());
    for (auto& pt : rec.Fills[0].Points) {
      if (t < 4)
        EXPECT_EQ(pt, (TPelmPoint{100, 50})) << t;
      else
        EXPECT_FALSE(pt == (TPelmPoint{100, 50}));
    }
  }
}

TEST(PelmTick, LengthOneErasesItsOldSquareAndPaintsTheNew) {
  TPelmRandom random;
  TPelmSwarm swarm(random);
  swarm.Rebuild(5, 1, 1, 64, 64, nullptr);
  // With one place in the ring the new head overwrites the old point, so the test keeps its own
  // copy to compare with the erasure.
  TPelmPoint last = swarm.Point(0, 0);
  for (int t = 0; t < 10; ++t) {
    TRecorder rec;
    swarm.Tick(&rec);
    // One erasure and one head: palette indices without a point get no fill at all.
    ASSERT_EQ(rec.Fills.size(), 2u);
    EXPECT_EQ(rec.Fills[0].Points, std::vector<TPelmPoint>{last});
    EXPECT_EQ(rec.Fills[1].Points, std::vector<TPelmPoint>{swarm.Point(0, 0)});
    EXPECT_EQ(swarm.Head(0), 0);
    EXPECT_FALSE(swarm.Point(0, 0) == last);
    last = swarm.Point(0, 0);
  }
}

TEST(PelmTick, FrameWrapsToZero) {
  TPelmRandom random;
  TPelmSwarm swarm(random);
  swarm.Rebuild(4, 1, 3, 10, 10, nullptr);
  // The counter is 32 bits wide and unsigned, so the next increment gives 0.
  swarm.SetFrame(0xFFFFFFFFu);
  swarm.Tick(nullptr);
  EXPECT_EQ(swarm.Frame(), 0u);
}

TEST(PelmTick, EmptyClientAreaMovesAndPaintsNothing) {
  for (auto size : {std::make_pair(0, 100), std::make_pair(100, 0), std::make_pair(0, 0)}) {
    TPelmRandom random;
    TPelmSwarm swarm(random);
    swarm.Rebuild(60, 3, 4, size.first, size.second, nullptr);
    // Taken after Rebuild, which draws the headings itself, so that the comparison covers the
    // ticks alone.
    const auto state = random.S;
    TRecorder rec;
    for (int t = 0; t < 3; ++t) swarm.Tick(&rec);
    EXPECT_TRUE(rec.Fills.empty());
    EXPECT_EQ(random.S, state);  // no turn drawn
    EXPECT_EQ(swarm.Frame(), 3u);
    EXPECT_EQ(swarm.Head(0), 0);

    // A later rebuild at a real size carries the pelms over and they move again.
    swarm.Rebuild(60, 3, 4, 100, 100, nullptr);
    // The recorder is still empty here, so the count below belongs to this tick alone. The empty
    // ticks advanced the frame to 3, which gives pelm 0 the index 3 % 59 + 1 = 4.
    swarm.Tick(&rec);
    EXPECT_EQ(rec.Fills.size(), 4u);  // erasures, then indices 4, 5 and 6 of frame 3
  }
}

}  // namespace
