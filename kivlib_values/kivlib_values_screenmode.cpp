// Screen-mode value.
#include <windows.h>

#include <cstdlib>

#include "kivlib_values.h"

// Turns a wanted width, height and colour depth into an index in a list of screen modes, and keeps
// the choice in the registry as text. The list is built on first use, from the modes Windows
// enumerates or, with FFor3dfx, from four fixed sizes, and it owns its entries until it is
// discarded. FWidth, FHeight and FBpp hold the wanted numbers, where -1 means no preference, and
// the entry with the lowest cost against them gives FIndex. Both list flags shape the entries, so
// changing one drops the list and, once loaded, matches again.
KIV_BEGIN_CLASS(TKivVScreenMode, TKivValue)
  KIV_PROP(DefWidth, GetDefWidth, SetDefWidth)
  KIV_PROP(DefHeight, GetDefHeight, SetDefHeight)
  KIV_PROP(DefBpp, GetDefBpp, SetDefBpp)
  KIV_PROP(IgnoreBpp, GetIgnoreBpp, SetIgnoreBpp)
  KIV_PROP(For3dfx, GetFor3dfx, SetFor3dfx)
  KIV_PROP(RegistryPath, GetRegistryPath, SetRegistryPath)
KIV_END_CLASS

TKivVScreenMode::TKivVScreenMode(TComponent* AOwner) : TKivValue(AOwner) {}

TKivVScreenMode::~TKivVScreenMode() { DiscardModeList(); }

namespace {

// Sort key that orders by width, then height, then depth, as long as height stays below 4096 and
// depth below 256. 640x480x32 gives 640 * 1048576 + 480 * 256 + 32 = 671211552. The entry with
// three -1 gets -1 and sorts before the real modes.
long long ModeKey(const TKivModeEntry* e) {
  if (e->Width == -1 && e->Height == -1 && e->Bpp == -1) return -1;
  return (long long)e->Width * (1 << 20) + (long long)e->Height * (1 << 8) +
         (e->Bpp == -1 ? 0 : e->Bpp);
}

TKivModeEntry* NewEntry(int w, int h, int b) {
  TKivModeEntry* e = new TKivModeEntry;
  e->Width = w;
  e->Height = h;
  e->Bpp = b;
  return e;
}

long long Distance(int wanted, int have) { return std::llabs((long long)wanted - have); }

}  // namespace

TList* TKivVScreenMode::GetModeList() {
  if (FModeList) return FModeList;
  FModeList = new TList();
  if (FFor3dfx) {
    static const int kSizes[4][2] = {{512, 384}, {640, 480}, {800, 600}, {1024, 768}};
    for (const auto& s : kSizes) FModeList->Add(NewEntry(s[0], s[1], -1));
    return FModeList;
  }
  // This entry keeps index 0, because its key is the lowest, and it leaves the list non-empty even
  // if the enumeration yields nothing.
  FModeList->Add(NewEntry(-1, -1, -1));
  for (DWORD n = 0;; ++n) {
    DEVMODEA dm;
    ZeroMemory(&dm, sizeof dm);
    dm.dmSize = sizeof dm;
    if (!EnumDisplaySettingsA(nullptr, n, &dm)) break;
    int w = int(dm.dmPelsWidth), h = int(dm.dmPelsHeight), b = int(dm.dmBitsPerPel);
    bool known = false;
    for (int i = 0; i < FModeList->Count() && !known; ++i) {
      const TKivModeEntry* e = static_cast<TKivModeEntry*>(FModeList->Items(i));
      // Windows can report one size several times, for instance per depth or refresh rate. With
      // FIgnoreBpp 640x480x16 and 640x480x32 become one entry; without it both stay.
      known = e->Width == w && e->Height == h && (FIgnoreBpp || e->Bpp == b);
    }
    if (known) continue;
    TKivModeEntry* entry = NewEntry(w, h, FIgnoreBpp ? -1 : b);
    long long key = ModeKey(entry);
    // Inserting before the first larger key keeps the list ascending; with no larger key the entry
    // goes to the end.
    int at = FModeList->Count();
    for (int i = 0; i < FModeList->Count(); ++i)
      if (ModeKey(static_cast<TKivModeEntry*>(FModeList->Items(i))) > key) {
        at = i;
        break;
      }
    FModeList->Insert(at, entry);
  }
  return FModeList;
}

void TKivVScreenMode::DiscardModeList() {
  if (!FModeList) return;
  // The list holds bare pointers, so the entries are deleted before it. Pointers handed out by
  // GetModes are invalid from here on, and the null list makes GetModeList build a new one.
  for (int i = 0; i < FModeList->Count(); ++i)
    delete static_cast<TKivModeEntry*>(FModeList->Items(i));
  FreeAndNil(FModeList);
}

int TKivVScreenMode::GetCount() { return GetModeList()->Count(); }

TKivModeEntry* TKivVScreenMode::GetModes(int i) {
  return static_cast<TKivModeEntry*>(GetModeList()->Items(i));
}

int TKivVScreenMode::GetIndex() {
  ValueNeeded();
  return FIndex;
}

String TKivVScreenMode::GetCaption() { return StringFromIndex(GetIndex()); }

void TKivVScreenMode::SetIndexLightly(int i) {
  if (i == FIndex) return;
  FIndex = i;
  Changed(vnChange);
}

void TKivVScreenMode::SetIndex(int i) {
  const TKivModeEntry* e = GetModes(i);
  FWidth = e->Width;
  FHeight = e->Height;
  FBpp = e->Bpp;
  SetIndexLightly(i);
}

// Keeps the wanted numbers even when no mode equals them, so a later list can be matched against
// the original wish.
void TKivVScreenMode::SetDimensions(int width, int height, int bpp) {
  FWidth = width;
  FHeight = height;
  FBpp = bpp;
  SetIndexLightly(IndexFromDimensions(width, height, bpp));
}

