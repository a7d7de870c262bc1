// The control component: start-up under run and design state, the trace settings from a
// resource, Execute's dispatch, the forwarders and getters, and form classes by name.
#include "ka_fixtures/ka_support.h"

#include "kivmodes.h"
#include "stream.h"

#include <gtest/gtest.h>

#include <vector>


namespace {

// Peeks without removing, so the message stays queued and still reaches the control on a later
// pump. A test that doesn't want Execute to run must deal with it before pumping.
bool ExecutePosted(HWND Wnd) {
  MSG M;
  return PeekMessageA(&M, Wnd, KIV_MSG_EXECUTE, KIV_MSG_EXECUTE, PM_NOREMOVE) != 0;
}

// WM_QUIT belongs to the thread and to no window, hence the null handle. The request is left in
// the queue, so a later message loop in the same thread would still meet it.
bool QuitPosted() {
  MSG M;
  return PeekMessageA(&M, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != 0;
}

TEST(ControlStart, RunTimeConstructionClaimsTheProcess) {
  HWND App = Application->Handle();
  // The window starts as a shown, topmost taskbar window, the opposite of what is expected below,
  // so the checks prove that the constructor changed it.
  SetWindowLongA(App, GWL_EXSTYLE, WS_EX_APPWINDOW | WS_EX_TOPMOST);
  ShowWindow(App, SW_SHOWNA);

  TKaControl* C = Create<TKaControl>(Application);
  EXPECT_EQ(gKivControl, C);
  // The topmost bit is masked out, so the test doesn't depend on whether it survives. What remains
  // must be exactly the tool-window bit, which also proves that WS_EX_APPWINDOW is gone.
  EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(App, GWL_EXSTYLE)) & ~WS_EX_TOPMOST,
            static_cast<DWORD>(WS_EX_TOOLWINDOW));
  EXPECT_FALSE(IsWindowVisible(App));
  EXPECT_FALSE(Application->ShowMainForm());
  ASSERT_NE(Application->MainForm(), nullptr);
  EXPECT_FALSE(IsWindowVisible(Application->MainForm()->Handle()));
  EXPECT_TRUE(ExecutePosted(C->Handle()));
  // The test program's own command line gives no mode: the end is asked for.
  EXPECT_EQ(gKivMode, kmNone);
  EXPECT_TRUE(QuitPosted());

  // The whole set is compared, so an option added to the defaults fails here just as a missing one
  // does.
  EXPECT_EQ(C->Options(), (TKivControlOptions{kcoHandleInput, kcoHandlePanelsAlso,
                                              kcoAboutMenuItem, kcoCheckActivePassword,
                                              kcoActiveDragging}));
  EXPECT_EQ(C->DebugLevel(), dlFull);
  EXPECT_EQ(C->DebugLogLevel(), tlErr);
  EXPECT_EQ(C->DebugLog(), "OutputDebugString");
  EXPECT_EQ(C->GetFormCreateSuggestions(), nullptr);
  // The field stays included to the end of the test. The null after SetLive(false) therefore comes
  // from the live flag alone, not from an empty record.
  C->Record().ValidFields.Include(fcMode);
  C->SetLive(true);
  EXPECT_EQ(C->GetFormCreateSuggestions(), &C->Record());
  C->SetLive(false);
  EXPECT_EQ(C->GetFormCreateSuggestions(), nullptr);
  C->Free();
}

// The refusal is a trace line and a posted quit, not a failed construction: the second control
// still becomes gKivControl and still gets its execute message.
TEST(ControlStart, SecondControlIsRefusedButTakesOver) {
  TKaControl* First = KaMakeControl();
  const std::string Log = KaTraceToFile(First);
  First->SetDebugLevel(dlRelease);  // no trace window: it would hold the end modally
  TKaControl* Second = Create<TKaControl>(Application);
  EXPECT_TRUE(KaContains(KaReadFile(Log), "You can only have one KivControl object!"));
  EXPECT_EQ(gKivControl, Second);
  EXPECT_TRUE(QuitPosted());
  EXPECT_TRUE(ExecutePosted(Second->Handle()));
  KaDrainControl(Second);
  Second->Free();
  First->Free();
}

