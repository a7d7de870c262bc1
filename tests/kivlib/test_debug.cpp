// The trace: thresholds, the log file emptied once per run with CR LF lines, cut lines and
// names, and the end of the application.
#include "kivdebug.h"

#include "test_modes_fresh.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A directory of its own for the log files of one test.
class TraceFiles : public ::testing::Test {
 protected:
  // The process id and test name in the directory name keep parallel runs apart, and a fresh child
  // gets a directory different from its parent's. The current directory moves there too, so a log
  // name without a path lands in it.
  void SetUp() override {
    char tmp[MAX_PATH];
    GetTempPathA(sizeof tmp, tmp);
    dir_ = std::string(tmp) + "k1trace" + std::to_string(GetCurrentProcessId()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name() + "\\";
    CreateDirectoryA(dir_.c_str(), nullptr);
    GetCurrentDirectoryA(sizeof oldCwd_, oldCwd_);
    SetCurrentDirectoryA(dir_.c_str());
  }
  void TearDown() override {
    // Windows does not remove a directory that is a process's current one, so the test leaves it
    // first.
    SetCurrentDirectoryA(oldCwd_);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA((dir_ + "*").c_str(), &fd);
    if (h != INVALID_HANDLE_VALUE) {
      // FindFirstFile has already filled in the first entry, hence the do loop. The entries "."
      // and ".." come by as well, and deleting them just fails.
      do DeleteFileA((dir_ + fd.cFileName).c_str());
      while (FindNextFileA(h, &fd));
      FindClose(h);
    }
    RemoveDirectoryA(dir_.c_str());
  }
  std::string Path(const std::string& name) const { return dir_ + name; }
  // True for directories as well as files, which the check for the "missing" directory relies on.
  static bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
  }
  // A file that can't be opened reads as empty, so a caller that must tell absent from empty also
  // needs Exists. Binary mode keeps CR LF visible.
  static std::string Read(const std::string& path) {
    std::string s;
    if (FILE* f = fopen(path.c_str(), "rb")) {
      char buf[4096];
      for (size_t n; (n = fread(buf, 1, sizeof buf, f)) > 0;) s.append(buf, n);
      fclose(f);
    }
    return s;
  }
  static void Write(const std::string& path, const std::string& text) {
    FILE* f = fopen(path.c_str(), "wb");
    fputs(text.c_str(), f);
    fclose(f);
  }
  std::string dir_;
  char oldCwd_[MAX_PATH] = "";
};

// Removes what it counts, so each call reports on the time since the one before.
int QuitMessagesQueued() {
  int n = 0;
  MSG msg;
  while (PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) ++n;
  return n;
}

