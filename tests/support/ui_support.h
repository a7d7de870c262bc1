// What the in-process user-interface tests share: layer objects freed through the layer when
// a test lets go of them, and message pumping with a time limit.
#pragma once
#include <windows.h>

#include <functional>
#include <memory>

#include "classes.h"
#include "forms.h"

namespace uitest {

template <class T> struct FreeDeleter {
  void operator()(T* p) const { TObject::Free(p); }
};
template <class T> using Owned = std::unique_ptr<T, FreeDeleter<T>>;

// Pumps the application's messages until Done() or the time is up.
inline bool PumpUntil(const std::function<bool()>& Done, DWORD Ms = 2000) {
  const DWORD Start = GetTickCount();
  for (;;) {
    Application->ProcessMessages();
    if (Done()) return true;
    if (GetTickCount() - Start > Ms) return false;
    Sleep(5);
  }
}

inline void Pump(DWORD Ms) {
  PumpUntil([] { return false; }, Ms);
}

}  // namespace uitest
