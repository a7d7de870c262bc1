// What the whole-program tests share: the programs' paths, processes with bounded waits,
// registry values, the windows of a process, the screen's pixels and real input.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace e2e {

inline const char kOwnKey[] = "Software\\KivNest\\Pelms";
inline const char kSaverKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
inline const char kDesktopKey[] = "Control Panel\\Desktop";
// Where Wine takes the Windows version it reports to Pelms.scr.
inline const char kAppDefaults[] = "Software\\Wine\\AppDefaults\\Pelms.scr";

// ---- paths ----------------------------------------------------------------------------------

inline std::string ExeDir() {
  char path[MAX_PATH];
  DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s(path, n);
  return s.substr(0, s.find_last_of("\\/"));
}

inline std::string FullPath(const std::string& rel) {
  char buf[MAX_PATH];
  GetFullPathNameA((ExeDir() + "\\" + rel).c_str(), MAX_PATH, buf, nullptr);
  return buf;
}

inline std::string SaverPath() { return FullPath("..\\..\\app\\Pelms.scr"); }
inline std::string ToolPath(const char* name) {
  return FullPath(std::string("..\\..\\tools\\") + name);
}
// The command line of a saver run: the program (the built one by default) and its switch.
inline std::string SaverCommand(const std::string& Switch, const std::string& program = "") {
  return "\"" + (program.empty() ? SaverPath() : program) + "\" " + Switch;
}

// A file name of this test process in the temporary folder.
inline std::string TempName(const std::string& tag) {
  char dir[MAX_PATH];
  GetTempPathA(MAX_PATH, dir);
  return std::string(dir) + "pelms_" + tag + "_" + std::to_string(GetCurrentProcessId());
}

inline bool WaitFor(const std::function<bool()>& done, DWORD ms) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(20))
    if (done()) return true;
  return done();
}

// ---- files ----------------------------------------------------------------------------------

// The whole of a file, empty when it cannot be read.
inline std::string ReadFileText(const std::string& path) {
  std::string text;
  HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (f == INVALID_HANDLE_VALUE) return text;
  char buf[4096];
  DWORD n = 0;
  while (::ReadFile(f, buf, sizeof buf, &n, nullptr) && n) text.append(buf, n);
  CloseHandle(f);
  return text;
}

// The lines of a file, without their line ends.
inline std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string s; std::getline(in, s);) {
    if (!s.empty() && s.back() == '\r') s.pop_back();
    lines.push_back(s);
  }
  return lines;
}

inline int CountLines(const std::string& path, const std::string& prefix) {
  int n = 0;
  for (const std::string& l : Lines(path)) n += l.rfind(prefix, 0) == 0;
  return n;
}

// ---- registry (the current user's) ----------------------------------------------------------

inline bool WriteDWord(const char* key, const char* name, DWORD value) {
  HKEY k;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                      nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = RegSetValueExA(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                           sizeof value) == ERROR_SUCCESS;
  RegCloseKey(k);
  return ok;
}

inline bool WriteText(const char* key, const char* name, const std::string& value) {
  HKEY k;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k,
                      nullptr) != ERROR_SUCCESS)
    return false;
  bool ok = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                           static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
  RegCloseKey(k);
  return ok;
}

// A stored value: its type (0 when missing) and the number (REG_DWORD) or text (REG_SZ).
struct TStored {
  DWORD Type = 0;
  DWORD Number = 0;
  std::string Text;
  bool Found() const { return Type != 0; }
  bool operator==(const TStored& o) const {
    return Type == o.Type && Number == o.Number && Text == o.Text;
  }
};
inline void PrintTo(const TStored& s, std::ostream* os) {
  *os << "type " << s.Type << " number " << s.Number << " text '" << s.Text << "'";
}

inline TStored Read(const char* key, const char* name) {
  TStored s;
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return s;
  char data[256] = {};
  DWORD size = sizeof data - 1;
  if (RegQueryValueExA(k, name, nullptr, &s.Type, reinterpret_cast<BYTE*>(data), &size) !=
      ERROR_SUCCESS)
    s.Type = 0;
  RegCloseKey(k);
  if (s.Type == REG_DWORD) memcpy(&s.Number, data, 4);
  if (s.Type == REG_SZ) s.Text = data;
  return s;
}

// ---- windows --------------------------------------------------------------------------------