TEST(ControlStart, DesignOwnerOnlyHoldsProperties) {
  TComponent* Designer = Create<TComponent>(nullptr);
  // The design state has to be on the owner before the control is created, because the next three
  // checks are about what the constructor did or left undone.
  Designer->SetDesigning(true);
  const std::string Log = KaTracePath();
  // A log left by an earlier run would make the file check at the end fail, so it goes first.
  DeleteFileA(Log.c_str());

  TKivControl* C = Create<TKivControl>(Designer);
  EXPECT_EQ(gKivControl, nullptr);
  EXPECT_FALSE(ExecutePosted(C->Handle()));
  EXPECT_FALSE(QuitPosted());
  C->SetDebugLog(Log);
  C->SetDebugLogLevel(tlAll);
  EXPECT_EQ(C->DebugLog(), Log);
  // An error line passes a tlAll threshold, so it would have created the file if the two setters
  // had reached the trace. The missing file shows that under a design owner the values stay in the
  // properties.
  KivDebug(tlErr, "probe");
  EXPECT_EQ(GetFileAttributesA(Log.c_str()), INVALID_FILE_ATTRIBUTES);
  Designer->Free();
}

// The control read from a data module's resource text applies the trace settings as they
// are read, and the nested form-class names and the options.
TEST(ControlStart, ResourceValuesReachTheTrace) {
  // The reader makes the nested object from its class name in the text, so the class must be
  // registered before the text is read.
  RegisterClass(TKivControl::StaticClass());
  const std::string Log = KaTracePath();
  std::string Path;
  // Strings in resource text stand between single quotes, and a quote inside one is written twice:
  // a folder named it's becomes it''s. Without this, a temporary path holding an apostrophe would
  // end the string early.
  for (char Ch : Log) Path += Ch == '\'' ? std::string("''") : std::string(1, Ch);
  // FormAbout is left out on purpose of the text, so that its empty name below shows what an
  // unmentioned form class keeps.
  const std::string Text =
      "object KaModule: TDataModule\n"
      "  object KivControl1: TKivControl\n"
      "    FormConfig.FormClassName = 'TConfigForm'\n"
      "    FormFullScreen.FormClassName = 'TSaverForm'\n"
      "    DebugLevel = dlRelease\n"
      "    DebugLogLevel = tlMsg\n"
      "    DebugLog = '" + Path + "'\n"
      "    Options = [kcoHandleInput, kcoAboutMenuItem]\n"
      "  end\n"
      "end\n";
  TDataModule* Module = CreateNew<TDataModule>(Application);
  ReadComponentText(Module, Text, "KAMODULE");
  ASSERT_EQ(Module->ComponentCount(), 1);
  TKivControl* C = dynamic_cast<TKivControl*>(Module->Components(0));
  ASSERT_NE(C, nullptr);
  KaDrainControl(C);
  EXPECT_EQ(C->FormConfig()->GetFormClassName(), "TConfigForm");
  EXPECT_EQ(C->FormFullScreen()->GetFormClassName(), "TSaverForm");
  EXPECT_EQ(C->FormAbout()->GetFormClassName(), "");
  EXPECT_EQ(C->DebugLevel(), dlRelease);
  EXPECT_EQ(C->Options(), (TKivControlOptions{kcoHandleInput, kcoAboutMenuItem}));

  // The line is at the threshold read from the text, tlMsg, and must still pass. The match
  // includes CR LF, so the line must also be complete.
  KivDebug(tlMsg, "probe line");
  EXPECT_TRUE(KaContains(KaReadFile(Log), "probe line\r\n"));
  Module->Free();
}

