// The base of every modal saver dialog: the About system-menu item and the application icon,
// protection of a full-screen run, dragging of the borderless active panel, the OK check and
// the modal run that disables the owner and saves or reloads all settings.
#pragma once

#include "kivbase.h"

// System-menu identifiers of the About item and the separator before it.
constexpr UINT KIV_SC_ABOUT = 3500;
constexpr UINT KIV_SC_ABOUT_SEPARATOR = 3501;

class TKivDialog : public TKivBase {
  KIV_CLASS(TKivDialog)
public:
  explicit TKivDialog(TComponent* AOwner);
  TKivDialog(TComponent* AOwner, int Dummy);
  ~TKivDialog() override;

  void WndProc(TMessage& Message) override;
  // The modal run of every flow: the owner window is disabled meanwhile; OK saves every
  // value, Cancel of the active panel reloads them. Result mrOk, mrCancel, ...
  virtual TModalResult ShowModalEx();

  bool InShowModal() const { return FInShowModal; }

protected:
  void Constructed() override;
  void CreateWnd() override;

  HICON FOldBigIcon = nullptr;
  HICON FOldSmallIcon = nullptr;
  bool FInShowModal = false;

  void ModalEnding() override;

private:
  bool Designing() const;
  HWND FModalOwner = nullptr;  // the owner ShowModalEx disabled, while the run lasts
};
