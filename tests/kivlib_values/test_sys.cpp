// The shared screen-saver settings and the runtime's questions about them.
#include "kivmodes.h"
#include "values_test_support.h"

using namespace valtest;

// The stand-in KivHots.dll beside the test program logs each Screen_Saver_Changed.
static int NotifyHotsCalls() {
  // The path is built on the first call and kept for the process. That call also clears an old log
  // and points the stub at the new one, so a test must call this once before the save it wants
  // counted.
  static char log[MAX_PATH] = "";
  if (!log[0]) {
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    // GetTempPathA returns a path ending in a backslash, so the name follows directly; the process
    // id keeps simultaneous runs apart.
    wsprintfA(log, "%skivvalues-hots-%lu.log", dir, GetCurrentProcessId());
    DeleteFileA(log);
    SetEnvironmentVariableA("KIV_STUB_LOG", log);
  }
  int n = 0;
  // With no log file yet the count stays 0.
  if (FILE* f = fopen(log, "r")) {
    char line[256];
    while (fgets(line, sizeof line, f))
      if (strstr(line, "KivHots.dll Screen_Saver_Changed")) ++n;
    fclose(f);
  }
  return n;
}

namespace {

class SysTest : public ValuesTest {
protected:
  // A null pointer means the value is to be missing, which no DWORD could express since 0 and
  // 0xFFFFFFFF are tested as stored numbers.
  void StoreDWord(const char* key, const char* name, const DWORD* value) {
    DeleteRaw(key, name);
    if (value) WriteDWord(key, name, *value);
  }
};

// Gives a number an address, so that a table row can hold either a stored number or nullptr. The
// 64 slots are reused in turn: a pointer keeps its number until 64 further calls, which limits how
// many one table may hold.
const DWORD* D(DWORD v) {
  static DWORD slots[64];
  static int next = 0;
  DWORD* p = &slots[next++ % 64];
  *p = v;
  return p;
}

// Each of the four places is judged alone: capital Y or N stays, other characters and missing
// places become '-', and the rest is dropped. So "  Y N" gives "--Y-", its N being the fifth
// character.
TEST(SysCorners, CleanString) {
  struct {
    const char* in;
    const char* out;
  } rows[] = {{"", "----"},          {"yN", "-N--"},   {"YNYNY", "YNYN"},
              {"YYYY", "YYYY"},      {"x-Nn", "--N-"}, {"N", "N---"},
              {"  Y N", "--Y-"}};
  for (const auto& r : rows) EXPECT_EQ(TKivVSysCorners::CleanString(r.in), r.out) << r.in;
  // Here the zero is just a bad second character and the N's after it survive. Text loaded from
  // the registry ends at the zero instead, as the "zero inside" row of the next test shows.
  EXPECT_EQ(TKivVSysCorners::CleanString(std::string("Y\0NN", 4)), "Y-NN");
  EXPECT_EQ(TKivVSysCorners::CleanString(std::string(100000, 'N')), "NNNN");
}

TEST_F(SysTest, CornersLoadCleanAndSaveNotifiesTheServices) {
  struct {
    const char* what;
    DWORD type;
    std::string data;
    const char* expected;
  } rows[] = {
      {"missing", REG_NONE, "", "----"},
      {"yN", REG_SZ, std::string("yN\0", 3), "-N--"},
      {"YNYNY", REG_SZ, std::string("YNYNY\0", 6), "YNYN"},
      {"empty", REG_SZ, std::string("\0", 1), "----"},
      {"zero inside", REG_SZ, std::string("Y\0NN\0", 5), "Y---"},
      {"long", REG_SZ, std::string(5000, 'Y') + '\0', "YYYY"},
      {"dword", REG_DWORD, std::string("NY\0\0", 4), "NY--"},
  };
  for (const auto& r : rows) {
    // A new component for each row, because a value loads by itself just once; creating it before
    // the write is fine, as loading waits for GetValue.
    TKivVSysCorners* v = Create<TKivVSysCorners>(Root);
    DeleteRaw(kSaverKey, "Mouse Corners");
    if (r.type != REG_NONE)
      WriteRaw(kSaverKey, "Mouse Corners", r.type, r.data.data(), DWORD(r.data.size()));
    EXPECT_EQ(v->GetValue(), r.expected) << r.what;
    TObject::Free(v);
  }

  TKivVSysCorners* v = Create<TKivVSysCorners>(Root);
  WriteSz(kSaverKey, "Mouse Corners", "----");
  TRecorder rec;
  TKivValueController* c = Create<TKivValueController>(Root);
  c->SetValue(v);
  rec.Attach(c, "c");
  // SetCorner has to load the stored text before it changes a place; otherwise the next GetValue
  // would load "----" over the change. That first load is silent, so a single C is recorded.
  v->SetCorner(ccBotLeft, cmNow);
  EXPECT_EQ(v->GetValue(), "---Y");
  EXPECT_EQ(rec.events, "C");
  // The log grows over the whole process, so the test compares against a count taken just before
  // the save.
  const int before = NotifyHotsCalls();
  v->SaveToRegistry();
  std::string data;
  ASSERT_TRUE(ReadRaw(kSaverKey, "Mouse Corners", nullptr, &data));
  EXPECT_EQ(data, std::string("---Y\0", 5));
  EXPECT_EQ(NotifyHotsCalls(), before + 1);
  v->SaveToRegistry();  // unchanged: the services are told again
  EXPECT_EQ(NotifyHotsCalls(), before + 2);
}

TEST_F(SysTest, CornerAccessors) {
  TKivVSysCorners* v = Create<TKivVSysCorners>(Root);
  EXPECT_EQ(v->GetCorner(ccTopLeft), cmDefault);  // never loaded: empty, and not loaded now
  EXPECT_FALSE(v->IsLoaded());
  WriteSz(kSaverKey, "Mouse Corners", "YN--");
  EXPECT_EQ(v->GetValue(), "YN--");
  EXPECT_EQ(v->GetCorner(ccTopLeft), cmNow);
  EXPECT_EQ(v->GetCorner(ccTopRight), cmNever);
  EXPECT_EQ(v->GetCorner(ccBotRight), cmDefault);
  // A corner past the fourth place reads as the default.
  EXPECT_EQ(v->GetCorner(TKivCorner(4)), cmDefault);

  TRecorder rec;
  TKivValueController* c = Create<TKivValueController>(Root);
  c->SetValue(v);
  rec.Attach(c, "c");
  v->SetCorner(TKivCorner(4), cmNow);  // no such corner
  EXPECT_EQ(v->GetValue(), "YN--");
  EXPECT_EQ(rec.events, "");
  v->SetCorner(ccTopLeft, TKivCornerMode(3));  // an unknown mode gives '-'
  EXPECT_EQ(v->GetValue(), "-N--");
  // The places run top left, top right, bottom right, bottom left, so this changes the third:
  // "-N--" becomes "-NN-".
  v->SetCorner(ccBotRight, cmNever);
  EXPECT_EQ(v->GetValue(), "-NN-");
  v->SetValue("yyY");  // through the class: cleaned
  EXPECT_EQ(v->GetValue(), "--Y-");
  v->TKivVCustomString::SetValue("raw text");  // the base stores anything
  EXPECT_EQ(v->GetCorner(ccBotLeft), cmDefault);
  // Setting a corner cleans the other places too: of "raw text" just the new N in front remains.
  v->SetCorner(ccTopLeft, cmNever);
  EXPECT_EQ(v->GetValue(), "N---");
}

TEST_F(SysTest, PasswordDelay) {
  struct {
    // A missing value gives 15. 5000 is kept although GetMax is 3600, so loading does not clamp,
    // and 0xFFFFFFFF is read as signed.
    const DWORD* stored;
    int expected;
  } rows[] = {{nullptr, 15}, {D(5000), 5000}, {D(0), 0}, {D(0xFFFFFFFF), -1}};
  for (const auto& r : rows) {
    StoreDWord(kSaverKey, "Password Delay", r.stored);
    TKivVSysPasswordDelay* v = Create<TKivVSysPasswordDelay>(Root);
    EXPECT_EQ(v->GetValue(), r.expected);
    TObject::Free(v);
  }
  struct {
    int value;
    DWORD index;
  } saves[] = {{59, 0}, {60, 1}, {61, 1}, {0, 0}, {5000, 1}};
  for (const auto& s : saves) {
    TKivVSysPasswordDelay* v = Create<TKivVSysPasswordDelay>(Root);
    // Loads first: a value set before the first read would be replaced when saving triggers the
    // load.
    v->GetValue();
    v->SetValue(s.value);
    v->SaveToRegistry();
    DWORD d = 99, i = 99;
    EXPECT_TRUE(ReadDWordRaw(kSaverKey, "Password Delay", &d));
    EXPECT_TRUE(ReadDWordRaw(kSaverKey, "Password Delay Index", &i));
    EXPECT_EQ(int(d), s.value);
    // The index saved beside the delay is that of its range: 59 still belongs to range 0, 60
    // starts range 1, and 5000, above the maximum, also gets 1.
    EXPECT_EQ(i, s.index) << s.value;
    TObject::Free(v);
  }
  TKivVSysPasswordDelay* v = Create<TKivVSysPasswordDelay>(Root);
  ASSERT_EQ(v->GetRanges()->Count(), 2);
  EXPECT_EQ(v->GetRanges()->GetItem(1)->GetCaption(), "minutes");
  EXPECT_EQ(v->GetMin(), 0);
  EXPECT_EQ(v->GetMax(), 3600);
}

TEST_F(SysTest, MouseThreshold) {
  struct {
    const DWORD* stored;
    int index;
    DWORD saved;
  } rows[] = {{nullptr, 0, 0},      {D(100), 1, 200},         {D(10001), 3, 999999},
              {D(1000000), 0, 0},   {D(0xFFFFFFFF), 0, 0},    {D(50), 0, 0},
              {D(301), 2, 400},     {D(999999), 3, 999999}};
  for (const auto& r : rows) {
    StoreDWord(kSaverKey, "Mouse Threshold", r.stored);
    // Removed so that the index read below can come from this row's save alone.
    DeleteRaw(kSaverKey, "Mouse Threshold Index");
    TKivVSysMouseThreshold* v = Create<TKivVSysMouseThreshold>(Root);
    const DWORD shown = r.stored ? *r.stored : 0xDEAD;
    EXPECT_EQ(v->GetIndex(), r.index) << shown;
    // Saving writes the Def of the chosen range, not the number loaded: 100 falls in range 1 and
    // is saved as 200, 301 in range 2 and is saved as 400. 1000000 lies past the last range and
    // falls back to index 0, saved as 0.
    v->SaveToRegistry();
    DWORD d = 1, i = 99;
    EXPECT_TRUE(ReadDWordRaw(kSaverKey, "Mouse Threshold", &d));
    EXPECT_TRUE(ReadDWordRaw(kSaverKey, "Mouse Threshold Index", &i));
    EXPECT_EQ(d, r.saved) << shown;
    EXPECT_EQ(i, DWORD(r.index)) << shown;
    TObject::Free(v);
  }
  // An index set outside the ranges raises before anything is written.
  TKivVSysMouseThreshold* v = Create<TKivVSysMouseThreshold>(Root);
  WriteDWord(kSaverKey, "Mouse Threshold", 400);
  DeleteRaw(kSaverKey, "Mouse Threshold Index");
  // Loaded before SetIndex, or the save would load the stored 400 and lose the bad index.
  v->GetIndex();
  v->SetIndex(4);
  EXPECT_THROW(v->SaveToRegistry(), EListError);
  DWORD index = 0;
  EXPECT_FALSE(ReadDWordRaw(kSaverKey, "Mouse Threshold Index", &index));
  EXPECT_EQ(v->GetRanges()->GetItem(3)->GetCaption(), "Ignore mouse movement");
}

// The three booleans, each under its own value and with its own reading.
TEST_F(SysTest, Booleans) {
  // The order matters: a Kind is also the subscript into keys and names below.
  enum Kind { Mute, Disable, UsePassword };
  struct {
    Kind kind;
    const DWORD* stored;
    bool expected;
  } rows[] = {
      {Mute, nullptr, true},        {Mute, D(0), false},          {Mute, D(5), true},
      {Disable, nullptr, false},    {Disable, D(0), true},        {Disable, D(1), false},
      {Disable, D(7), false},       {UsePassword, nullptr, false}, {UsePassword, D(0), false},
      {UsePassword, D(1), true},    {UsePassword, D(0xFFFFFFFF), false},
  };
  const char* keys[] = {kSaverKey, kSaverKey, kDesktopKey};
  const char* names[] = {"Mute", "Active Config", "ScreenSaveUsePassword"};
  for (const auto& r : rows) {
    StoreDWord(keys[r.kind], names[r.kind], r.stored);
    TKivVCustomBoolean* v = nullptr;
    if (r.kind == Mute) v = Create<TKivVSysMute>(Root);
    if (r.kind == Disable) v = Create<TKivVSysDisableActiveConfig>(Root);
    if (r.kind == UsePassword) v = Create<TKivVSysUsePassword>(Root);
    const std::string what =
        std::string(names[r.kind]) + " " + (r.stored ? std::to_string(*r.stored) : "missing");
    // The readings differ for odd numbers: Mute takes 5 as true, UsePassword takes 1 but not
    // 0xFFFFFFFF, and Disable is true for a stored 0 but false when nothing is stored.
    EXPECT_EQ(v->GetValue(), r.expected) << what;
    v->SaveToRegistry();
    DWORD d = 99;
    EXPECT_TRUE(ReadDWordRaw(keys[r.kind], names[r.kind], &d)) << what;
    // Written back as 1 for true, 0 for false; Active Config inverted.
    EXPECT_EQ(d, DWORD(r.kind == Disable ? !r.expected : r.expected)) << what;
    // Loading its own output checks that the inversion on saving matches the one on reading.
    v->LoadFromRegistry();
    EXPECT_EQ(v->GetValue(), r.expected) << what << " read back";
    TObject::Free(v);
  }
  // The mute component reads "Mute", never the runtime's "Mute Sound".
  DeleteRaw(kSaverKey, "Mute");
  WriteDWord(kSaverKey, "Mute Sound", 0);
  TKivVSysMute* m = Create<TKivVSysMute>(Root);
  EXPECT_TRUE(m->GetValue());
}

// The runtime's questions. The search of each kind is remembered for the whole process, so the
// whole story is one test.
TEST_F(SysTest, GetSysValueSearchesEachKindOnceForTheProcess) {
  // An unlikely number, to show that a question without an answer leaves the output untouched.
  int out = -7;
  // Asking with no owner must not use up the one search of a kind, since four of these kinds are
  // answered from module below.
  for (int k = 0; k < 5; ++k) EXPECT_FALSE(GetSysValueImplementation(TKivSysValue(k), nullptr, &out));
  EXPECT_FALSE(GetSysValueImplementation(TKivSysValue(5), Root, &out));
  EXPECT_EQ(out, -7);

  WriteDWord(kSaverKey, "Password Delay", 45);
  WriteDWord(kSaverKey, "Mouse Threshold", 100);
  WriteDWord(kSaverKey, "Mute", 0);
  WriteDWord(kSaverKey, "Active Config", 0);
  TComponent* module = Create<TComponent>(nullptr);  // kept: the answers come from it
  // A plain component among the values, which the search has to pass over.
  Create<TComponent>(module);
  Create<TKivVSysPasswordDelay>(module);
  Create<TKivVSysMouseThreshold>(module);
  Create<TKivVSysMute>(module);
  TKivVSysDisableActiveConfig* disable = Create<TKivVSysDisableActiveConfig>(module);

  EXPECT_TRUE(GetSysValueImplementation(svPasswordDelay, module, &out));
  EXPECT_EQ(out, 45);
  EXPECT_TRUE(GetSysValueImplementation(svMouseThreshold, module, &out));
  EXPECT_EQ(out, 200);  // the Def of "Normal"
  EXPECT_TRUE(GetSysValueImplementation(svMute, module, &out));
  EXPECT_EQ(out, 0);
  EXPECT_TRUE(GetSysValueImplementation(svActiveConfig, module, &out));
  EXPECT_EQ(out, 0);  // stored 0 disables; the answer allows nothing
  EXPECT_FALSE(GetSysValueImplementation(svUsePassword, module, &out));  // none on the module

  // Another owner gets the first answers; the kind without a component stays unanswered.
  TComponent* other = Create<TComponent>(Root);
  TKivVSysPasswordDelay* delay2 = Create<TKivVSysPasswordDelay>(other);
  Create<TKivVSysUsePassword>(other);
  delay2->GetValue();
  // Makes the second delay differ from the first, so that an answer of 1 instead of 45 would
  // betray a new search.
  delay2->SetValue(1);
  WriteDWord(kDesktopKey, "ScreenSaveUsePassword", 1);
  EXPECT_TRUE(GetSysValueImplementation(svPasswordDelay, other, &out));
  EXPECT_EQ(out, 45);
  EXPECT_FALSE(GetSysValueImplementation(svUsePassword, other, &out));
  // What is remembered is the component, not its number: changing it now turns the answer from 0
  // to 1.
  disable->SetValue(false);
  EXPECT_TRUE(GetSysValueImplementation(svActiveConfig, other, &out));
  EXPECT_EQ(out, 1);

  // Through the runtime's reader: the slot answers first.
  EXPECT_EQ(GetSysValue(svPasswordDelay, module), 45);

  // A remembered component that is destroyed is forgotten: no answer, no freed object read.
  TObject::Free(disable);
  EXPECT_FALSE(GetSysValueImplementation(svActiveConfig, module, &out));
  // Frees the remembered delay with its owner. The next question names other, which has a delay of
  // its own, and still gets no answer: forgetting a component does not start a new search.
  TObject::Free(module);
  EXPECT_FALSE(GetSysValueImplementation(svPasswordDelay, other, &out));
}

}  // namespace