// Execute through the control's window: each flow mode reaches its flow (the flows fail fast
// on a form class of the wrong base), every other mode is an odd result that ends the run.
struct DispatchCase {
  TKivMode Mode;
  // A fragment looked for anywhere in the trace. It must match the library's wording letter for
  // letter, spelling included.
  const char* Expect;
  // Compared for equality with whether the odd-result line is there, so false demands that the
  // line be absent.
  bool Odd;
};

// Printed as its mode's name: the test list shows the case so, and CTest names the test after it.
void PrintTo(const DispatchCase& D, std::ostream* Os) {
  // Names are asked for up to kmPasswordVerify. The value 200 lies beyond it and prints as
  // mode200; the cast makes the stream write a number. A mode added after kmPasswordVerify would
  // need this bound moved.
  if (D.Mode <= kmPasswordVerify)
    *Os << KivModeName(D.Mode);
  else
    *Os << "mode" << static_cast<unsigned>(D.Mode);
}

class ControlExecute : public ::testing::TestWithParam<DispatchCase> {};

TEST_P(ControlExecute, DispatchesTheMode) {
  // TForm must be registered so that its name resolves to a class. The flows then fail on the
  // wrong base and not on an unknown name.
  RegisterClass(TForm::StaticClass());
  TKaControl* C = KaMakeControl();
  const std::string Log = KaTraceToFile(C);
  C->SetDebugLevel(dlRelease);  // no trace window: it would hold the end modally
  TKivFormClass Plain(nullptr);
  Plain.SetFormClassName("TForm");
  // Assign carries over just the class name, so the four form classes can share one local source
  // object.
  for (TKivFormClass* F : {C->FormFullScreen(), C->FormPreview(), C->FormConfig(),
                           C->FormPwordChange()})
    F->Assign(&Plain);
  HWND Host = CreateWindowExA(0, "STATIC", "host", WS_POPUP, 0, 0, 100, 80, nullptr, nullptr,
                              nullptr, nullptr);
  // Set after the control exists and before the message is posted, so the case's own mode and
  // window are in force when Execute reads them, whatever start-up left there.
  gKivMode = GetParam().Mode;
  gKivHWnd = Host;

  PostMessageA(C->Handle(), KIV_MSG_EXECUTE, 0, 0);
  // The posted message is handled inside this pump, and the trace is read after it. The pump
  // watches for a quit because each case, odd or not, is expected to end the run.
  KaPump(300, [] { return KaQuits() > 0; });
  const std::string Trace = KaReadFile(Log);
  // The banner is matched up to "time=", since the time itself differs from run to run.
  EXPECT_TRUE(KaContains(Trace, std::string("====== NEW RUN EXECUTING ===== ") +
                                    GetCommandLineA() + " time="));
  EXPECT_TRUE(KaContains(Trace, GetParam().Expect)) << Trace;
  EXPECT_EQ(KaContains(Trace, "Command line gave odd result"), GetParam().Odd);
  // More than one request to quit is accepted; what matters is that the run was ended at least
  // once.
  EXPECT_GE(KaQuits(), 1);

  HKEY Key;
  // An assertion and not an expectation, because Key holds no usable handle if the open fails.
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER,
                          "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers", 0,
                          KEY_READ, &Key),
            ERROR_SUCCESS);
  // With null for type, data and size, the query tells whether the value exists. Its content is
  // not checked.
  EXPECT_EQ(RegQueryValueExA(Key, "Mouse Threshold", nullptr, nullptr, nullptr, nullptr),
            ERROR_SUCCESS);
  RegCloseKey(Key);
  DestroyWindow(Host);
  C->Free();
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ControlExecute,
    ::testing::Values(DispatchCase{kmSFull, "Perfom full", false},
                      DispatchCase{kmSPMain, "Perform main preview", false},
                      DispatchCase{kmCRegular, "Perform Config (regular)", false},
                      DispatchCase{kmPasswordChange, "Perform change password", false},
                      DispatchCase{kmNone, "Command line gave odd result", true},
                      DispatchCase{kmCActive, "Command line gave odd result", true},
                      DispatchCase{kmPasswordVerify, "Command line gave odd result", true},
                      DispatchCase{static_cast<TKivMode>(200), "Command line gave odd result",
                                   true}));