void TKivVScreenMode::SetWidth(int n) {
  if (n != FWidth) SetDimensions(n, FHeight, FBpp);
}
void TKivVScreenMode::SetHeight(int n) {
  if (n != FHeight) SetDimensions(FWidth, n, FBpp);
}
void TKivVScreenMode::SetBpp(int n) {
  if (n != FBpp) SetDimensions(FWidth, FHeight, n);
}

void TKivVScreenMode::SetDefWidth(int n) {
  FDefWidth = n;
  if (ComponentState().Contains(csDesigning)) SetWidth(n);
}
void TKivVScreenMode::SetDefHeight(int n) {
  FDefHeight = n;
  if (ComponentState().Contains(csDesigning)) SetHeight(n);
}
void TKivVScreenMode::SetDefBpp(int n) {
  FDefBpp = n;
  if (ComponentState().Contains(csDesigning)) SetBpp(n);
}

void TKivVScreenMode::SetIgnoreBpp(bool v) {
  if (v == FIgnoreBpp) return;
  SetUpdating(true);
  DiscardModeList();
  if (FLoaded) {
    // No entry has index -1, so SetIndexLightly reports a change even if the match lands on the
    // old number. The flag is set before the match, which rebuilds the list under it.
    FIndex = -1;
    FIgnoreBpp = v;
    SetIndexLightly(IndexFromDimensions(FWidth, FHeight, FBpp));
  } else {
    FIgnoreBpp = v;
  }
  Changed(vnRange);
  SetUpdating(false);
}

void TKivVScreenMode::SetFor3dfx(bool v) {
  if (v == FFor3dfx) return;
  DiscardModeList();
  SetUpdating(true);
  if (FLoaded) {
    FIndex = -1;
    // Must precede the match: both the new list and the reference size depend on this flag.
    FFor3dfx = v;
    SetIndexLightly(IndexFromDimensions(FWidth, FHeight, FBpp));
  } else {
    FFor3dfx = v;
  }
  Changed(vnRange);
  SetUpdating(false);
}

int TKivVScreenMode::IndexFromDimensions(int width, int height, int bpp) {
  TList* list = GetModeList();
  int refWidth = FFor3dfx ? 800 : GetSystemMetrics(SM_CXSCREEN);
  int refHeight = FFor3dfx ? 600 : GetSystemMetrics(SM_CYSCREEN);
  int refBpp = 0;
  if (HDC dc = GetDC(nullptr)) {
    refBpp = GetDeviceCaps(dc, BITSPIXEL);
    ReleaseDC(nullptr, dc);
  }
  int best = 0;
  long long bestCost = 0;
  for (int i = 0; i < list->Count(); ++i) {
    const TKivModeEntry* e = static_cast<TKivModeEntry*>(list->Items(i));
    long long cost = 0;
    if (width != -1)
      cost += Distance(width, e->Width);
    else if (e->Width != -1)
      cost += Distance(refWidth, e->Width) + 2;
    if (height != -1)
      cost += Distance(height, e->Height);
    else if (e->Height != -1)
      cost += Distance(refHeight, e->Height) + 2;
    // Depth outweighs size. For a wanted 640x480x16, 800x600x16 costs 160 + 120 = 280, while
    // 640x480x32 costs 5000 * 16 = 80000.
    if (DepthCounts()) {
      if (bpp != -1)
        cost += 5000 * Distance(bpp, e->Bpp);
      else if (e->Bpp != -1)
        cost += Distance(refBpp, e->Bpp);
    }
    // The first entry seeds the search, and on equal cost the lower index stays.
    if (i == 0 || cost < bestCost) {
      best = i;
      bestCost = cost;
    }
  }
  return best;
}

String TKivVScreenMode::StringFromIndex(int i) {
  const TKivModeEntry* e = GetModes(i);
  if (e->Width == -1 && e->Height == -1 && e->Bpp == -1) return "normal";
  String s = IntToStr(e->Width) + "x" + IntToStr(e->Height);
  if (DepthCounts()) s += "x" + IntToStr(e->Bpp);
  return s;
}

void TKivVScreenMode::LoadFromRegistry() {
  SetUpdating(true);
  FWidth = FDefWidth;
  FHeight = FDefHeight;
  FBpp = FDefBpp;
  String text;
  if (RegGetString(GetRegistryPath(), text)) {
    size_t x = text.find('x');
    if (text == "default") {
      // Zeros lie next to the -1 entry of the enumerated list: it costs 1 + 1, plus 5000 if depth
      // counts, less than any real mode.
      FWidth = FHeight = FBpp = 0;
    } else if (x != String::npos) {
      String widthText = text.substr(0, x);
      String rest = text.substr(x + 1);
      // Text with two parts, such as 800x600, leaves the depth open.
      String heightText = rest, bppText = "-1";
      size_t y = rest.find('x');
      if (y != String::npos) {
        heightText = rest.substr(0, y);
        bppText = rest.substr(y + 1);
      }
      int w, h, b;
      // All three parts must parse before one is stored, so a half-readable size leaves the Def
      // dimensions whole.
      if (TryStrToInt(widthText, w) && TryStrToInt(heightText, h) && TryStrToInt(bppText, b)) {
        FWidth = w;
        FHeight = h;
        FBpp = b;
      }
    }
  }
  FIndex = IndexFromDimensions(FWidth, FHeight, FBpp);
  // The first load is silent; a reload notifies even if the index stayed the same.
  if (FLoaded) Changed(vnChange);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVScreenMode::SaveToRegistry() {
  ValueNeeded();
  RegSetString(GetRegistryPath(), StringFromIndex(GetIndex()));
}
