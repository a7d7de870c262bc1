// The up-down's attaching to its Associate: the side (AlignButton), the Associate narrowed
// once per attaching, and the layout a form resource stored.
#include "comctrls.h"

#include <commctrl.h>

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
