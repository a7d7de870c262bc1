// Command line, run-mode names, window owners, the preview program and the shared settings.
#include "kivmodes.h"

#include "kivdebug_window.h"

#include <tlhelp32.h>
#include <winperf.h>

#include <cstdlib>
#include <cstring>
#include <vector>

// Turns a saver's command line into a run mode and a window, and supplies what that choice and the
// run need: window owners, the Kivprev host and settings kept in the registry.
// ParseCommandLineText drives the first half, calling CheckForKivprev for a preview and
// OwnerWindow for dialogs. OwnerWindow compares module names, which come from performance data on
// the NT family and from a process snapshot elsewhere. GetSysValue and InitialiseRegistry share
// the Screen Savers key, and InitialiseRegistry belongs first, because GetSysValue remembers the
// default of a value it found absent.
AnsiString gKivDevEnvModuleName = "KIVDEVENV";

namespace {

const char kScreenSaverKey[] = "Software\\Microsoft\\Windows\\CurrentVersion\\Screen Savers";
const char kDesktopKey[] = "Control Panel\\Desktop";
const char kPerflibKey[] = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Perflib\\009";
const char kKivprevClass[] = "Kivprev";

// KivModeName uses the mode's number as the index, so each name must stand at the position of its
// TKivMode value.
const char* const kModeNames[] = {
    "kmNone",    "kmSaver",  "kmSFull",    "kmSPreview", "kmSPConfig",       "kmSPMain",
    "kmConfig",  "kmCRegular", "kmCActive", "kmAbout",   "kmPasswordChange", "kmPasswordVerify"};

// A number read as the "%i" conversion reads it (decimal, 0x hexadecimal, 0 octal, with an
// optional sign); false when the text holds no number at its start. Out-of-range numbers
// saturate, and so never alias a real window.
bool ReadNumber(const char* text, unsigned long* value) {
  char* end = nullptr;
  *value = strtoul(text, &end, 0);
  // strtoul leaves end at text when it converts nothing, which tells "abc" apart from a real "0".
  // Text after the number is ignored.
  return end != text;
}

// The window the number at the start of text names, or null.
HWND WindowFromText(const char* text) {
  unsigned long n;
  if (!*text || !ReadNumber(text, &n)) return nullptr;
  HWND w = reinterpret_cast<HWND>(static_cast<UINT_PTR>(n));
  // A number that names no existing window, such as the handle of a host already closed, counts as
  // no window.
  return IsWindow(w) ? w : nullptr;
}

// Lets "/p 1234", "/p:1234" and "/p1234" all lead to the same number.
const char* SkipSpacesAndColons(const char* p) {
  while (*p == ' ' || *p == ':') ++p;
  return p;
}

// The owner of a configuration or password-change dialog: the window the text names, else the
// foreground window unless it belongs to the development environment.
HWND OwnerWindow(const char* text) {
  if (HWND w = WindowFromText(text)) return w;
  HWND fg = GetForegroundWindow();
  // Module names arrive in upper case without path or extension, so gKivDevEnvModuleName has to be
  // written that way to match. A window named on the command line has already been returned and is
  // not subject to this test.
  if (!fg || ModuleNameFromHWnd(fg) == gKivDevEnvModuleName) return nullptr;
  return fg;
}

void ErrorBox(const char* text) { KivApplicationMessageBox(text, "Error", MB_OK); }

// An entry of a library loaded at run time, as the function type it has.
template <typename T>
T ProcAddress(HMODULE module, const char* name) {
  // A missing entry stays null through both casts, so callers test the pointer before use.
  return reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

template <typename T>
bool Fits(size_t offset, size_t size) {
  // The offset is compared first so that the unsigned subtraction cannot wrap. With offset 10 and
  // size 12 two bytes remain, too few for a DWORD, and the answer is false.
  return offset <= size && size - offset >= sizeof(T);
}

}  // namespace

// The outputs start as kmNone and null, and each early return for unusable input leaves them so.
// Only the first letter of the option is examined, so "/scr" selects kmSFull just as "/s" does.
void ParseCommandLineText(const char* commandLine, TKivMode* mode, HWND* hwnd) {
  *mode = kmNone;
  *hwnd = nullptr;
  // Null acts like an empty line and ends as kmCRegular without an owner.
  const char* p = commandLine ? commandLine : "";

  if (*p == '"') {
    // A quoted program path may contain spaces, so the closing quote ends it. Without a closing
    // quote the mode stays kmNone.
    p = strchr(p + 1, '"');
    if (!p) return;
    ++p;
  } else {
    while (*p && *p != ' ') ++p;
  }
  while (*p == ' ') ++p;
  if (!*p) {
    *mode = kmCRegular;
    return;
  }
  // One dash and then one slash are dropped, both optional, so "-s", "/s" and "s" are equal.
  if (*p == '-') ++p;
  if (*p == '/') ++p;

  switch (*p) {
    case 'p':
    case 'P':
    case 'l':
    case 'L': {
      p = SkipSpacesAndColons(p + 1);
      // A preview needs a host window, so "/p" alone leaves kmNone.
      if (!*p) return;
      HWND w;
      // Just these three spellings, with nothing after them, ask for the preview program; other
      // text has to begin with a window number.
      if (strcmp(p, "kivprev") == 0 || strcmp(p, "KivPrev") == 0 || strcmp(p, "KIVPREV") == 0) {
        w = CheckForKivprev();
        if (!w) {
          ErrorBox("Could not find KivPrev for preview");
          return;
        }
      } else {
        w = WindowFromText(p);
        if (!w) return;
      }
      *mode = kmSPMain;
      *hwnd = w;
      return;
    }
    case 'c':
    case 'C':
      *hwnd = OwnerWindow(SkipSpacesAndColons(p + 1));
      *mode = kmCRegular;
      return;
    case 'a':
    case 'A':
      *hwnd = OwnerWindow(SkipSpacesAndColons(p + 1));
      *mode = kmPasswordChange;
      return;
    case 's':
    case 'S':
      *mode = kmSFull;
      return;
    default:
      return;
  }
}

void ParseCommandLine(TKivMode* mode, HWND* hwnd) {
  ParseCommandLineText(GetCommandLineA(), mode, hwnd);
}

AnsiString KivModeName(TKivMode mode) {
  unsigned int m = mode;
  return m < sizeof(kModeNames) / sizeof(kModeNames[0]) ? kModeNames[m] : "km_????";
}

HWND CheckForKivprev() {
  // A Kivprev already running is reused; a new process is started only when no window of its class
  // exists.
  HWND w = FindWindowA(kKivprevClass, nullptr);
  if (!w) {
    char commandLine[] = "Kivprev";
    STARTUPINFOA si;
    memset(&si, 0, sizeof si);
    si.cb = sizeof si;
    PROCESS_INFORMATION pi;
    if (!CreateProcessA(nullptr, commandLine, nullptr, nullptr, FALSE,
                        CREATE_DEFAULT_ERROR_MODE | CREATE_NEW_PROCESS_GROUP, nullptr, nullptr,
                        &si, &pi)) {
      ErrorBox("Error creating Kivprev process");
      return nullptr;
    }
    // The new process gets up to two seconds to finish starting and wait for input, since its
    // window is looked for right afterwards.
    DWORD idle = WaitForInputIdle(pi.hProcess, 2000);
    // Closing the handles does not end Kivprev. Doing it before the result is tested keeps them
    // from leaking on the error returns.
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
    if (idle == WAIT_TIMEOUT) {
      ErrorBox("Kivprev never becomes idle");
      return nullptr;
    }
    if (idle != 0) {
      ErrorBox("Miscellaneous error after Kivprev execution");
      return nullptr;
    }
    w = FindWindowA(kKivprevClass, nullptr);
  }
  if (!w) {
    ErrorBox("Unable to find Kivprev window");
    return nullptr;
  }
  SetForegroundWindow(w);
  // The saver is hosted by the first child, not by the Kivprev main window itself.
  HWND child = GetWindow(w, GW_CHILD);
  if (!child) {
    ErrorBox("Could not find Kivprev child");
    return nullptr;
  }
  return child;
}

AnsiString ModuleNameFromHWnd(HWND hwnd) {
  if (!hwnd) return AnsiString();
  DWORD pid = 0;
  // Process id 0 is treated like a failed lookup, and both give an empty name.
  if (!GetWindowThreadProcessId(hwnd, &pid) || !pid) return AnsiString();
  return ModuleNameFromProcessId(pid);
}

AnsiString ModuleNameFromProcessId(unsigned int pid) {
  OSVERSIONINFOA vi;
  memset(&vi, 0, sizeof vi);
  vi.dwOSVersionInfoSize = sizeof vi;
  // If the version cannot be read, the snapshot way is taken; it yields an empty name where its
  // entries are missing.
  if (GetVersionExA(&vi) && vi.dwPlatformId == VER_PLATFORM_WIN32_NT)
    return ModuleNameFromProcessIdPerfData(pid);
  return ModuleNameFromProcessIdToolhelp(pid);
}

AnsiString ModuleNameFromProcessIdToolhelp(unsigned int pid) {
  typedef HANDLE(WINAPI * TSnapshot)(DWORD, DWORD);
  typedef BOOL(WINAPI * TWalk)(HANDLE, LPPROCESSENTRY32);
  // The structure must match the ANSI entries looked up by name below. Nine 4-byte fields and a
  // 260-byte path make 296; a Unicode or 64-bit build changes the size and stops here.
  static_assert(sizeof(PROCESSENTRY32) == 296, "the ANSI process entry is 296 bytes");

  HMODULE kernel = LoadLibraryA("KERNEL32.DLL");
  if (!kernel) return AnsiString();
  TSnapshot snapshot = ProcAddress<TSnapshot>(kernel, "CreateToolhelp32Snapshot");
  TWalk first = ProcAddress<TWalk>(kernel, "Process32First");
  TWalk next = ProcAddress<TWalk>(kernel, "Process32Next");
  AnsiString name;
  if (snapshot && first && next) {
    HANDLE snap = snapshot(TH32CS_SNAPPROCESS, 0);
    if (snap && snap != INVALID_HANDLE_VALUE) {
      PROCESSENTRY32 entry;
      memset(&entry, 0, sizeof entry);
      // Process32First fails unless the structure's size is filled in beforehand.
      entry.dwSize = sizeof entry;
      for (BOOL ok = first(snap, &entry); ok; ok = next(snap, &entry)) {
        if (entry.th32ProcessID == pid) {
          name.assign(entry.szExeFile, strnlen(entry.szExeFile, sizeof entry.szExeFile));
          break;
        }
      }
      CloseHandle(snap);
    }
  }
  FreeLibrary(kernel);
  // "C:\Tools\App.exe" becomes "APP", and a process that was not found stays an empty string.
  return ChangeFileExt(ExtractFileName(AnsiUpperCase(name)), "");
}

// The list alternates number and name, each ending in a zero byte: in "2\0System\0" the name
// "System" gives 2. The comparison is exact, including case, the first match wins, and -1 means
// not found. Every scan is bounded by size, so a list lacking its last terminator is not overrun.
int PerfCounterIndexInList(const char* list, size_t size, const AnsiString& name) {
  size_t pos = 0;
  while (pos < size) {
    const char* index = list + pos;
    pos += strnlen(index, size - pos) + 1;
    if (pos >= size) break;
    const char* entry = list + pos;
    size_t len = strnlen(entry, size - pos);
    pos += len + 1;
    // One empty string after a pair is stepped over, so that numbers and names stay in step.
    if (pos < size && list[pos] == '\0') ++pos;
    if (len == name.size() && memcmp(entry, name.data(), len) == 0) return atoi(index);
  }
  return -1;
}

int PerfCounterIndex(const AnsiString& name) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPerflibKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
    return -1;
  int result = -1;
  DWORD size = 0;
  // The first query asks only for the size. Should the value grow before the second one, that
  // query fails and the result stays -1.
  if (RegQueryValueExA(key, "Counters", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS &&
      size > 0) {
    std::vector<char> buf(size, '\0');
    DWORD got = size;
    if (RegQueryValueExA(key, "Counters", nullptr, nullptr,
                         reinterpret_cast<BYTE*>(buf.data()), &got) == ERROR_SUCCESS)
      result = PerfCounterIndexInList(buf.data(), got < size ? got : size, name);
  }
  RegCloseKey(key);
  return result;
}

AnsiString ModuleNameFromPerfDataBlock(const void* data, size_t size, unsigned int pid,
                                       int counterIndex) {
  // Offsets in the block come from the data itself, so each structure is checked with Fits before
  // it is read. Only the first object type is examined, which is why the caller queries a single
  // object.
  const BYTE* base = static_cast<const BYTE*>(data);
  if (!Fits<PERF_DATA_BLOCK>(0, size)) return AnsiString();
  const PERF_DATA_BLOCK* block = reinterpret_cast<const PERF_DATA_BLOCK*>(base);
  size_t obj = block->HeaderLength;
  if (!Fits<PERF_OBJECT_TYPE>(obj, size)) return AnsiString();
  const PERF_OBJECT_TYPE* object = reinterpret_cast<const PERF_OBJECT_TYPE*>(base + obj);

  // The counter definitions follow the object's header; find where the process id lies.
  size_t def = obj + object->HeaderLength;
  bool found = false;
  DWORD counterOffset = 0;
  for (DWORD i = 0; i < object->NumCounters && !found; ++i) {
    // def below obj means that adding a length wrapped around.
    if (def < obj || !Fits<PERF_COUNTER_DEFINITION>(def, size)) return AnsiString();
    const PERF_COUNTER_DEFINITION* counter =
        reinterpret_cast<const PERF_COUNTER_DEFINITION*>(base + def);
    if (static_cast<int>(counter->CounterNameTitleIndex) == counterIndex) {
      // This offset is relative to an instance's counter block, not to the object, and serves
      // every instance below.
      counterOffset = counter->CounterOffset;
      found = true;
    }
    // A zero length would make the loop read the same definition again.
    if (counter->ByteLength == 0) break;
    def += counter->ByteLength;
  }
  if (!found) return AnsiString();

  // Each instance is followed by its counter block; the last instance is never compared.
  size_t inst = obj + object->DefinitionLength;
  AnsiString name;
  // The count is signed, so zero or a negative number of instances skips the loop.
  for (LONG i = 0; i < object->NumInstances - 1; ++i) {
    if (inst < obj || !Fits<PERF_INSTANCE_DEFINITION>(inst, size)) break;
    const PERF_INSTANCE_DEFINITION* instance =
        reinterpret_cast<const PERF_INSTANCE_DEFINITION*>(base + inst);
    size_t blk = inst + instance->ByteLength;
    if (blk < inst || !Fits<PERF_COUNTER_BLOCK>(blk, size)) break;
    size_t at = blk + counterOffset;
    if (at < blk || !Fits<DWORD>(at, size)) break;
    DWORD id;
    // Copied bytewise because the offset need not be aligned for a DWORD.
    memcpy(&id, base + at, sizeof id);
    if (id == pid) {
      size_t nameAt = inst + instance->NameOffset;
      if (nameAt < inst || nameAt > size) break;
      size_t chars = (size - nameAt) / sizeof(WCHAR);
      // NameLength is in bytes: 16 means at most 8 characters. The smaller of that and what the
      // buffer still holds is copied, and the extra zero element in wide ends the string.
      if (instance->NameLength / sizeof(WCHAR) < chars) chars = instance->NameLength / sizeof(WCHAR);
      std::vector<WCHAR> wide(chars + 1, 0);
      memcpy(wide.data(), base + nameAt, chars * sizeof(WCHAR));
      int n = WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, nullptr, 0, nullptr, nullptr);
      // The length includes the terminator, so 1 is an empty name and 0 a failed conversion.
      if (n > 1) {
        std::vector<char> narrow(n, '\0');
        WideCharToMultiByte(CP_ACP, 0, wide.data(), -1, narrow.data(), n, nullptr, nullptr);
        name = narrow.data();
      }
      break;
    }
    const PERF_COUNTER_BLOCK* counters = reinterpret_cast<const PERF_COUNTER_BLOCK*>(base + blk);
    size_t nextInst = blk + counters->ByteLength;
    // Lengths that do not lead forward end the walk, which otherwise might never finish.
    if (nextInst <= inst) break;
    inst = nextInst;
  }
  return ChangeFileExt(AnsiUpperCase(name), "");
}