inline BOOL CALLBACK CollectWindow(HWND w, LPARAM p) {
  reinterpret_cast<std::vector<HWND>*>(p)->push_back(w);
  return TRUE;
}

// The top-level windows (parent null) or all descendants of parent.
inline std::vector<HWND> AllWindows(HWND parent) {
  std::vector<HWND> l;
  if (parent)
    EnumChildWindows(parent, &CollectWindow, reinterpret_cast<LPARAM>(&l));
  else
    EnumWindows(&CollectWindow, reinterpret_cast<LPARAM>(&l));
  return l;
}

inline std::string TextOf(HWND w) {
  char buf[256] = "";
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

inline std::string ClassOf(HWND w) {
  char buf[64] = "";
  GetClassNameA(w, buf, sizeof buf);
  return buf;
}

inline DWORD ProcessOf(HWND w) {
  DWORD pid = 0;
  GetWindowThreadProcessId(w, &pid);
  return pid;
}

// The visible top-level windows of a process.
inline std::vector<HWND> VisibleWindowsOf(DWORD pid) {
  std::vector<HWND> found;
  for (HWND w : AllWindows(nullptr))
    if (ProcessOf(w) == pid && IsWindowVisible(w)) found.push_back(w);
  return found;
}

// The descendants of parent of a window class (the visible ones only with visibleOnly), top
// to bottom. The program's windows have the class names of their controls ("TKivTrackBar").
inline std::vector<HWND> Children(HWND parent, const char* cls, bool visibleOnly = true) {
  std::vector<HWND> found;
  for (HWND w : AllWindows(parent))
    if ((!visibleOnly || IsWindowVisible(w)) && ClassOf(w) == cls) found.push_back(w);
  std::stable_sort(found.begin(), found.end(), [](HWND a, HWND b) {
    RECT ra, rb;
    GetWindowRect(a, &ra);
    GetWindowRect(b, &rb);
    return ra.top < rb.top;
  });
  return found;
}

// The visible descendant of a class with a text, or null.
inline HWND Child(HWND parent, const char* cls, const std::string& text) {
  for (HWND w : Children(parent, cls))
    if (TextOf(w) == text) return w;
  return nullptr;
}

// The windows of a process, for failure messages.
inline std::string Describe(DWORD pid) {
  std::string d;
  for (HWND top : AllWindows(nullptr)) {
    if (ProcessOf(top) != pid) continue;
    d += "\n  " + ClassOf(top) + " '" + TextOf(top) + "'" + (IsWindowVisible(top) ? "+" : "-");
    for (HWND w : AllWindows(top))
      d += "\n    " + ClassOf(w) + " '" + TextOf(w) + "'" + (IsWindowVisible(w) ? "+" : "-");
  }
  return d;
}

// ---- processes ------------------------------------------------------------------------------

class TProcess {
 public:
  TProcess() = default;
  TProcess(const TProcess&) = delete;
  TProcess& operator=(const TProcess&) = delete;
  ~TProcess() { Kill(); }
  bool Start(const std::string& commandLine) {
    std::string cmd = commandLine;
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(nullptr, &cmd[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                        &FInfo))
      return false;
    CloseHandle(FInfo.hThread);
    FInfo.hThread = nullptr;
    return true;
  }
  void Adopt(DWORD pid) {
    FInfo.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
    FInfo.dwProcessId = pid;
  }
  bool Ended(DWORD ms) const { return WaitForSingleObject(FInfo.hProcess, ms) == WAIT_OBJECT_0; }
  void Kill() {
    if (!FInfo.hProcess) return;
    if (!Ended(0)) TerminateProcess(FInfo.hProcess, 99);
    Ended(5000);
    CloseHandle(FInfo.hProcess);
    FInfo.hProcess = nullptr;
  }
  DWORD Pid() const { return FInfo.dwProcessId; }
  HANDLE Handle() const { return FInfo.hProcess; }
  // The process's first visible top-level window that match accepts, waited for.
  HWND Window(const std::function<bool(HWND)>& match, DWORD ms) const {
    HWND found = nullptr;
    WaitFor([&] {
      for (HWND w : VisibleWindowsOf(FInfo.dwProcessId))
        if (match(w)) {
          found = w;
          return true;
        }
      return false;
    }, ms);
    return found;
  }

 private:
  PROCESS_INFORMATION FInfo{};
};

// The full-screen window of a /s run: the process's visible window as wide as the screen.
inline HWND FullScreenWindowOf(const TProcess& saver, DWORD ms = 10000) {
  const int cx = GetSystemMetrics(SM_CXSCREEN);
  return saver.Window([cx](HWND w) {
    RECT r;
    GetWindowRect(w, &r);
    return r.left == 0 && r.right == cx;
  }, ms);
}

// ---- the screen -----------------------------------------------------------------------------

// The screen as 0x00RRGGBB pixels, row by row.
inline std::vector<DWORD> Screenshot(int& width, int& height) {
  width = GetSystemMetrics(SM_CXSCREEN);
  height = GetSystemMetrics(SM_CYSCREEN);
  std::vector<DWORD> pixels(static_cast<size_t>(width) * height);
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = width;
  bi.bmiHeader.biHeight = -height;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, width, height, screen, 0, 0, SRCCOPY);
  GdiFlush();
  memcpy(pixels.data(), bits, pixels.size() * 4);
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  for (DWORD& p : pixels) p &= 0xFFFFFF;
  return pixels;
}

