// Default password dialogs, the default about box and the hot-corner service calls.
#include "kivdefdialogs.h"

#include "kivdebug.h"

#include <cstring>
#include <vector>

namespace {

// Reaches system dialogs and corner services by loading a library by name, looking up one entry
// point, calling it through a typed pointer and unloading the library again. The about box needs
// no resources: AboutTemplate lays out a dialog in memory, MakeAboutIcon computes an icon from a
// pixel formula, and DefaultAboutDialog hands both to one modal call. AboutDialogProc then fills
// in the texts, centres the box on its owner and draws the icon, which reaches it as the creation
// parameter. No state is kept between calls.
typedef BOOL(WINAPI* TVerifyScreenSavePwd)(HWND);
typedef DWORD(WINAPI* TPwdChangePassword)(LPCSTR, HWND, DWORD, DWORD);
typedef BOOL(WINAPI* THotsCall)();

HINSTANCE ModuleInstance() { return GetModuleHandleA(nullptr); }

// An entry point of a loaded library as the given function type; null when missing.
template <class F> F Entry(HMODULE Lib, const char* Name) {
  // The cast checks nothing, so F must match the entry's parameters and calling convention
  // exactly.
  return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Lib, Name)));
}

// ---------------------------------------------------------------------------------------------
// The about box, built in memory.

const char* const kAboutLines[kKivAboutLineCount] = {
    "KivNest saver library",
    "Runs a screen saver full",
    "screen, in the preview of",
    "the Display Properties and",
    "in its own settings dialog.",
    "Settings live in the",
    "registry of the user.",
    "Hot corners need a corner",
    "service to be installed.",
};

// Writes a dialog template word by word into a buffer of DWORDs (so it starts 4-byte
// aligned), keeping each item on a DWORD boundary.
class TTemplateWriter {
public:
  void Word(WORD W) { FWords.push_back(W); }
  void DWord(DWORD D) {
    Word(LOWORD(D));
    Word(HIWORD(D));
  }
  void Text(const char* S) {
    // Each byte is widened to one 16-bit character, which is right for plain ASCII; "OK" becomes
    // three words with the terminator.
    for (; *S; ++S) Word(static_cast<unsigned char>(*S));
    Word(0);
  }
  void Align() {
    if (FWords.size() % 2) Word(0);
  }
  // A copy in a DWORD-aligned buffer.
  std::vector<DWORD> Aligned() const {
    // An odd word count is rounded up: 5 words give 3 DWORDs, and the unused last half stays zero.
    std::vector<DWORD> Out((FWords.size() + 1) / 2, 0);
    std::memcpy(Out.data(), FWords.data(), FWords.size() * sizeof(WORD));
    return Out;
  }

private:
  std::vector<WORD> FWords;
};

void AddItem(TTemplateWriter& W, DWORD Style, short X, short Y, short Cx, short Cy, WORD Id,
             WORD AtomClass) {
  W.Align();
  W.DWord(Style | WS_CHILD | WS_VISIBLE);
  W.DWord(0);  // extended style
  W.Word(X);
  W.Word(Y);
  W.Word(Cx);
  W.Word(Cy);
  W.Word(Id);
  // 0xFFFF announces that the next word is a predefined class atom and not the first character of
  // a class name.
  W.Word(0xFFFF);
  W.Word(AtomClass);
  W.Word(0);  // empty text
  W.Word(0);  // no creation data
}

std::vector<DWORD> AboutTemplate() {
  const WORD kButton = 0x0080, kStatic = 0x0082;
  TTemplateWriter W;
  // DS_SETFONT obliges the template to carry a point size and a face name right after the title;
  // without the flag those words would be read as part of the first item.
  W.DWord(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
          DS_3DLOOK | DS_CENTER);
  W.DWord(0);
  // The item count must equal the number of AddItem calls below: icon, button and nine lines make
  // 11.
  W.Word(2 + kKivAboutLineCount);
  W.Word(0);
  W.Word(0);
  W.Word(138);
  W.Word(110);
  W.Word(0);  // no menu
  W.Word(0);  // the standard dialog class
  W.Text("About Kivnest");
  W.Word(8);
  W.Text("MS Sans Serif");
  // The owner-draw style makes the dialog receive WM_DRAWITEM for this button, which is where the
  // icon gets painted.
  AddItem(W, BS_OWNERDRAW, 4, 4, 20, 20, kKivAboutIconId, kButton);
  AddItem(W, BS_DEFPUSHBUTTON, 32, 90, 41, 14, IDOK, kButton);
  // Lines are 9 dialog units apart: the first is at 4, the ninth at 76 and ends at 84, just above
  // the button at 90. More lines need a lower button and a taller box.
  for (int I = 0; I < kKivAboutLineCount; ++I)
    AddItem(W, SS_LEFTNOWORDWRAP, 32, static_cast<short>(4 + 9 * I), 102, 8,
            static_cast<WORD>(kKivAboutFirstLineId + I), kStatic);
  return W.Aligned();
}