AnsiString ModuleNameFromProcessIdPerfData(unsigned int pid) {
  int objectIndex = PerfCounterIndex("Process");
  int counterIndex = PerfCounterIndex("ID Process");
  if (objectIndex == -1 || counterIndex == -1) return AnsiString();

  // Performance data is requested by the object's number written as text, so the name "Process" is
  // first translated through the counter list.
  const AnsiString valueName = IntToStr(objectIndex);
  // The data grows by 1000 bytes until it fits; a source that never stops asking for more
  // gives up at a size no process list reaches.
  const size_t kGiveUp = 64u * 1024 * 1024;
  std::vector<BYTE> buf(12000, 0);
  DWORD got = 0;
  LONG rc;
  for (;;) {
    // Reset on every pass, because the call overwrites it and its value is not dependable after
    // ERROR_MORE_DATA.
    got = static_cast<DWORD>(buf.size());
    rc = RegQueryValueExA(HKEY_PERFORMANCE_DATA, valueName.c_str(), nullptr, nullptr, buf.data(), &got);
    if (rc != ERROR_MORE_DATA || buf.size() + 1000 > kGiveUp) break;
    buf.assign(buf.size() + 1000, 0);
  }
  // Closing this predefined key releases what the system holds for the performance query.
  RegCloseKey(HKEY_PERFORMANCE_DATA);
  if (rc != ERROR_SUCCESS) return AnsiString();
  return ModuleNameFromPerfDataBlock(buf.data(), got < buf.size() ? got : buf.size(), pid,
                                     counterIndex);
}