// Painted (not black) pixels of the screen.
inline size_t PaintedPixels() {
  int w, h;
  size_t n = 0;
  for (DWORD p : Screenshot(w, h)) n += p != 0;
  return n;
}

// ---- input ----------------------------------------------------------------------------------

inline void Input(std::vector<INPUT> in) {
  SendInput(static_cast<UINT>(in.size()), in.data(), sizeof(INPUT));
  Sleep(60);
}

inline INPUT KeyEvent(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return in;
}

// A key, with the modifiers held down around it.
inline void PressKey(WORD vk, const std::vector<WORD>& modifiers = {}) {
  std::vector<INPUT> in;
  for (WORD m : modifiers) in.push_back(KeyEvent(m, false));
  in.push_back(KeyEvent(vk, false));
  in.push_back(KeyEvent(vk, true));
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) in.push_back(KeyEvent(*it, true));
  Input(in);
}

// The same keys as a user presses them: each event on its own, a pause after each, so that the
// program handles the first before the next one is sent.
inline void PressKeySpread(WORD vk, const std::vector<WORD>& modifiers = {}, DWORD pauseMs = 80) {
  std::vector<INPUT> in;
  for (WORD m : modifiers) in.push_back(KeyEvent(m, false));
  in.push_back(KeyEvent(vk, false));
  in.push_back(KeyEvent(vk, true));
  for (auto it = modifiers.rbegin(); it != modifiers.rend(); ++it) in.push_back(KeyEvent(*it, true));
  for (INPUT& e : in) {
    SendInput(1, &e, sizeof(INPUT));
    Sleep(pauseMs);
  }
}

inline void MoveMouseTo(int x, int y) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

// A click where the pointer is.
inline void Click(DWORD down = MOUSEEVENTF_LEFTDOWN, DWORD up = MOUSEEVENTF_LEFTUP) {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = down;
  in[1].mi.dwFlags = up;
  Input({in[0], in[1]});
}

// A turn of the wheel (one notch away from the user) where the pointer is.
inline void Wheel() {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dwFlags = MOUSEEVENTF_WHEEL;
  in.mi.mouseData = static_cast<DWORD>(WHEEL_DELTA);
  Input({in});
}

// A click of the first side button where the pointer is.
inline void SideClick() {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_XDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_XUP;
  in[0].mi.mouseData = in[1].mi.mouseData = XBUTTON1;
  Input({in[0], in[1]});
}

inline void ClickAt(int x, int y, DWORD down = MOUSEEVENTF_LEFTDOWN,
                    DWORD up = MOUSEEVENTF_LEFTUP) {
  SetCursorPos(x, y);
  Click(down, up);
}

inline void ClickOn(HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  ClickAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
}

// ---- the program's controls -----------------------------------------------------------------

inline LRESULT Pos(HWND trackBar) { return SendMessageA(trackBar, TBM_GETPOS, 0, 0); }

// Moves a track bar's thumb as the keyboard would: the new position, then the notification
// that its parent passes on to the control.
inline void MoveThumb(HWND trackBar, int position) {
  SendMessageA(trackBar, TBM_SETPOS, TRUE, position);
  SendMessageA(GetParent(trackBar), WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, position),
               reinterpret_cast<LPARAM>(trackBar));
  SendMessageA(GetParent(trackBar), WM_HSCROLL, TB_ENDTRACK, reinterpret_cast<LPARAM>(trackBar));
}

}  // namespace e2e
