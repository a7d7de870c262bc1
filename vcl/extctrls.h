// Timers and panels.
#pragma once

#include "stdctrls.h"

// A timer on a hidden AllocateHWnd window. It runs while Enabled, Interval > 0 and OnTimer is
// set (each setter re-evaluates); ticks arrive in every message loop of the thread (modal
// dialogs, menus, ProcessMessages). An exception in OnTimer goes to HandleException.
class TTimer : public TComponent {
  KIV_CLASS(TTimer)
public:
  explicit TTimer(TComponent* AOwner);
  ~TTimer() override;

  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  unsigned Interval() const { return FInterval; }  // milliseconds, default 1000
  void SetInterval(unsigned Value);
  TNotifyEvent OnTimer() const { return FOnTimer; }
  void SetOnTimer(TNotifyEvent Value);
  // The hidden window that receives WM_TIMER.
  HWND WindowHandle() const { return FWindowHandle; }

protected:
  virtual void Timer();  // fires OnTimer

private:
  void UpdateTimer();
  void WndProc(TMessage& Message);
  bool FEnabled = true;
  unsigned FInterval = 1000;
  TNotifyEvent FOnTimer;
  HWND FWindowHandle = nullptr;
  bool FRunning = false;
};

KIV_ENUM(TBevelCut, bvNone, bvLowered, bvRaised, bvSpace)
using TPanelBevel = TBevelCut;
using TBevelWidth = int;

// A container with bevels, a colour (clBtnFace) and a centred caption. Child notifications
// are reflected to the children like in every container.
class TCustomPanel : public TCustomControl {
  KIV_CLASS(TCustomPanel)
public:
  explicit TCustomPanel(TComponent* AOwner);

  TAlignment Alignment() const { return FAlignment; }
  void SetAlignment(TAlignment Value);
  TPanelBevel BevelInner() const { return FBevelInner; }
  void SetBevelInner(TPanelBevel Value);
  TPanelBevel BevelOuter() const { return FBevelOuter; }
  void SetBevelOuter(TPanelBevel Value);
  TBevelWidth BevelWidth() const { return FBevelWidth; }
  void SetBevelWidth(TBevelWidth Value);
  int BorderWidth() const { return FBorderWidth; }
  void SetBorderWidth(int Value);
  TBorderStyle BorderStyle() const { return FBorderStyle; }
  void SetBorderStyle(TBorderStyle Value);

protected:
  void CreateParams(TCreateParams& Params) override;
  void AdjustClientRect(TRect& Rect) override;
  void Paint() override;
  void Dispatch(TMessage& Message) override;

private:
  int BevelSize() const;
  TAlignment FAlignment = taCenter;
  TPanelBevel FBevelInner = bvNone;
  TPanelBevel FBevelOuter = bvRaised;
  TBevelWidth FBevelWidth = 1;
  int FBorderWidth = 0;
  TBorderStyle FBorderStyle = bsNone;
};

class TPanel : public TCustomPanel {
  KIV_CLASS(TPanel)
public:
  explicit TPanel(TComponent* AOwner) : TCustomPanel(AOwner) {}
};
