// Shared helpers of the control, form-base, saver-form and dialog tests: a control whose
// suggestion record a test can fill, scripted shared settings, a message pump that notes the
// application's end, a trace file, and exact input through SendInput.
#pragma once

#include "kivcontrol.h"
#include "kivdebug.h"

#include <windows.h>

#include <cstdio>
#include <functional>
#include <string>

// A control whose suggestion record tests fill in place of a run flow.
class TKaControl : public TKivControl {
public:
  explicit TKaControl(TComponent* AOwner) : TKivControl(AOwner) {}
  TKivFormCreateSuggestions& Record() { return FSuggestions; }
  void SetLive(bool Live) { FSuggestionsValid = Live; }
};

// WM_QUIT messages the pump has taken (each is one request to end the application).
inline int& KaQuits() {
  static int Quits = 0;
  return Quits;
}

// Pumps this thread's messages (with the layer's key pre-processing) until Done gives true
// or Ms milliseconds have passed; true when Done was reached.
inline bool KaPump(int Ms, const std::function<bool()>& Done = nullptr) {
  const DWORD End = GetTickCount() + Ms;
  for (;;) {
    MSG M;
    while (PeekMessageA(&M, nullptr, 0, 0, PM_REMOVE)) {
      if (M.message == WM_QUIT) {
        ++KaQuits();
        continue;
      }
      if (Application && Application->IsKeyMsg(M)) continue;
      TranslateMessage(&M);
      DispatchMessageA(&M);
    }
    if (Done && Done()) return true;
    if (static_cast<LONG>(GetTickCount() - End) >= 0) return Done ? Done() : true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
  }
}

// Takes the messages a new control leaves behind (its 0x8000 and the end request that the
// test program's own command line causes), so that a test drives the run itself.
inline void KaDrainControl(TKivControl* C) {
  MSG M;
  while (PeekMessageA(&M, C->Handle(), KIV_MSG_EXECUTE, KIV_MSG_EXECUTE, PM_REMOVE)) {
  }
  while (PeekMessageA(&M, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
  }
  KaQuits() = 0;
}

inline TKaControl* KaMakeControl(TComponent* Owner = nullptr) {
  TKaControl* C = Create<TKaControl>(Owner ? Owner : Application);
  KaDrainControl(C);
  return C;
}

// Scripted shared settings through the GetSysValueProc slot; unset kinds fall back.
struct KaSysValues {
  int Value[5] = {0, 0, 0, 0, 0};
  bool Set[5] = {false, false, false, false, false};
  TComponent* LastOwner[5] = {nullptr, nullptr, nullptr, nullptr, nullptr};
  int Calls[5] = {0, 0, 0, 0, 0};
  static KaSysValues& Get() {
    static KaSysValues V;
    return V;
  }
  static bool Proc(TKivSysValue Kind, TComponent* Owner, int* Out) {
    KaSysValues& V = Get();
    if (Kind > svUsePassword) return false;
    ++V.Calls[Kind];
    V.LastOwner[Kind] = Owner;
    if (!V.Set[Kind]) return false;
    *Out = V.Value[Kind];
    return true;
  }
  static void Put(TKivSysValue Kind, int Value) {
    Get().Value[Kind] = Value;
    Get().Set[Kind] = true;
    GetSysValueProc = &Proc;
  }
};

// A trace file of the test's own, in the temporary directory.
inline std::string KaTracePath() {
  char Dir[MAX_PATH];
  GetTempPathA(sizeof Dir, Dir);
  return std::string(Dir) + "ka_trace_" + std::to_string(GetCurrentProcessId()) + ".log";
}

inline std::string KaReadFile(const std::string& Path) {
  std::string S;
  if (FILE* F = fopen(Path.c_str(), "rb")) {
    char Buf[4096];
    for (size_t N; (N = fread(Buf, 1, sizeof Buf, F)) > 0;) S.append(Buf, N);
    fclose(F);
  }
  return S;
}

// Sends the control's trace at tlMsg into the test's trace file.
inline std::string KaTraceToFile(TKivControl* C) {
  const std::string Path = KaTracePath();
  C->SetDebugLog(Path);
  C->SetDebugLogLevel(tlMsg);
  return Path;
}

inline bool KaContains(const std::string& Text, const std::string& Part) {
  return Text.find(Part) != std::string::npos;
}

// Moves the real cursor to exactly (X, Y) with one absolute SendInput move. The system maps
// a normalised N to N * size / 65536 (rounded down), so the smallest N for X is taken.
inline bool KaMoveTo(int X, int Y) {
  const long Cx = GetSystemMetrics(SM_CXSCREEN), Cy = GetSystemMetrics(SM_CYSCREEN);
  INPUT In{};
  In.type = INPUT_MOUSE;
  In.mi.dx = (X * 65536L + Cx - 1) / Cx;
  In.mi.dy = (Y * 65536L + Cy - 1) / Cy;
  In.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &In, sizeof In);
  POINT P;
  GetCursorPos(&P);
  return P.x == X && P.y == Y;
}

// One mouse button press and release at the cursor.
inline void KaClick(DWORD DownFlag, DWORD UpFlag) {
  INPUT In[2]{};
  In[0].type = In[1].type = INPUT_MOUSE;
  In[0].mi.dwFlags = DownFlag;
  In[1].mi.dwFlags = UpFlag;
  SendInput(2, In, sizeof(INPUT));
}

// A click of the first side button, or one notch of the wheel, at the cursor.
inline void KaSideClick() {
  INPUT In[2]{};
  In[0].type = In[1].type = INPUT_MOUSE;
  In[0].mi.dwFlags = MOUSEEVENTF_XDOWN;
  In[1].mi.dwFlags = MOUSEEVENTF_XUP;
  In[0].mi.mouseData = In[1].mi.mouseData = XBUTTON1;
  SendInput(2, In, sizeof(INPUT));
}
inline void KaWheel() {
  INPUT In{};
  In.type = INPUT_MOUSE;
  In.mi.dwFlags = MOUSEEVENTF_WHEEL;
  In.mi.mouseData = static_cast<DWORD>(WHEEL_DELTA);
  SendInput(1, &In, sizeof(INPUT));
}

inline void KaKey(WORD Vk) {
  INPUT In[2]{};
  In[0].type = In[1].type = INPUT_KEYBOARD;
  In[0].ki.wVk = In[1].ki.wVk = Vk;
  In[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, In, sizeof(INPUT));
}

// A script run from a thread timer, one step per tick, so that it also runs inside modal
// loops (ShowModal, the move loop, message boxes); it stops when a step gives false.
inline std::function<bool(int)>& KaScript() {
  static std::function<bool(int)> Script;
  return Script;
}
inline int& KaScriptStep() {
  static int Step = 0;
  return Step;
}
inline void CALLBACK KaScriptTick(HWND, UINT, UINT_PTR Id, DWORD) {
  if (!KaScript() || !KaScript()(KaScriptStep()++)) KillTimer(nullptr, Id);
}
inline UINT_PTR KaStartScript(std::function<bool(int)> Script, UINT Ms = 50) {
  KaScript() = std::move(Script);
  KaScriptStep() = 0;
  return SetTimer(nullptr, 0, Ms, &KaScriptTick);
}

// A left click in the middle of a window.
inline void KaClickOn(HWND Wnd) {
  RECT R;
  GetWindowRect(Wnd, &R);
  KaMoveTo((R.left + R.right) / 2, (R.top + R.bottom) / 2);
  KaClick(MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}
