// Two visual components for a saver's options dialog: a monitor picture whose screen area is
// an inner panel that holds the monitor's child controls, and a control that shows the saver
// itself, running, inside the dialog.
//
// The built-in picture is the bitmap resource "KIVMONITOR" (kivmonitor.bmp): a static library
// cannot carry it, so every executable that uses TKivMonitor includes kivmonitor.rc in its own
// resource script (#include "kivmonitor.rc"; kivlib's directory is on its include path).
#pragma once

#include "kivtypes.h"

#include "controls.h"
#include "extctrls.h"
#include "graphics.h"

class TKivMonitor : public TCustomControl {
  KIV_CLASS(TKivMonitor)
public:
  // Insets 16, 17, 15, 40; 184 by 170 at (0, 0); the inner panel without bevels.
  explicit TKivMonitor(TComponent* AOwner);
  ~TKivMonitor() override;

  int InsideLeft() const { return FInsideLeft; }
  void SetInsideLeft(int Value);
  int InsideTop() const { return FInsideTop; }
  void SetInsideTop(int Value);
  int InsideRight() const { return FInsideRight; }
  void SetInsideRight(int Value);
  int InsideBottom() const { return FInsideBottom; }
  void SetInsideBottom(int Value);
  // The inner panel's colour.
  TColor InsideColor() const;
  void SetInsideColor(TColor Value);
  TPicture* Picture() const { return FPicture; }
  void SetPicture(TPicture* Value);  // copies Value into the monitor's own picture

  // The screen area's panel, for tools and tests.
  TPanel* Panel() const { return FPanel; }

  void SetBounds(int ALeft, int ATop, int AWidth, int AHeight) override;
  // Places the panel over the screen area, scaled with the control.
  void AdjustInsides();
  // The picture's own size (half the picture's width by its height).
  void RestoreSize();
  // Takes the picture, its size and the default insets.
  void RestoreMonitor(TPicture* APicture);
  // Controls inserted into the monitor go onto its screen area.
  void InsertControl(TControl* AControl);

  HPALETTE GetPalette() override;
  // A resource lists the panel's controls as the monitor's own children.
  void GetChildren(TGetChildProc Proc, TComponent* Root) override;
  TComponent* GetChildOwner() override;

protected:
  void CreateParams(TCreateParams& Params) override;
  void Paint() override;
  void Loaded() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void PictureChanged(TObject* Sender);
  void ReferenceSize(int& Width, int& Height);

  TBitmap* FDefaultBitmap = nullptr;
  TPanel* FPanel = nullptr;
  int FInsideLeft = 16;
  int FInsideTop = 17;
  int FInsideRight = 15;
  int FInsideBottom = 40;
  TPicture* FPicture = nullptr;
};

class TKivPreview : public TCustomControl {
  KIV_CLASS(TKivPreview)
public:
  // 153 by 113, opaque.
  explicit TKivPreview(TComponent* AOwner);
  ~TKivPreview() override;

  bool AutoPreview() const { return FAutoPreview; }
  void SetAutoPreview(bool Value) { FAutoPreview = Value; }
  bool PreviewPresent() const { return GetPreviewPresent(); }
  bool GetPreviewPresent() const { return FPreviewPresent; }
  void SetPreviewPresent(bool Value);

  // The live saver through the control's preview flow, or the default preview window while a
  // saver already runs.
  void CreatePreview();
  // Closes the window hosted in the control's window, if there is one.
  void RemovePreview();

protected:
  void CreateHandle() override;
  void Paint() override;
  // The preview goes before the control's window.
  void BeforeDestruction() override;

private:
  bool FPreviewPresent = false;
  bool FAutoPreview = true;
};
