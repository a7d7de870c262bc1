// The animation form: a swarm of pelms crawling over the client area, in the colours of a
// palette of pastel hues, rebuilt 400 ms after a change of Number, Length or Colour.
#pragma once

#include "extctrls.h"
#include "kivform.h"
#include "kivlib_values.h"
#include "swarm.h"

class TSaverForm : public TKivForm, private TPelmSurface {
  KIV_CLASS(TSaverForm)
public:
  explicit TSaverForm(TComponent* AOwner) : TKivForm(AOwner) {}
  TSaverForm(TComponent* AOwner, int Dummy) : TKivForm(AOwner, Dummy) {}
  ~TSaverForm() override;

  HPALETTE GetPalette() override;
  // Leaves the background as it is when Erase is off.
  void WndProc(TMessage& Message) override;

  // The three controllers' OnChange: rebuild at the first tick 400 ms from now.
  void SettingsChange(TObject* Sender);
  // One tick: rebuild when due, then move and paint every pelm.
  void Timer1Timer(TObject* Sender);

  TTimer* Timer1 = nullptr;
  TKivValueController* KivValueController1 = nullptr;
  TKivValueController* KivValueController2 = nullptr;
  TKivValueController* KivValueController3 = nullptr;

  const TPelmSwarm& Swarm() const { return FSwarm; }
  DWORD RebuildAt() const { return FRebuildAt; }

protected:
  void Constructed() override;

private:
  void Rebuild();

  void ColoursChanged(const COLORREF* Colours, int Count) override;
  void BeginErase(COLORREF Black) override;
  void EraseSquare(int X, int Y) override;
  void EndErase() override;
  void BeginPaint() override;
  void FillSquares(COLORREF Colour, const TPelmPoint* Points, int Count) override;
  void EndPaint() override;
  HDC SurfaceDC();

  DWORD FRebuildAt = 0;
  TPelmSwarm FSwarm;
  HPALETTE FPalette = nullptr;
  HDC FDC = nullptr;  // the canvas's DC between Begin and End, null without a window
  HGDIOBJ FOldPen = nullptr;
  HPEN FPen = nullptr;
  HPALETTE FOldPalette = nullptr;
};