// The trace keeps its state for the life of the process, so these tests need a new one. In the
// parent the macro runs the test in a child, expects exit code 0 and returns; in the child it
// falls through to the body. It must therefore be the first statement.
#define FRESH(name)                                         \
  if (!KivInFreshChild("TraceFiles." #name)) {              \
    EXPECT_EQ(KivRunFresh("TraceFiles." #name, ""), 0u);    \
    return;                                                 \
  }

TEST_F(TraceFiles, FirstLineOfTheRunEmptiesTheFileOnce) {
  FRESH(FirstLineOfTheRunEmptiesTheFileOnce);
  const std::string log = Path("run.log"), other = Path("other.log");
  Write(log, "from the last run\r\n");
  Write(other, "kept\r\n");
  KivDebugSettings(tlMsg, false, log, kmSFull);
  KivDebug(tlAll, "below the threshold");
  EXPECT_EQ(Read(log), "from the last run\r\n");  // nothing written, nothing prepared
  KivDebug(tlMsg, "first");
  EXPECT_EQ(Read(log), "first\r\n");
  KivDebug(tlErr, "second");
  KivDebugSettings(tlMsg, false, log, kmSFull);  // later settings do not re-arm
  KivDebug(tlNone, "third");
  EXPECT_EQ(Read(log), "first\r\nsecond\r\nthird\r\n");
  // Emptying is once per run, not once per file: the second log keeps its old line and is appended
  // to.
  KivDebugSettings(tlMsg, false, other, kmSFull);
  KivDebug(tlUsr, "moved");
  EXPECT_EQ(Read(other), "kept\r\nmoved\r\n");
  EXPECT_EQ(Read(log), "first\r\nsecond\r\nthird\r\n");
}

TEST_F(TraceFiles, MainPreviewWithAnEarlyLineIsNotRearmed) {
  FRESH(MainPreviewWithAnEarlyLineIsNotRearmed);
  const std::string log = Path("preview.log");
  Write(log, "old\r\n");
  KivDebug(tlErr, "before any settings");  // to the debugger output; prepares the trace
  KivDebugSettings(tlAll, false, log, kmSPMain);
  KivDebug(tlAll, "line");
  // The old line survives because the early line had already used up the preparation that would
  // have emptied the file.
  EXPECT_EQ(Read(log), "old\r\nline\r\n");
}

TEST_F(TraceFiles, NoneWritesNothingAndEndsAtOnce) {
  FRESH(NoneWritesNothingAndEndsAtOnce);
  const std::string log = Path("none.log");
  Write(log, "untouched");
  KivDebugSettings(tlNone, true, log, kmSFull);
  // Even a tlNone line is dropped, although its level equals the threshold. The threshold tlNone
  // is a special case and not merely the highest bar.
  for (int level = tlAll; level <= tlNone; ++level)
    KivDebug(static_cast<TKivTraceLevel>(level), "x");
  EXPECT_EQ(Read(log), "untouched");
  KivDebugTerminate();
  EXPECT_EQ(QuitMessagesQueued(), 1);
}

TEST_F(TraceFiles, ThresholdsTable) {
  const char* const names[] = {"all", "msg", "usr", "err", "none"};
  // Both loops and the names rely on the levels running without a gap from tlAll to tlNone. With
  // threshold tlUsr, for example, the file must hold usr, err and none. Each threshold has its own
  // new file, so no fresh process is needed.
  for (int threshold = tlAll; threshold <= tlNone; ++threshold) {
    const std::string log = Path(std::string("level_") + names[threshold] + ".log");
    KivDebugSettings(static_cast<TKivTraceLevel>(threshold), false, log, kmCRegular);
    std::string want;
    for (int level = tlAll; level <= tlNone; ++level) {
      KivDebug(static_cast<TKivTraceLevel>(level), names[level]);
      if (threshold != tlNone && level >= threshold) want += std::string(names[level]) + "\r\n";
    }
    EXPECT_EQ(Read(log), want) << names[threshold];
    if (threshold == tlNone) {
      EXPECT_FALSE(Exists(log));
    }
  }
}

TEST_F(TraceFiles, DebuggerTargetIsExactAndCaseSensitive) {
  KivDebugSettings(tlAll, false, "OutputDebugString", kmSFull);
  KivDebug(tlErr, "to the debugger");
  EXPECT_FALSE(Exists(Path("OutputDebugString")));
  KivDebugSettings(tlAll, false, "outputDebugString", kmSFull);
  KivDebug(tlErr, "to a file");
  EXPECT_EQ(Read(Path("outputDebugString")), "to a file\r\n");
  KivDebugSettings(tlAll, false, "", kmSFull);  // a name no file can have: dropped silently
  KivDebug(tlErr, "nowhere");
  KivDebugSettings(tlAll, false, Path("missing\\dir\\x.log"), kmSFull);
  KivDebug(tlErr, "nowhere either");
  EXPECT_FALSE(Exists(Path("missing")));
}

TEST_F(TraceFiles, LongLinesAndNamesAreCut) {
  const std::string log = Path("long.log");
  KivDebugSettings(tlAll, false, log, kmSFull);
  const std::string text(1000, 'x');
  KivDebug(tlMsg, text);
  KivDebug(tlMsg, std::string(298, 'y'));
  KivDebug(tlMsg, std::string(299, 'z'));
  // A line keeps at most 298 characters and, with CR LF, fills 300. So 1000 and 299 are both cut
  // to 298, while 298 passes whole.
  EXPECT_EQ(Read(log), std::string(298, 'x') + "\r\n" + std::string(298, 'y') + "\r\n" +
                           std::string(298, 'z') + "\r\n");

  // A name longer than 259 characters names the file of its first 259.
  std::string name = Path("n");
  name.resize(400, 'n');
  KivDebugSettings(tlAll, false, name, kmSFull);
  KivDebug(tlErr, "cut name");
  EXPECT_EQ(Read(name.substr(0, 259)), "cut name\r\n");
}

TEST(KivDebugTerminate, AsksTheApplicationToEndOnEveryCall) {
  // Drops requests left by earlier tests, which would otherwise be counted in the first round.
  QuitMessagesQueued();
  for (int i = 0; i < 2; ++i) {
    KivDebugTerminate();
    EXPECT_EQ(QuitMessagesQueued(), 1) << i;
  }
}

}  // namespace
