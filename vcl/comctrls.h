// Common controls: track bars, up-down buttons, page controls and their tab sheets.
#pragma once

#include "stdctrls.h"

// Registers the common-control window classes (once per process; the layer calls it before
// making any of them). Raises EOSError when the library or its classes are not available.
void InitCommonControlsOnce();

KIV_ENUM(TTrackBarOrientation, trHorizontal, trVertical)
KIV_ENUM(TTickStyle, tsNone, tsAuto, tsManual)
KIV_ENUM(TTickMark, tmBottomRight, tmTopLeft, tmBoth)

// A track bar. Min, Max and Position keep Min <= Position <= Max: a bound that crosses the
// other moves it along, and Position is clamped. With a window every change goes to it, the
// position as TBM_SETPOS sent to the control's own window (so through WndProc); without one
// the values are only stored. CreateWnd sends TBM_SETPOS once more. The reflected scroll
// notifications read the new position back and fire OnChange.
class TTrackBar : public TWinControl {
  KIV_CLASS(TTrackBar)
public:
  explicit TTrackBar(TComponent* AOwner);

  int Min() const { return FMin; }
  void SetMin(int Value);
  int Max() const { return FMax; }
  void SetMax(int Value);
  int Position() const { return FPosition; }
  void SetPosition(int Value);
  int Frequency() const { return FFrequency; }
  void SetFrequency(int Value);
  int LineSize() const { return FLineSize; }
  void SetLineSize(int Value);
  int PageSize() const { return FPageSize; }
  void SetPageSize(int Value);
  int ThumbLength() const { return FThumbLength; }
  void SetThumbLength(int Value);
  TTrackBarOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TTrackBarOrientation Value);
  TTickStyle TickStyle() const { return FTickStyle; }
  void SetTickStyle(TTickStyle Value);
  TTickMark TickMarks() const { return FTickMarks; }
  void SetTickMarks(TTickMark Value);

  TNotifyEvent OnChange;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& Message) override;
  virtual void Changed();  // OnChange

private:
  void SetParams(int AMin, int AMax, int APosition);
  int FMin = 0, FMax = 10, FPosition = 0;
  int FFrequency = 1, FLineSize = 1, FPageSize = 2, FThumbLength = 20;
  TTrackBarOrientation FOrientation = trHorizontal;
  TTickStyle FTickStyle = tsAuto;
  TTickMark FTickMarks = tmBottomRight;
};

KIV_ENUM(TUDAlignButton, udLeft, udRight)
KIV_ENUM(TUDOrientation, udHorizontal, udVertical)
KIV_ENUM(TUDBtnType, btNext, btPrev)
using TUDClickEvent = TMethod<void(TObject* Sender, TUDBtnType Button)>;
// A change a handler may refuse: AllowChange comes in true.
using TUDChangingEvent = TMethod<void(TObject* Sender, bool& AllowChange)>;
using TTabChangingEvent = TMethod<void(TObject* Sender, bool& AllowChange)>;

// An up-down button with a 16-bit range. Its buddy (Associate) gets the position as text
// (UDS_SETBUDDYINT), when the arrows move it and when Position is set while attached. On
// window creation range and position are set before the buddy is attached, so making the
// window writes no text into the buddy.
class TCustomUpDown : public TWinControl {
  KIV_CLASS(TCustomUpDown)
public:
  explicit TCustomUpDown(TComponent* AOwner);

  TWinControl* Associate() const { return FAssociate; }
  void SetAssociate(TWinControl* Value);
  int Min() const { return FMin; }
  void SetMin(int Value);  // clamped to 16 bits
  int Max() const { return FMax; }
  void SetMax(int Value);
  int Position();  // read from the window when there is one
  void SetPosition(int Value);
  int Increment() const { return FIncrement; }
  void SetIncrement(int Value);
  bool ArrowKeys() const { return FArrowKeys; }
  void SetArrowKeys(bool Value);
  bool Wrap() const { return FWrap; }
  void SetWrap(bool Value);
  TUDOrientation Orientation() const { return FOrientation; }
  void SetOrientation(TUDOrientation Value);
  // The side of the Associate the up-down attaches to: it moves against that edge and the
  // Associate gives up the up-down's width there. An Associate read from a form resource is
  // shown as the resource lays the pair out (stored after the attaching); one set by the
  // program, or a side changed, attaches. A change of side gives the room back first.
  TUDAlignButton AlignButton() const { return FAlignButton; }
  void SetAlignButton(TUDAlignButton Value);

