// The up-down's attaching to its Associate: the side (AlignButton), the Associate narrowed
// once per attaching, the layout a form resource stored, and the Associate's window made
// again (the up-down follows it to the new window).
#include "comctrls.h"

#include <commctrl.h>

#include <algorithm>
#include <vector>

#include "controls_internal.h"

namespace {
// The up-downs that have an Associate, in the order they took it.
std::vector<TCustomUpDown*>& Associated() {
  static std::vector<TCustomUpDown*> List;
  return List;
}
}  // namespace

int LayerDetail::gAssociatedUpDownCount = 0;

// Control's window was made or is about to go: every up-down associated with it follows.
// The list is read again at each step, as an attaching may run program code.
void LayerDetail::AssociateWindowChanged(TWinControl* Control, bool Created) {
  std::vector<TCustomUpDown*>& L = Associated();
  for (size_t I = 0; I < L.size(); ++I)
    if (L[I]->Associate() == Control) L[I]->AssociateWindowChanged(Created);
}

void TCustomUpDown::Track(bool On) {
  std::vector<TCustomUpDown*>& L = Associated();
  auto It = std::find(L.begin(), L.end(), this);
  if (On && It == L.end()) L.push_back(this);
  if (!On && It != L.end()) L.erase(It);
  LayerDetail::gAssociatedUpDownCount = static_cast<int>(L.size());
}

TCustomUpDown::~TCustomUpDown() { Track(false); }

// A window made again for the Associate (a style changed on a shown control) attaches as the
// up-down's own window made again does: both keep their bounds. The buddy is let go of before
// the old window goes, so the arrows never write into a destroyed window.
void TCustomUpDown::AssociateWindowChanged(bool Created) {
  if (FAttaching || !HandleAllocated() || ComponentState().Contains(csDestroying)) return;
  if (Created)
    Attach();
  else
    SendMessageA(Handle(), UDM_SETBUDDY, 0, 0);
}

// A resource stores the pair as its designer laid it out after the attaching: it is shown so,
// and the window is made without an align style. Set by the program, the Associate attaches.
void TCustomUpDown::AssociateChanged() {
  FRoom = 0;
  if (ComponentState().Contains(csLoading)) {
    FAligned = false;
    FNewAttach = false;
    return;
  }
  FNewAttach = true;
  if (!FAligned) {
    FAligned = true;
    RecreateWnd();  // the align style; the new window attaches
  }
}

// With an align style the system moves the up-down against the Associate's edge and narrows
// the Associate by the up-down's width, at every attaching; a window made again (another style)
// attaches what is attached already, so both keep their bounds.
void TCustomUpDown::Attach() {
  // Making the Associate's window here (the up-down's shown first) is this attaching itself.
  struct TGuard {
    bool& Flag;
    explicit TGuard(bool& F) : Flag(F) { Flag = true; }
    ~TGuard() { Flag = false; }
  } Guard(FAttaching);
  TWinControl* A = FAssociate;
  const WPARAM Buddy = reinterpret_cast<WPARAM>(A->Handle());
  if (!FAligned) {
    SendMessageA(Handle(), UDM_SETBUDDY, Buddy, 0);
    return;
  }
  const int AL = A->Left(), AT = A->Top(), AW = A->Width(), AH = A->Height();
  const int L = Left(), T = Top(), W = Width(), H = Height();
  SendMessageA(Handle(), UDM_SETBUDDY, Buddy, 0);
  if (FNewAttach) {
    FRoom = AW - A->Width();
    FNewAttach = false;
  } else {
    A->SetBounds(AL, AT, AW, AH);
    SetBounds(L, T, W, H);
  }
}

// The Associate takes back the room it gave on the old side, then attaches on the new one.
void TCustomUpDown::SetAlignButton(TUDAlignButton Value) {
  if (Value == FAlignButton) return;
  if (FAssociate && !ComponentState().Contains(csLoading)) {
    const int Room = FAligned ? FRoom : Width();
    if (Room > 0) {
      TWinControl* A = FAssociate;
      A->SetBounds(FAlignButton == udLeft ? A->Left() - Room : A->Left(), A->Top(), A->Width() + Room,
                   A->Height());
    }
    FRoom = 0;
    FAligned = true;
    FNewAttach = true;
  }
  FAlignButton = Value;
  RecreateWnd();
}