// ---------------------------------------------------------------------------------------------
struct SlotLog {
  std::vector<std::string> Calls;
  static SlotLog& Get() {
    static SlotLog L;
    return L;
  }
};

// An empty slot must be harmless: the question about the dialog answers true, and the other three
// calls simply return, even with null arguments.
TEST(ControlSlots, EmptySlotsGiveFixedAnswers) {
  NotifyEditIsDialogOkayProc = nullptr;
  SaveValuesToRegistryProc = nullptr;
  LoadValuesFromRegistryProc = nullptr;
  WatchForFormRenamesProc = nullptr;
  EXPECT_TRUE(NotifyEditIsDialogOkay(nullptr));
  SaveValuesToRegistry(nullptr);
  LoadValuesFromRegistry(nullptr);
  WatchForFormRenames(nullptr, true);
}

TEST(ControlSlots, FilledSlotsGetTheControlsOwner) {
  TComponent* Module = Create<TComponent>(Application);
  TKaControl* C = KaMakeControl(Module);
  // Static, so that lambdas without captures can write to it; a lambda with captures would not
  // convert to a plain function pointer.
  static TComponent* Seen[2];
  SaveValuesToRegistryProc = [](TComponent* O) { Seen[0] = O; };
  LoadValuesFromRegistryProc = [](TComponent* O) { Seen[1] = O; };
  // False is the opposite of what an empty slot answers, so getting it back proves that the slot
  // was asked.
  NotifyEditIsDialogOkayProc = [](TCustomForm*) { return false; };
  C->SaveValuesToRegistry();
  C->ReloadValuesFromRegistry();
  EXPECT_EQ(Seen[0], Module);
  EXPECT_EQ(Seen[1], Module);
  EXPECT_FALSE(NotifyEditIsDialogOkay(nullptr));
  // The slots are shared by the whole process, so they are emptied here lest later tests call into
  // these lambdas.
  NotifyEditIsDialogOkayProc = nullptr;
  SaveValuesToRegistryProc = nullptr;
  LoadValuesFromRegistryProc = nullptr;
  Module->Free();
}

TEST(ControlSlots, SharedSettingGetters) {
  TComponent* Module = Create<TComponent>(Application);
  TKaControl* C = KaMakeControl(Module);
  struct Row {
    TKivSysValue Kind;
    int Value;
    // What the getter returns, which may differ from the stored value. For svActiveConfig 2 gives
    // 1 and -1 gives 0, so being nonzero is not enough to count as on.
    long Expect;
    // False for svUsePassword, whose getter must hand over a null owner where the others hand over
    // the control's.
    bool OwnerPassed;
  };
  const Row Rows[] = {
      {svPasswordDelay, 15, 15, true},  {svMouseThreshold, 999999, 999999, true},
      {svMute, 1, 1, true},             {svMute, 0, 0, true},
      {svActiveConfig, 2, 1, true},     {svActiveConfig, -1, 0, true},
      {svUsePassword, 1, 1, false},     {svUsePassword, 0, 0, false},
  };
  for (const Row& R : Rows) {
    // The value is stored before the getter runs, and the owner seen by the call is read back by
    // kind afterwards.
    KaSysValues::Put(R.Kind, R.Value);
    long Got = 0;
    switch (R.Kind) {
      case svPasswordDelay: Got = C->GetPasswordDelay(); break;
      case svMouseThreshold: Got = C->GetMouseThreshold(); break;
      case svMute: Got = C->GetMute(); break;
      case svActiveConfig: Got = C->GetActiveConfig(); break;
      case svUsePassword: Got = C->GetUsePassword(); break;
    }
    EXPECT_EQ(Got, R.Expect) << "kind " << R.Kind << " value " << R.Value;
    EXPECT_EQ(KaSysValues::Get().LastOwner[R.Kind], R.OwnerPassed ? Module : nullptr);
  }
  GetSysValueProc = nullptr;
  Module->Free();
}