// The about icon: a nest of twigs holding three eggs on a navy ground, 32 x 32 pixels of the
// 16 standard colours, fully opaque.
void AboutIconBits(BYTE AndMask[128], BYTE ColourBits[512]) {
  enum { kMaroon = 1, kOlive = 3, kNavy = 4, kSilver = 7, kGray = 8, kWhite = 15 };
  std::memset(AndMask, 0, 128);
  auto Pixel = [](int X, int Y) -> int {
    const int Dx = X - 16, Dy = Y - 14;
    // Eggs: three upright ellipses resting in the bowl.
    const int Eggs[3][2] = {{10, 15}, {16, 13}, {22, 15}};
    for (const auto& E : Eggs) {
      const int Ex = X - E[0], Ey = Y - E[1];
      // This is the ellipse equation with half axes 4 and 6, multiplied by 576 to stay in
      // integers. For the egg at (10, 15), pixel (10, 10) gives 400 and is white, while (10, 9)
      // gives 576 and belongs to the silver rim, which starts at 448. Where eggs overlap, the
      // earlier one in the table wins.
      const int Sum = Ex * Ex * 36 + Ey * Ey * 16;
      if (Sum <= 36 * 16) return Sum >= 28 * 16 ? kSilver : kWhite;
    }
    // Bowl: the lower part of an ellipse 30 wide and 20 high, twigs in stripes.
    if (Y >= 16 && Dx * Dx * 100 + Dy * Dy * 225 <= 22500) {
      // Only rows 16 to 24 get here, since the half height is 10 around row 14. Row 16 is the
      // solid brim; below it the diagonals in one direction are tested before those in the other.
      if (Y == 16 || (X + Y) % 5 == 0) return kMaroon;
      return (X - Y) % 7 == 0 ? kGray : kOlive;
    }
    return kNavy;
  };
  // Two pixels share a byte, the left one in the high half, so a row takes 16 bytes and 32 rows
  // fill the 512. Two navy pixels give 0x44.
  for (int Y = 0; Y < 32; ++Y)
    for (int X = 0; X < 32; X += 2)
      ColourBits[Y * 16 + X / 2] = static_cast<BYTE>((Pixel(X, Y) << 4) | Pixel(X + 1, Y));
}

HICON MakeAboutIcon() {
  BYTE AndMask[128];
  BYTE ColourBits[512];
  AboutIconBits(AndMask, ColourBits);
  // The arrays may go out of scope because CreateIcon copies the bits; the caller has to destroy
  // the icon.
  return CreateIcon(ModuleInstance(), 32, 32, 1, 4, AndMask, ColourBits);
}

// Asks one hot-corner library's detection entry; false when the library or entry is missing.
bool AskHots(const char* Library) {
  HMODULE Lib = LoadLibraryA(Library);
  if (!Lib) return false;
  bool Present = false;
  if (THotsCall Detect = Entry<THotsCall>(Lib, "System_Agent_Detect"))
    Present = Detect() != 0;
  // The answer is already in Present, so no code of the library is needed after this.
  FreeLibrary(Lib);
  return Present;
}

void TellHots(const char* Library) {
  HMODULE Lib = LoadLibraryA(Library);
  if (!Lib) return;
  if (THotsCall Changed = Entry<THotsCall>(Lib, "Screen_Saver_Changed"))
    Changed();
  FreeLibrary(Lib);
}

}  // namespace

// ---------------------------------------------------------------------------------------------

bool DefaultVerifyPasswordDialog(void* Wnd) {
  HMODULE Lib = LoadLibraryA("PASSWORD.CPL");
  if (!Lib) {
    KivDebug(tlMsg, "DefaultVerifyPasswordDialog: unable to load pwd-provider library. Aborting");
    return true;
  }
  TVerifyScreenSavePwd Verify =
      Entry<TVerifyScreenSavePwd>(Lib, "VerifyScreenSavePwd");
  if (!Verify) {
    KivDebug(tlMsg,
             "DefaultVerifyPasswordDialog: could not get verifypw proc address. Aborting");
    FreeLibrary(Lib);
    return true;
  }
  KivDebug(tlMsg, "DefaultVerifyPasswordDialog: about to call VerifyScreenSavePwd...");
  const BOOL Ok = Verify(static_cast<HWND>(Wnd));
  // The library must stay loaded until Verify returns, because the code being run lives in it.
  FreeLibrary(Lib);
  KivDebug(tlMsg, Ok ? "DefaultVerifyPasswordDialog: verifypwd returned TRUE!"
                     : "DefaultVerifyPasswordDialog: verifypwd returned FALSE.");
  return Ok != 0;
}

