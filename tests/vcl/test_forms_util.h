// Shared helpers of the window, form and application tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "forms.h"

// Runs the queued messages through the application, for about Ms milliseconds.
inline void PumpFor(DWORD Ms = 30) {
  DWORD End = GetTickCount() + Ms;
  do {
    Application->ProcessMessages();
    Sleep(1);
  } while (static_cast<int>(End - GetTickCount()) > 0);
}

// A form whose window procedure can be observed and intercepted. Hook returns true when it has
// handled the message itself.
class THookForm : public TForm {
public:
  explicit THookForm(TComponent* AOwner) : TForm(AOwner) {}
  THookForm(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}
  std::function<bool(THookForm*, TMessage&)> Hook;
  std::vector<UINT> Seen;
  void WndProc(TMessage& Message) override {
    Seen.push_back(Message.Msg);
    if (Hook && Hook(this, Message)) return;
    TForm::WndProc(Message);
  }
  using TForm::CreateParams;
  void Inherited(TMessage& Message) { TForm::WndProc(Message); }
  int Count(UINT Msg) const {
    int N = 0;
    for (UINT M : Seen) N += M == Msg;
    return N;
  }
};

// Records what the application's exception handling shows.
struct TExceptionCatcher {
  std::vector<std::string> Messages;
  TExceptionEvent Saved;
  TExceptionCatcher() {
    Saved = Application->OnException;
    Application->OnException = TExceptionEvent::Bind<&TExceptionCatcher::Catch>(this);
  }
  ~TExceptionCatcher() { Application->OnException = Saved; }
  void Catch(TObject*, Exception* E) { Messages.push_back(E ? E->Message : "?"); }
};

// Frees a component at the end of a scope unless the test freed it already.
template <class T> struct TOwned {
  T* P;
  explicit TOwned(T* AP) : P(AP) {}
  ~TOwned() { TObject::Free(P); }
  T* operator->() const { return P; }
  T* Release() {
    T* R = P;
    P = nullptr;
    return R;
  }
};