namespace {

struct TSysValueRow {
  const char* key;
  const char* name;
  int def;
};

// Rows are indexed by TKivSysValue, so their order must follow its values. The number is the
// fallback when the registry has none.
const TSysValueRow kSysValues[] = {
    {kScreenSaverKey, "Password Delay", 15},
    {kScreenSaverKey, "Mouse Threshold", 50},
    {kScreenSaverKey, "Mute Sound", 0},
    {kScreenSaverKey, "Active Config", 0},
    {kDesktopKey, "ScreenSaveUsePassword", 0},
};
const unsigned kSysValueCount = sizeof(kSysValues) / sizeof(kSysValues[0]);

// Marks values found absent, whose default is then kept for the rest of the process. A value that
// was read is not cached, so later changes to it are seen.
bool gSysCached[kSysValueCount];
int gSysCache[kSysValueCount];

}  // namespace

int GetSysValue(TKivSysValue kind, TComponent* owner) {
  unsigned k = kind;
  if (k < kSysValueCount && gSysCached[k]) return gSysCache[k];
  int answer;
  // The hook comes after the cache but before the registry, and can also answer kinds outside the
  // table; without its answer those give -1.
  if (GetSysValueProc && GetSysValueProc(kind, owner, &answer)) return answer;
  if (k >= kSysValueCount) return -1;

  const TSysValueRow& row = kSysValues[k];
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, row.key, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
    return row.def;
  DWORD value = static_cast<DWORD>(row.def);
  DWORD size = sizeof value;
  if (RegQueryValueExA(key, row.name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                       &size) != ERROR_SUCCESS) {
    // A failed query may have altered value, so the default is put back before it is returned.
    value = static_cast<DWORD>(row.def);
    gSysCache[k] = row.def;
    gSysCached[k] = true;
  }
  RegCloseKey(key);
  return static_cast<int>(value);
}

