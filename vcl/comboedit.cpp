// The edit inside a combo box that has one (csDropDown, csSimple) belongs to the system's
// window class, not to the layer. Its window procedure is replaced so that the combo box hears
// what the edit gets: the focus coming into the edit (a click on it) moves the form's focus to
// the combo box, and the edit's key messages fire the combo box's key events, with the combo
// box as Sender. A key that a handler takes never reaches the edit.
#include "controls_internal.h"
#include "forms.h"
#include "stdctrls.h"

namespace {
// The edit's own window procedure, kept on the edit while it is replaced.
const char* const EditProcProp = "KivComboEditProc";
}  // namespace

LRESULT CALLBACK ComboEditWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  WNDPROC Old = reinterpret_cast<WNDPROC>(GetPropA(Wnd, EditProcProp));
  if (!Old) return DefWindowProcA(Wnd, Msg, WParam, LParam);
  if (Msg == WM_NCDESTROY) {
    RemovePropA(Wnd, EditProcProp);
    SetWindowLongPtrA(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Old));
    return CallWindowProcA(Old, Wnd, Msg, WParam, LParam);
  }
  auto* Combo = dynamic_cast<TCustomComboBox*>(FindControl(GetParent(Wnd)));
  if (!Combo) return CallWindowProcA(Old, Wnd, Msg, WParam, LParam);
  LayerDetail::TCallbackScope Scope;
  TMessage M = MakeMessage(Msg, WParam, LParam);
  try {
    bool Taken = false;
    switch (Msg) {
      case WM_SETFOCUS:
        if (TCustomForm* Form = GetParentForm(Combo)) Taken = !Form->SetFocusedControl(Combo);
        break;
      case WM_KEYDOWN:
      case WM_SYSKEYDOWN:
        Taken = Combo->DoKeyDown(M);
        break;
      case WM_KEYUP:
      case WM_SYSKEYUP:
        Taken = Combo->DoKeyUp(M);
        break;
      case WM_CHAR:
        Taken = Combo->DoKeyPress(M);
        break;
      default:
        break;
    }
    // A handler that freed the combo box destroyed the edit with it: nothing more to do.
    if (Taken) return 0;
  } catch (...) {
    LayerDetail::HandleCallbackException(Combo);
    return 0;
  }
  return CallWindowProcA(Old, Wnd, Msg, M.WParam, M.LParam);
}

void TCustomComboBox::HookEdit() {
  if (FStyle != csDropDown && FStyle != csSimple) return;
  HWND Edit = GetWindow(Handle(), GW_CHILD);
  char Name[8];
  while (Edit && !(GetClassNameA(Edit, Name, sizeof Name) && lstrcmpiA(Name, "Edit") == 0))
    Edit = GetWindow(Edit, GW_HWNDNEXT);
  if (!Edit || GetPropA(Edit, EditProcProp)) return;
  WNDPROC Old = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(Edit, GWLP_WNDPROC));
  SetPropA(Edit, EditProcProp, reinterpret_cast<HANDLE>(Old));
  SetWindowLongPtrA(Edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ComboEditWndProc));
}
