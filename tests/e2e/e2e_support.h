// What the whole-program tests share: the programs' paths, processes with bounded waits,
// registry values, the windows of a process, the screen's pixels and real input.
#pragma once
#include <windows.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace e2e {

inline const char kOwnKey[] = "Software\\KivNest\\Pelms";
inline const char kSaverKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
inline const char kDesktopKey[] = "Control Panel\\Desktop";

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

inline bool WaitFor(const std::function<bool()>& done, DWORD ms) {
  for (DWORD start = GetTickCount(); GetTickCount() - start < ms; Sleep(20))
    if (done()) return true;
  return done();
}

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

// The stored value as a number (REG_DWORD) or text (REG_SZ); false when missing.
inline bool ReadValue(const char* key, const char* name, DWORD* number, std::string* text) {
  HKEY k;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &k) != ERROR_SUCCESS) return false;
  char data[64] = {};
  DWORD type = 0, size = sizeof data - 1;
  bool ok = RegQueryValueExA(k, name, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
            ERROR_SUCCESS;
  RegCloseKey(k);
  if (!ok) return false;
  if (type == REG_DWORD && number) memcpy(number, data, 4);
  if (type == REG_SZ && text) *text = data;
  return true;
}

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

 private:
  PROCESS_INFORMATION FInfo{};
};

struct TWindowSearch {
  DWORD pid;
  std::vector<HWND> found;
};

inline BOOL CALLBACK CollectVisible(HWND w, LPARAM p) {
  auto* c = reinterpret_cast<TWindowSearch*>(p);
  DWORD owner = 0;
  GetWindowThreadProcessId(w, &owner);
  if (owner == c->pid && IsWindowVisible(w)) c->found.push_back(w);
  return TRUE;
}

// The visible top-level windows of a process.
inline std::vector<HWND> VisibleWindowsOf(DWORD pid) {
  TWindowSearch ctx{pid, {}};
  EnumWindows(&CollectVisible, reinterpret_cast<LPARAM>(&ctx));
  return ctx.found;
}

inline std::string TextOf(HWND w) {
  char buf[128] = "";
  GetWindowTextA(w, buf, sizeof buf);
  return buf;
}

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

inline void MoveMouseTo(int x, int y) {
  INPUT in{};
  in.type = INPUT_MOUSE;
  in.mi.dx = x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1);
  in.mi.dy = y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1);
  in.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
  SendInput(1, &in, sizeof in);
}

inline void Click() {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_MOUSE;
  in[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
  in[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
  SendInput(2, in, sizeof in[0]);
}

inline void PressKey(WORD vk) {
  INPUT in[2]{};
  in[0].type = in[1].type = INPUT_KEYBOARD;
  in[0].ki.wVk = in[1].ki.wVk = vk;
  in[1].ki.dwFlags = KEYEVENTF_KEYUP;
  SendInput(2, in, sizeof in[0]);
}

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

}  // namespace e2e
