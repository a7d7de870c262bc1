// Pelms.scr loads on the Windows 9x family (98, ME) and on NT 4 and later only when every
// function it imports is one those systems export, and its header asks for no newer Windows.
// The import table is read from the file itself and compared with a list of functions known
// to be exported, per library, by Windows 98/ME and NT 4 alike. A new import fails here, with
// its library and name, until it is checked against both and added, or replaced by a call both
// have (or looked up at run time, as the optional libraries are).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e_support.h"

namespace {

using namespace e2e;

// Names are the exact export names; libraries are compared without regard to case.
// On the 9x family the few wide-character functions listed exist in KERNEL32 as stubs that
// fail (GetModuleHandleW, LoadLibraryW, CreateSemaphoreW): the runtime's start-up code and its
// single-threaded locks call them and take their failure, so the program still loads and runs.
// msvcrt.dll ships with Windows 98, ME and NT 4 (on Windows 95 with its later updates).
const struct {
  const char* Library;
  const char* Functions;
} kExported[] = {
    {"ADVAPI32.dll",
     "RegCloseKey RegCreateKeyExA RegDeleteKeyA RegDeleteValueA RegEnumKeyExA RegEnumValueA "
     "RegOpenKeyExA RegQueryValueExA RegSetValueExA"},
    {"COMCTL32.DLL", "InitCommonControls"},
    {"GDI32.dll",
     "BitBlt CreateBrushIndirect CreateCompatibleBitmap CreateCompatibleDC "
     "CreateFontIndirectA CreatePalette CreatePen CreateSolidBrush DeleteDC DeleteObject "
     "Ellipse ExtTextOutA GetCurrentPositionEx GetDeviceCaps GetObjectA GetPaletteEntries "
     "GetPixel GetStockObject GetTextExtentPoint32A GetTextMetricsA IntersectClipRect "
     "LineTo MoveToEx OffsetViewportOrgEx PatBlt RealizePalette Rectangle ResizePalette "
     "RestoreDC SaveDC SelectObject SelectPalette SetBkColor SetBkMode SetDIBits "
     "SetPaletteEntries SetPixel SetStretchBltMode SetTextColor SetViewportOrgEx StretchBlt "
     "TextOutA"},
    {"KERNEL32.dll",
     "CloseHandle CompareStringA CreateProcessA CreateSemaphoreW DeleteCriticalSection "
     "EnterCriticalSection FindClose FindFirstFileA FindNextFileA FindResourceA "
     "FormatMessageA FreeLibrary GetCommandLineA GetCurrentProcessId GetCurrentThreadId "
     "GetLastError GetLocaleInfoA GetModuleFileNameA GetModuleHandleA GetModuleHandleW "
     "GetProcAddress GetStartupInfoA GetTickCount GetVersionExA GlobalAddAtomA "
     "InitializeCriticalSection IsDBCSLeadByteEx LeaveCriticalSection LoadLibraryA "
     "LoadLibraryW LoadResource LocalFree LockResource lstrcmpiA lstrcpynA MulDiv "
     "MultiByteToWideChar OutputDebugStringA ReleaseSemaphore SetLastError "
     "SetUnhandledExceptionFilter SizeofResource Sleep TlsAlloc TlsFree TlsGetValue "
     "TlsSetValue VirtualProtect VirtualQuery WaitForSingleObject WideCharToMultiByte"},
    {"USER32.dll",
     "ActivateKeyboardLayout AdjustWindowRectEx AppendMenuA BeginPaint CallWindowProcA "
     "CharLowerBuffA CharUpperBuffA CheckMenuItem ClientToScreen CopyIcon CopyImage "
     "CreateCursor CreateIcon CreatePopupMenu CreateWindowExA DefWindowProcA DestroyIcon "
     "DestroyMenu DestroyWindow DialogBoxIndirectParamA DispatchMessageA DrawEdge "
     "DrawFocusRect DrawIcon DrawIconEx DrawTextA EnableMenuItem EnableWindow EndDialog "
     "EndPaint EnumDisplaySettingsA EnumThreadWindows FillRect FindWindowA FrameRect "
     "GetActiveWindow GetCapture GetClassInfoA GetClassInfoExA GetClassLongA GetClassNameA "
     "GetClientRect "
     "GetCursor GetCursorPos GetDC GetDCEx GetDesktopWindow GetDlgItem GetFocus "
     "GetForegroundWindow GetIconInfo GetKeyboardLayoutList GetKeyState GetMessageA GetParent "
     "GetPropA "
     "GetSysColor GetSystemMenu GetSystemMetrics GetWindow GetWindowLongA GetWindowRect "
     "GetWindowTextA GetWindowTextLengthA GetWindowThreadProcessId InflateRect InSendMessage "
     "InvalidateRect IsChild IsIconic IsWindow IsWindowEnabled IsWindowVisible IsZoomed KillTimer "
     "LoadCursorA LoadIconA LoadImageA MapWindowPoints MessageBoxA ModifyMenuA OffsetRect "
     "PeekMessageA PostMessageA PostQuitMessage PostThreadMessageA RegisterClassA "
     "RegisterClassExA "
     "RegisterWindowMessageA ReleaseCapture ReleaseDC RemovePropA ScreenToClient "
     "SendMessageA SetActiveWindow SetCapture SetCursor SetCursorPos SetDlgItemTextA "
     "SetFocus SetForegroundWindow SetMenuItemInfoA SetPropA SetTimer SetWindowLongA SetWindowPos "
     "SetWindowTextA ShowWindow SystemParametersInfoA TrackPopupMenu TranslateMessage "
     "UnregisterClassA UpdateWindow WaitForInputIdle WaitMessage WindowFromPoint"},
    {"msvcrt.dll",
     "abort _amsg_exit atoi calloc _cexit _close _errno exit fclose fopen fprintf fputc "
     "_snprintf _vsnprintf "
     "fputs free fwrite __getmainargs __initenv _initterm _iob islower isspace isupper "
     "isxdigit localeconv malloc __mb_cur_max memchr memcmp memcpy memmove memset _onexit "
     "__p__acmdln __p__commode __p__fmode _read realloc __set_app_type setlocale "
     "__setusermatherr signal strchr strcmp strerror strlen strncmp strtod strtol strtoul "
     "toupper "
     "vfprintf wcslen"},
};

std::string Upper(std::string S) {
  std::transform(S.begin(), S.end(), S.begin(), [](unsigned char C) { return char(toupper(C)); });
  return S;
}

std::map<std::string, std::set<std::string>> ExportedList() {
  std::map<std::string, std::set<std::string>> L;
  for (const auto& E : kExported) {
    std::istringstream In(E.Functions);
    for (std::string F; In >> F;) L[Upper(E.Library)].insert(F);
  }
  return L;
}

// A PE image read from its file: the headers and the import table.
class TImage {
 public:
  explicit TImage(const std::string& Path) : FData(ReadFileText(Path)) {}
  bool Valid() const { return Dos() && Nt(); }
  size_t Size() const { return FData.size(); }
  const IMAGE_NT_HEADERS32* Nt() const {
    const IMAGE_DOS_HEADER* D = Dos();
    if (!D || D->e_lfanew <= 0 || !Fits(D->e_lfanew, sizeof(IMAGE_NT_HEADERS32))) return nullptr;
    auto* N = reinterpret_cast<const IMAGE_NT_HEADERS32*>(FData.data() + D->e_lfanew);
    return N->Signature == IMAGE_NT_SIGNATURE &&
                   N->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC
               ? N
               : nullptr;
  }
  // "LIBRARY!Function" (or "LIBRARY!#ordinal") of every import; an unreadable table gives
  // an entry that names the fault.
  std::vector<std::pair<std::string, std::string>> Imports() const {
    std::vector<std::pair<std::string, std::string>> L;
    const IMAGE_DATA_DIRECTORY& Dir =
        Nt()->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (DWORD Desc = Offset(Dir.VirtualAddress);; Desc += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
      if (!Fits(Desc, sizeof(IMAGE_IMPORT_DESCRIPTOR))) {
        L.push_back({"?", "import descriptor outside the file"});
        break;
      }
      IMAGE_IMPORT_DESCRIPTOR D;
      memcpy(&D, FData.data() + Desc, sizeof D);
      if (D.Name == 0) break;
      const std::string Library = Text(D.Name);
      DWORD Thunks = Offset(D.OriginalFirstThunk ? D.OriginalFirstThunk : D.FirstThunk);
      for (;; Thunks += 4) {
        if (!Fits(Thunks, 4)) {
          L.push_back({Library, "thunk outside the file"});
          break;
        }
        DWORD T;
        memcpy(&T, FData.data() + Thunks, 4);
        if (T == 0) break;
        if (T & IMAGE_ORDINAL_FLAG32)
          L.push_back({Library, "#" + std::to_string(T & 0xFFFF)});
        else
          L.push_back({Library, Text(T + 2)});  // past the hint
      }
    }
    return L;
  }