// ---------------------------------------------------------------------------------------------
class FormClassWatch : public ::testing::Test {
protected:
  // The log is static and outlives each test, so it is emptied before the slot is filled. From
  // then on, making, renaming and destroying a form class adds entries.
  void SetUp() override {
    Log().clear();
    WatchForFormRenamesProc = [](TKivFormClass* F, bool W) { Log().push_back({F, W}); };
  }
  // Form classes local to a test body are destroyed before this runs, so their last reports are
  // still logged. Emptying the slot keeps form classes of other tests out of the log.
  void TearDown() override { WatchForFormRenamesProc = nullptr; }
  static std::vector<std::pair<TKivFormClass*, bool>>& Log() {
    static std::vector<std::pair<TKivFormClass*, bool>> L;
    return L;
  }
};

// Construction gives the first entry and the first name the second. Repeating the name adds
// nothing, while a change of case alone adds the third. Destruction is reported once, with false.
TEST_F(FormClassWatch, RenamesAreReportedOnlyOnChange) {
  TKivFormClass* F = new TKivFormClass(nullptr);
  ASSERT_EQ(Log().size(), 1u);
  EXPECT_EQ(Log()[0], std::make_pair(F, true));
  F->SetFormClassName("TSaverForm");
  F->SetFormClassName("TSaverForm");
  EXPECT_EQ(Log().size(), 2u);
  F->SetFormClassName("TSAVERFORM");
  EXPECT_EQ(Log().size(), 3u);
  Log().clear();
  F->Free();
  ASSERT_EQ(Log().size(), 1u);
  // F is already freed here: its address is compared and must not be followed.
  EXPECT_EQ(Log()[0], std::make_pair(F, false));
}

TEST_F(FormClassWatch, AssignCopiesOnlyTheName) {
  TKivFormClass A(nullptr), B(nullptr);
  // Just a distinct non-null address. It must never be used as a form, since it points at A.
  TForm* Marker = reinterpret_cast<TForm*>(&A);
  A.SetFormClassName("TConfigForm");
  A.SetRuntimeForm(Marker);
  B.Assign(&A);
  EXPECT_EQ(B.GetFormClassName(), "TConfigForm");
  EXPECT_EQ(B.GetForm(), nullptr);
  EXPECT_EQ(A.GetForm(), Marker);

  // A source of another class must throw and leave the earlier name as it was.
  TStringList Other;
  EXPECT_THROW(B.Assign(&Other), EConvertError);
  EXPECT_EQ(B.GetFormClassName(), "TConfigForm");
}

class TKaLateForm : public TForm {
  KIV_CLASS(TKaLateForm)
public:
  explicit TKaLateForm(TComponent* AOwner) : TForm(AOwner) {}
};
// Describes the class without registering it: the name is still unknown in the test below until
// RegisterClass is called. Registering it elsewhere in the process would break that step.
KIV_BEGIN_CLASS(TKaLateForm, TForm)
KIV_END_CLASS

TEST_F(FormClassWatch, MetaClassResolvedAtEveryUse) {
  // Null is expected for an empty name and for a name not yet registered. The same object then
  // finds the class once it is registered, so a failed lookup must not be remembered. The
  // lower-case name finds nothing, as the lookup is case-sensitive.
  TKivFormClass F(nullptr);
  EXPECT_EQ(F.GetMetaClass(), nullptr);
  F.SetFormClassName("TKaLateForm");
  EXPECT_EQ(F.GetMetaClass(), nullptr);
  RegisterClass(TKaLateForm::StaticClass());
  EXPECT_EQ(F.GetMetaClass(), TKaLateForm::StaticClass());
  F.SetFormClassName("tkalateform");
  EXPECT_EQ(F.GetMetaClass(), nullptr);
}

}  // namespace