  ~TCustomUpDown() override;
  void Notification(TComponent* AComponent, TOperation Operation) override;
  // The Associate's window was made (attached to it) or is going (the buddy let go of).
  void AssociateWindowChanged(bool Created);

  TUDClickEvent OnClick;
  // Before the arrows move the position; refusing keeps it (and no OnClick follows).
  TUDChangingEvent OnChanging;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& Message) override;
  virtual void Click(TUDBtnType Button);
  virtual bool CanChange();  // OnChanging

  int FMin = 0, FMax = 100, FPosition = 0, FIncrement = 1;
  bool FArrowKeys = true, FWrap = false;
  TUDOrientation FOrientation = udVertical;
  TUDAlignButton FAlignButton = udRight;
  TWinControl* FAssociate = nullptr;

private:
  void AssociateChanged();  // a new Associate, before it is attached
  void Attach();            // the buddy to the window
  void Track(bool On);      // in the list of up-downs whose Associate's window is watched
  bool FAttaching = false;  // in Attach: the Associate's window made there attaches here
  bool FAligned = true;     // the window attaches itself (an align style)
  bool FNewAttach = true;   // the next attach narrows the Associate
  int FRoom = 0;            // the width the Associate gave up to the attaching
};

class TUpDown : public TCustomUpDown {
  KIV_CLASS(TUpDown)
public:
  explicit TUpDown(TComponent* AOwner) : TCustomUpDown(AOwner) {}
};

class TPageControl;

// A page of a page control: a tab sheet whose Parent is a page control becomes its last page;
// Caption is the tab's text. Only the active page is visible.
class TTabSheet : public TWinControl {
  KIV_CLASS(TTabSheet)
public:
  explicit TTabSheet(TComponent* AOwner);
  ~TTabSheet() override;

  TPageControl* PageControl() const { return FPageControl; }
  void SetPageControl(TPageControl* Value);
  int PageIndex() const;
  void SetPageIndex(int Value);
  void SetParent(TWinControl* AParent) override;

protected:
  void Dispatch(TMessage& Message) override;
  void PaintWindow(HDC DC) override;

private:
  friend class TPageControl;
  TPageControl* FPageControl = nullptr;
};

class TPageControl : public TWinControl {
  KIV_CLASS(TPageControl)
public:
  explicit TPageControl(TComponent* AOwner);
  ~TPageControl() override;

  int PageCount() const { return static_cast<int>(FPages.size()); }
  TTabSheet* Pages(int Index) const;  // EListError on a bad index
  TTabSheet* ActivePage() const { return FActivePage; }
  void SetActivePage(TTabSheet* Page);  // a page of another control is ignored
  int ActivePageIndex() const;
  void SetActivePageIndex(int Value);
  // The next (or previous) page after CurrentPage, wrapping; null when there is none.
  TTabSheet* FindNextPage(TTabSheet* CurrentPage, bool GoForward);
  void SelectNextPage(bool GoForward);
  void ShowControl(TControl* AControl) override;
  TRect DisplayRect();

  TNotifyEvent OnChange;
  // Before the user turns the page (a tab clicked, Ctrl+Tab); refusing keeps the page and no
  // OnChange follows.
  TTabChangingEvent OnChanging;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;
  void Loaded() override;
  void AdjustClientRect(TRect& Rect) override;
  void Dispatch(TMessage& Message) override;
  virtual void Change();  // OnChange
  virtual bool CanChange();  // OnChanging

private:
  friend class TTabSheet;
  void InsertPage(TTabSheet* Page);
  void RemovePage(TTabSheet* Page);
  void UpdateTab(TTabSheet* Page);
  void ChangeActivePage(TTabSheet* Page);
  std::vector<TTabSheet*> FPages;
  TTabSheet* FActivePage = nullptr;
};