// Fills in missing settings and keeps existing ones, apart from those out of bounds. The defaults
// differ from GetSysValue's: Password Delay is written as 30 here, while 15 applies when the value
// is absent.
void InitialiseRegistry() {
  HKEY key;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kScreenSaverKey, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return;

  struct TNumberRow {
    const char* name;
    DWORD def;
    bool limited;
    DWORD limit;
  };
  const TNumberRow numbers[] = {
      {"Password Delay", 30, false, 0},  {"Password Delay Index", 0, true, 1},
      {"Mouse Threshold", 100, false, 0}, {"Mouse Threshold Index", 1, true, 3},
  };
  for (const TNumberRow& row : numbers) {
    DWORD value = 0;
    DWORD size = sizeof value;
    LONG rc = RegQueryValueExA(key, row.name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value),
                               &size);
    // Only the index rows have an upper limit: a Mouse Threshold Index of 7 exceeds 3 and is
    // replaced by 1.
    if (rc != ERROR_SUCCESS || (row.limited && value > row.limit))
      RegSetValueExA(key, row.name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&row.def),
                     sizeof row.def);
  }

  // Room for four characters and the terminator. A longer stored value does not fit, so the query
  // fails and "----" replaces it.
  char corners[5];
  DWORD size = sizeof corners;
  if (RegQueryValueExA(key, "Mouse Corners", nullptr, nullptr, reinterpret_cast<BYTE*>(corners),
                       &size) != ERROR_SUCCESS)
    RegSetValueExA(key, "Mouse Corners", 0, REG_SZ, reinterpret_cast<const BYTE*>("----"), 5);

  for (const char* name : {"Mute Sound", "Active Config"}) {
    DWORD value = 0;
    // Each query overwrites size with the length it found, so it is set again for every name.
    size = sizeof value;
    if (RegQueryValueExA(key, name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS) {
      const DWORD zero = 0;
      RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero);
    }
  }
  RegCloseKey(key);
}