void DefaultChangePasswordDialog(void* Wnd) {
  HMODULE Lib = LoadLibraryA("MPR.DLL");
  if (!Lib) return;
  if (TPwdChangePassword Change =
          Entry<TPwdChangePassword>(Lib, "PwdChangePasswordA"))
    Change("SCRSAVE", static_cast<HWND>(Wnd), 0, 0);
  FreeLibrary(Lib);
}

void DefaultAboutDialog(void* Wnd) {
  const std::vector<DWORD> Template = AboutTemplate();
  HICON Icon = MakeAboutIcon();
  // The call returns only after EndDialog or a failure to create the box, so the local template
  // and icon outlive their use. A failure shows nothing and is not reported.
  DialogBoxIndirectParamA(ModuleInstance(),
                          reinterpret_cast<LPCDLGTEMPLATEA>(Template.data()),
                          static_cast<HWND>(Wnd), AboutDialogProc,
                          reinterpret_cast<LPARAM>(Icon));
  if (Icon) DestroyIcon(Icon);
}

INT_PTR CALLBACK AboutDialogProc(HWND Dlg, UINT Msg, WPARAM WParam, LPARAM LParam) {
  switch (Msg) {
    case WM_INITDIALOG: {
      // Kept in the dialog's user slot because WM_DRAWITEM has no other way to the icon.
      SetWindowLongPtrA(Dlg, DWLP_USER, LParam);
      SetDlgItemTextA(Dlg, IDOK, "OK");
      for (int I = 0; I < kKivAboutLineCount; ++I)
        SetDlgItemTextA(Dlg, kKivAboutFirstLineId + I, kAboutLines[I]);
      // For a popup GetParent yields the owner; without one the DS_CENTER placement stands.
      if (HWND Owner = GetParent(Dlg)) {
        RECT D{}, P{};
        GetWindowRect(Dlg, &D);
        GetWindowRect(Owner, &P);
        const int W = D.right - D.left, H = D.bottom - D.top;
        // The midpoints are made equal: an owner from 100 to 500 and a box 200 wide give a left
        // edge of (600 - 200) / 2 = 200.
        SetWindowPos(Dlg, nullptr, (P.left + P.right - W) / 2, (P.top + P.bottom - H) / 2, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOREDRAW);
      }
      return TRUE;
    }
    case WM_MEASUREITEM: {
      MEASUREITEMSTRUCT* Mi = reinterpret_cast<MEASUREITEMSTRUCT*>(LParam);
      if (WParam != static_cast<WPARAM>(kKivAboutIconId) || !Mi) return FALSE;
      Mi->itemWidth = 32;
      Mi->itemHeight = 32;
      return TRUE;
    }
    case WM_DRAWITEM: {
      const DRAWITEMSTRUCT* Di = reinterpret_cast<const DRAWITEMSTRUCT*>(LParam);
      HICON Icon = reinterpret_cast<HICON>(GetWindowLongPtrA(Dlg, DWLP_USER));
      if (WParam != static_cast<WPARAM>(kKivAboutIconId) || !Di || !Icon) return FALSE;
      const int W = Di->rcItem.right - Di->rcItem.left;
      const int H = Di->rcItem.bottom - Di->rcItem.top;
      // Half the icon size is taken from the middle of the button, so a 40 pixel wide button draws
      // at 4.
      DrawIcon(Di->hDC, W / 2 - 16, H / 2 - 16, Icon);
      return TRUE;
    }
    case WM_COMMAND:
      switch (LOWORD(WParam)) {
        case IDOK:
          EndDialog(Dlg, IDOK);
          return TRUE;
        // No button has this identifier; it arrives from Escape and from the close box of the
        // caption.
        case IDCANCEL:
          EndDialog(Dlg, IDCANCEL);
          return TRUE;
        default:
          return FALSE;
      }
    default:
      return FALSE;
  }
}

bool CheckForHots() {
  // Both answers are stored first, because joining the calls directly with || would skip the
  // second library once the first said yes.
  const bool Sage = AskHots("Sage.DLL");
  const bool Kiv = AskHots("KivHots.dll");
  return Sage || Kiv;
}

void NotifyHots() {
  TellHots("Sage.DLL");
  TellHots("KivHots.dll");
}
