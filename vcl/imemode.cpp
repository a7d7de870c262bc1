// Input methods: a windowed control's ImeMode and ImeName, applied when it gets the focus and
// undone when it loses it. The input-method functions come from imm32.dll, loaded at the first
// need: the program imports nothing from it and runs unchanged where it does not exist.
#include <windows.h>
#include <imm.h>

#include <vector>

#include "controls.h"

namespace {

struct TImmApi {
  HIMC(WINAPI* GetContext)(HWND);
  BOOL(WINAPI* ReleaseContext)(HWND, HIMC);
  HIMC(WINAPI* AssociateContext)(HWND, HIMC);
  BOOL(WINAPI* GetConversionStatus)(HIMC, LPDWORD, LPDWORD);
  BOOL(WINAPI* SetConversionStatus)(HIMC, DWORD, DWORD);
  BOOL(WINAPI* SetOpenStatus)(HIMC, BOOL);
  BOOL(WINAPI* IsIME)(HKL);
  UINT(WINAPI* GetDescription)(HKL, LPSTR, UINT);
};

template <class F> bool Resolve(HMODULE Lib, const char* Name, F& Fn) {
  Fn = reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(Lib, Name)));
  return Fn != nullptr;
}

// The functions, or null when the library or one of them is missing.
const TImmApi* Imm() {
  static const TImmApi* const Api = []() -> const TImmApi* {
    HMODULE Lib = LoadLibraryA("imm32.dll");
    if (!Lib) return nullptr;
    static TImmApi A;
    if (Resolve(Lib, "ImmGetContext", A.GetContext) &&
        Resolve(Lib, "ImmReleaseContext", A.ReleaseContext) &&
        Resolve(Lib, "ImmAssociateContext", A.AssociateContext) &&
        Resolve(Lib, "ImmGetConversionStatus", A.GetConversionStatus) &&
        Resolve(Lib, "ImmSetConversionStatus", A.SetConversionStatus) &&
        Resolve(Lib, "ImmSetOpenStatus", A.SetOpenStatus) && Resolve(Lib, "ImmIsIME", A.IsIME) &&
        Resolve(Lib, "ImmGetDescriptionA", A.GetDescription))
      return &A;
    FreeLibrary(Lib);
    return nullptr;
  }();
  return Api;
}

// The installed input method whose description is Name, or null.
HKL FindIme(const TImmApi* Api, const String& Name) {
  const int N = GetKeyboardLayoutList(0, nullptr);
  if (N <= 0) return nullptr;
  std::vector<HKL> List(static_cast<size_t>(N));
  const int Got = GetKeyboardLayoutList(N, List.data());
  for (int I = 0; I < Got; ++I) {
    HKL K = List[static_cast<size_t>(I)];
    char Desc[256] = {};
    if (Api->IsIME(K) && Api->GetDescription(K, Desc, sizeof Desc) && Name == Desc) return K;
  }
  return nullptr;
}

// The conversion bits of each mode that sets one.
DWORD ConversionOf(TImeMode Mode) {
  switch (Mode) {
    case imSAlpha: return IME_CMODE_ALPHANUMERIC;
    case imAlpha: return IME_CMODE_ALPHANUMERIC | IME_CMODE_FULLSHAPE;
    case imHira: return IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
    case imSKata: return IME_CMODE_NATIVE | IME_CMODE_KATAKANA;
    case imKata: return IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE;
    case imChinese: return IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
    case imSHanguel: return IME_CMODE_NATIVE;
    case imHanguel: return IME_CMODE_NATIVE | IME_CMODE_FULLSHAPE;
    default: return 0;
  }
}

const char* const SavedContextProp = "KivImeContext";
HKL gLayoutBeforeIme = nullptr;  // the layout that ImeName replaced while the control has the focus

}  // namespace

void TWinControl::SetImeMode(TImeMode Value) {
  if (FImeMode == Value) return;
  FImeMode = Value;
  if (Focused()) SetIme();
}

void TWinControl::SetImeName(const TImeName& Value) {
  if (FImeName == Value) return;
  FImeName = Value;
  if (Focused()) SetIme();
}

void TWinControl::SetIme() {
  if (!FHandle || ComponentState().Contains(csDesigning)) return;
  // Nothing asked of the input method: the library is not even loaded (every control that
  // takes the focus passes here, the full-screen saver's form among them).
  if (FImeName.empty() && FImeMode == imDontCare) return;
  const TImmApi* Api = Imm();
  if (!Api) return;
  if (!FImeName.empty()) {
    if (HKL K = FindIme(Api, FImeName)) {
      HKL Old = ActivateKeyboardLayout(K, 0);
      if (!gLayoutBeforeIme) gLayoutBeforeIme = Old;
    }
  }
  if (FImeMode == imDontCare) return;
  if (FImeMode == imDisable) {
    if (!GetPropA(FHandle, SavedContextProp)) {
      HIMC Old = Api->AssociateContext(FHandle, nullptr);
      if (Old) SetPropA(FHandle, SavedContextProp, Old);
    }
    return;
  }
  // A control that had its input method switched off gets it back first.
  if (HANDLE Saved = RemovePropA(FHandle, SavedContextProp))
    Api->AssociateContext(FHandle, static_cast<HIMC>(Saved));
  HIMC Context = Api->GetContext(FHandle);
  if (!Context) return;  // no input method for this window
  if (FImeMode == imClose) {
    Api->SetOpenStatus(Context, FALSE);
  } else {
    Api->SetOpenStatus(Context, TRUE);
    if (FImeMode != imOpen) {
      DWORD Conv = 0, Sentence = 0;
      if (Api->GetConversionStatus(Context, &Conv, &Sentence)) {
        Conv = (Conv & ~(IME_CMODE_NATIVE | IME_CMODE_KATAKANA | IME_CMODE_FULLSHAPE)) |
               ConversionOf(FImeMode);
        Api->SetConversionStatus(Context, Conv, Sentence);
      }
    }
  }
  Api->ReleaseContext(FHandle, Context);
}

void TWinControl::ResetIme() {
  if (!FHandle || (!gLayoutBeforeIme && !GetPropA(FHandle, SavedContextProp))) return;
  const TImmApi* Api = Imm();
  if (!Api) return;
  if (gLayoutBeforeIme) {
    ActivateKeyboardLayout(gLayoutBeforeIme, 0);
    gLayoutBeforeIme = nullptr;
  }
  if (HANDLE Saved = RemovePropA(FHandle, SavedContextProp))
    Api->AssociateContext(FHandle, static_cast<HIMC>(Saved));
}