 private:
  const IMAGE_DOS_HEADER* Dos() const {
    if (!Fits(0, sizeof(IMAGE_DOS_HEADER))) return nullptr;
    auto* D = reinterpret_cast<const IMAGE_DOS_HEADER*>(FData.data());
    return D->e_magic == IMAGE_DOS_SIGNATURE ? D : nullptr;
  }
  bool Fits(size_t At, size_t Size) const { return At <= FData.size() && Size <= FData.size() - At; }
  // The file offset of a relative virtual address, or past the end when no section holds it.
  DWORD Offset(DWORD Rva) const {
    const IMAGE_NT_HEADERS32* N = Nt();
    auto* S = reinterpret_cast<const IMAGE_SECTION_HEADER*>(
        reinterpret_cast<const char*>(&N->OptionalHeader) + N->FileHeader.SizeOfOptionalHeader);
    for (int I = 0; I < N->FileHeader.NumberOfSections; ++I, ++S) {
      if (!Fits(reinterpret_cast<const char*>(S + 1) - FData.data(), 0)) break;
      if (Rva >= S->VirtualAddress && Rva < S->VirtualAddress + S->SizeOfRawData)
        return Rva - S->VirtualAddress + S->PointerToRawData;
    }
    return static_cast<DWORD>(FData.size());
  }
  std::string Text(DWORD Rva) const {
    DWORD At = Offset(Rva);
    if (At >= FData.size()) return "?";
    return std::string(FData.c_str() + At, strnlen(FData.c_str() + At, FData.size() - At));
  }
  std::string FData;
};

TEST(Imports, OnlyWhatWindows98MEAndNT4Export) {
  TImage Image(SaverPath());
  ASSERT_TRUE(Image.Valid()) << SaverPath() << " is not a 32-bit PE image";
  const auto Known = ExportedList();
  std::vector<std::pair<std::string, std::string>> Imports = Image.Imports();
  ASSERT_GT(Imports.size(), 100u) << "the import table was not read";
  std::string Outside;
  for (const auto& [Library, Function] : Imports) {
    auto L = Known.find(Upper(Library));
    if (L == Known.end() || !L->second.count(Function))
      Outside += "\n  " + Library + " " + Function;
  }
  EXPECT_TRUE(Outside.empty())
      << "imports that Windows 98/ME or NT 4 may not export (check each, then list it):"
      << Outside;
}

TEST(Imports, HeaderAsksForWindows4) {
  TImage Image(SaverPath());
  ASSERT_TRUE(Image.Valid());
  const IMAGE_OPTIONAL_HEADER32& H = Image.Nt()->OptionalHeader;
  EXPECT_EQ(H.MajorSubsystemVersion, 4);
  EXPECT_EQ(H.MinorSubsystemVersion, 0);
  EXPECT_EQ(H.MajorOperatingSystemVersion, 4);
  EXPECT_EQ(H.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);
}

// The file is read whole into memory by Wine and kept resident: its size is a budget. Its
// base relocations stay, so that the system may load it at a randomised address.
TEST(Imports, FileWithinItsSizeAndRelocatable) {
  TImage Image(SaverPath());
  ASSERT_TRUE(Image.Valid());
  if (KIV_RELEASE_BUILD) {
    EXPECT_LE(Image.Size(), 800000u) << "Pelms.scr has grown";
  }
  const IMAGE_NT_HEADERS32* N = Image.Nt();
  EXPECT_EQ(N->FileHeader.Characteristics & IMAGE_FILE_RELOCS_STRIPPED, 0);
  EXPECT_GT(N->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_BASERELOC].Size, 0u);
}

}  // namespace
