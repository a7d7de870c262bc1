// The hot-corner picker, its value-bound viewer and the corners controllers.
#include "kivctl_viewer.h"

#include "forms.h"
#include "kivdefdialogs.h"

using kivctl::Designing;

namespace {
// Windows leaves the message numbers from 0x8000 up to applications, so this one does not collide
// with a system message.
constexpr UINT kCornerClickMessage = 0x8000;
// The cell size used when FPicture holds no usable bitmap. The built-in bitmap is read with it
// too, so two columns and three rows of symbols take 48 by 66 pixels there.
constexpr int kCellWidth = 24;
constexpr int kCellHeight = 22;

// The symbol row for a corner's character: 0 now, 1 never, 2 default.
int SymbolRow(char c) { return c == 'Y' ? 0 : c == 'N' ? 1 : 2; }
}  // namespace

// =============================================================================================
// TNotifyCorners

KIV_BEGIN_CLASS(TNotifyCorners, TCustomControl)
KIV_END_CLASS

TNotifyCorners::TNotifyCorners(TComponent* AOwner) : TCustomControl(AOwner) {
  // One character per corner, clockwise from the top left: 'Y' for now, 'N' for never, '-' for
  // default. The string must stay four characters long, since it is indexed by corner without a
  // further length check.
  FCorners = "----";
  FColor = clBackground;
  // The menu and its items are components owned by this control, so they go with it and the
  // destructor does not free them.
  FMenu = Create<TPopupMenu>(this);
  const struct {
    TMenuItem** item;
    const char* caption;
    char tag;
  } items[] = {{&FNowItem, "Now", 'Y'}, {&FNeverItem, "Never", 'N'}, {&FDefaultItem, "Default", '-'}};
  // The tag carries the corner character, so CornerClick serves all three items without knowing
  // which one was chosen. The item pointers are kept for WndProc, which marks the current choice.
  for (const auto& i : items) {
    TMenuItem* item = Create<TMenuItem>(this);
    item->SetCaption(i.caption);
    item->SetTag(i.tag);
    item->OnClick = TNotifyEvent::Bind<&TNotifyCorners::CornerClick>(this);
    FMenu->Items()->Add(item);
    *i.item = item;
  }
  SetBounds(0, 0, 160, 120);
  FUpdateCount = 0;
  FChangePending = false;
  TControlStyle style = ControlStyle();
  // Paint covers the whole client area, so the parent need not draw behind the control.
  style << csOpaque;
  SetControlStyle(style);
  // GetCornerRect, GetPalette and Paint use FPicture without testing it, so it has to exist for
  // the control's whole life, even when it holds no graphic.
  FPicture = new TPicture();
  FPicture->OnChange = TNotifyEvent::Bind<&TNotifyCorners::PictureChanged>(this);
}

TNotifyCorners::~TNotifyCorners() {
  // The picture and the bitmap are not components, so no owner frees them.
  TObject::Free(FPicture);
  FPicture = nullptr;
  TObject::Free(FDefaultBitmap);
  FDefaultBitmap = nullptr;
}

// Any character other than 'Y' and 'N' counts as default, so foreign text cannot produce an
// unknown action.
TCornerAction TNotifyCorners::CornerActionFromChar(char c) {
  return c == 'Y' ? caNow : c == 'N' ? caNever : caDefault;
}

char TNotifyCorners::CharFromCornerAction(TCornerAction action) {
  return action == caNow ? 'Y' : action == caNever ? 'N' : '-';
}

// A corner outside 0 to 3 reads as default, and SetCorner ignores it.
TCornerAction TNotifyCorners::GetCorner(int corner) {
  if (corner < 0 || corner > 3) return caDefault;
  return CornerActionFromChar(FCorners[corner]);
}

void TNotifyCorners::SetCorner(int corner, TCornerAction action) {
  if (corner < 0 || corner > 3) return;
  const char c = CharFromCornerAction(action);
  // Setting the same action again is no change: no repaint and no event.
  if (FCorners[corner] == c) return;
  FCorners[corner] = c;
  if (HandleAllocated()) Invalidate();
  // The change is marked before the count is tested, so within a batch the last SetUpdating(false)
  // still finds it.
  FChangePending = true;
  if (FUpdateCount == 0) Changed();
}

// Calls nest and must be paired. Changed runs when the last one closes, and only if a corner
// really changed in between.
void TNotifyCorners::SetUpdating(bool updating) {
  if (updating) {
    ++FUpdateCount;
    return;
  }
  --FUpdateCount;
  if (FUpdateCount == 0 && FChangePending) Changed();
}

void TNotifyCorners::Changed() {
  // The mark is cleared before the event, so a change made by the handler is recorded afresh and
  // not wiped out afterwards.
  FChangePending = false;
  if (OnCornerChange) OnCornerChange(this);
}

void TNotifyCorners::SetCornersFromString(const String& s) {
  // The bracket turns up to four corner changes into a single Changed call.
  SetUpdating(true);
  // The padding makes four characters available for a short or empty string: "YN" becomes
  // "YN----", which sets the corners to now, never, default, default. Characters past the fourth
  // are ignored.
  const String t = s + "----";
  for (int corner = 0; corner < 4; ++corner)
    SetCorner(corner, CornerActionFromChar(t[corner]));
  SetUpdating(false);
}

String TNotifyCorners::GetStringFromCorners() {
  String s;
  for (int corner = 0; corner < 4; ++corner) s += CharFromCornerAction(GetCorner(corner));
  return s;
}

// Without a controller to ask, the services count as running; TKivCorners overrides this.
bool TNotifyCorners::AreHotServicesRunning() { return true; }

void TNotifyCorners::CornerClick(TObject* sender) {
  TMenuItem* item = dynamic_cast<TMenuItem*>(sender);
  if (!item) return;
  char c = static_cast<char>(item->Tag() & 0xFF);
  if (c != 'Y' && c != 'N') c = '-';
  // FClickedCorner was stored by WndProc before it opened the menu, as the menu item itself does
  // not know the corner.
  SetCorner(FClickedCorner, CornerActionFromChar(c));
}

void TNotifyCorners::SetColor(TColor colour) {
  if (colour == FColor) return;
  FColor = colour;
  if (HandleAllocated()) Invalidate();
}

// Assign copies the graphic, so the caller keeps its own picture. The repaint follows from the
// picture's OnChange event.
void TNotifyCorners::SetPicture(TPicture* picture) { FPicture->Assign(picture); }

void TNotifyCorners::RestorePicture(TPicture* picture) { FPicture->Assign(picture); }

void TNotifyCorners::PictureChanged(TObject*) {
  if (HandleAllocated()) Invalidate();
}

// The picture is a sheet of two columns and three rows, so its size sets the cell size. A 64 by 96
// picture gives 32 by 32 cells, and corner 2 of a 160 by 120 control is then the area from (128,
// 88) to (160, 120).
TRect TNotifyCorners::GetCornerRect(int corner) {
  int w = kCellWidth, h = kCellHeight;
  // A picture of another kind reads as an empty bitmap; no picture at all is empty too.
  if (FPicture->Graphic()) {
    TBitmap* bitmap = FPicture->Bitmap();
    if (!bitmap->Empty()) {
      w = bitmap->Width() / 2;
      h = bitmap->Height() / 3;
    }
  }
  // Corners 0 and 3 lie on the left, 0 and 1 at the top, which makes the numbering run clockwise.
  const int left = (corner == 0 || corner == 3) ? 0 : Width() - w;
  const int top = (corner == 0 || corner == 1) ? 0 : Height() - h;
  return TRect(left, top, left + w, top + h);
}

HPALETTE TNotifyCorners::GetPalette() {
  return FPicture->Graphic() ? FPicture->Graphic()->Palette() : nullptr;
}

void TNotifyCorners::Paint() {
  const int width = Width(), height = Height();
  const bool running = AreHotServicesRunning();
  if (width <= 0 || height <= 0) return;

  TBitmap* source = nullptr;
  // GetCornerRect applies the same test, so the cell size and the source bitmap fit together.
  if (FPicture->Graphic() && !FPicture->Bitmap()->Empty()) source = FPicture->Bitmap();
  if (!source) {
    // Loaded at the first paint that needs it and kept until the destructor. An empty bitmap leads
    // to the plain rectangles below.
    if (!FDefaultBitmap) {
      FDefaultBitmap = new TBitmap();
      FDefaultBitmap->LoadFromResourceName(GetModuleHandleA(nullptr), "KIVCORNERS");
    }
    if (!FDefaultBitmap->Empty()) source = FDefaultBitmap;
  }

  // Everything is drawn off screen and copied in one step at the end, so the half-drawn stages do
  // not flicker.
  TBitmap offscreen;
  offscreen.SetSize(width, height);
  HDC dc = offscreen.Canvas()->Handle();
  // FColor may be a symbolic system colour, which GDI does not understand, so it is turned into a
  // real colour first.
  const COLORREF background = ColorToRGB(FColor);
  HBRUSH brush = CreateSolidBrush(background);
  RECT all = {0, 0, width, height};
  FillRect(dc, &all, brush);
  DeleteObject(brush);

  HDC sourceDC = source ? source->Canvas()->Handle() : nullptr;
  for (int corner = 0; corner < 4; ++corner) {
    const TRect r = GetCornerRect(corner);
    const int w = r.Width(), h = r.Height();
    const int row = SymbolRow(FCorners[corner]);
    if (sourceDC) {
      // The right column is the mask and the left one the image, and the order matters: the AND
      // blackens the symbol's shape and keeps the background where the mask is white, then the OR
      // adds the image. For a 'N' corner with 24 by 22 cells the mask is read from (24, 22) and
      // the image from (0, 22).
      BitBlt(dc, r.Left, r.Top, w, h, sourceDC, w, row * h, SRCAND);
      BitBlt(dc, r.Left, r.Top, w, h, sourceDC, 0, row * h, SRCPAINT);
      // Services that do not run are shown by overwriting every second pixel with the background.
      // Odd rows start one pixel to the right, which gives a checkerboard and a faded symbol.
      if (!running)
        for (int y = 0; y < h; ++y)
          for (int x = y % 2; x < w; x += 2) SetPixel(dc, r.Left + x, r.Top + y, background);
    } else {
      // The old pen and brush are put back afterwards, so the DC keeps no borrowed objects; stock
      // objects need no deletion.
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
      HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(DKGRAY_BRUSH));
      ::Rectangle(dc, r.Left, r.Top, r.Right, r.Bottom);
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
    }
  }
  BitBlt(Canvas()->Handle(), 0, 0, width, height, dc, 0, 0, SRCCOPY);
}

void TNotifyCorners::WndProc(TMessage& Message) {
  switch (Message.Msg) {
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      // The menu is opened by a posted message, so the inherited handling of the press is finished
      // before the popup starts its own message loop. The mouse position travels along unchanged
      // in LParam.
      if (AreHotServicesRunning() && !Designing(this))
        PostMessageA(Handle(), kCornerClickMessage, 0, Message.LParam);
      break;
    case kCornerClickMessage:
      // The control may have been disabled between the press and the posted message, so this is
      // tested on arrival.
      if (Enabled()) {
        const int x = LOWORD(Message.LParam), y = HIWORD(Message.LParam);
        int hit = -1;
        for (int corner = 0; corner < 4; ++corner) {
          const TRect r = GetCornerRect(corner);
          // The search goes on after a hit, so where corners overlap in a small control the
          // highest number wins. Paint draws that one last, so it is the one seen on top.
          if (x >= r.Left && x < r.Right && y >= r.Top && y < r.Bottom) hit = corner;
        }
        if (hit != -1) {
          FClickedCorner = hit;
          const char c = FCorners[hit];
          TMenuItem* item = c == 'Y' ? FNowItem : c == 'N' ? FNeverItem : FDefaultItem;
          // The mark shows the corner's current action while the menu is open. All corners share
          // one menu, so it must be removed again afterwards.
          item->SetChecked(true);
          const TPoint p = ClientToScreen(TPoint(x, y));
          FMenu->Popup(p.X, p.Y);
          // The chosen item's command is posted: run it now, before unchecking.
          Application->ProcessMessages();
          item->SetChecked(false);
        }
      }
      break;
  }
  TCustomControl::WndProc(Message);
}

// =============================================================================================
// TKivCorners

KIV_BEGIN_CLASS(TKivCorners, TNotifyCorners)
  KIV_PROP(Controller, Controller, SetController)
  KIV_PROP_T(Color, GetColor, SetColor, ColorTypeInfo())
  KIV_PROP(Picture, Picture, SetPicture)
  KIV_PROP(OnCornerChange, OnCornerChange, OnCornerChange)
  KIV_PROP(Align, Align, SetAlign)
  KIV_PROP(Ctl3D, Ctl3D, SetCtl3D)
  KIV_PROP_T(DragCursor, DragCursor, SetDragCursor, CursorTypeInfo())
  KIV_PROP(DragMode, DragMode, SetDragMode)
  KIV_PROP(Enabled, Enabled, SetEnabled)
  KIV_PROP(Font, Font, SetFont)
  KIV_PROP(ParentColor, ParentColor, SetParentColor)
  KIV_PROP(ParentCtl3D, ParentCtl3D, SetParentCtl3D)
  KIV_PROP(ParentFont, ParentFont, SetParentFont)
  KIV_PROP(ParentShowHint, ParentShowHint, SetParentShowHint)
  KIV_PROP(PopupMenu, PopupMenu, SetPopupMenu)
  KIV_PROP(ShowHint, ShowHint, SetShowHint)
  KIV_PROP(TabOrder, TabOrder, SetTabOrder)
  KIV_PROP(TabStop, TabStop, SetTabStop)
  KIV_PROP(Visible, Visible, SetVisible)
  KIV_PROP(OnClick, OnClick, OnClick)
  KIV_PROP(OnDblClick, OnDblClick, OnDblClick)
  KIV_PROP(OnDragDrop, OnDragDrop, OnDragDrop)
  KIV_PROP(OnDragOver, OnDragOver, OnDragOver)
  KIV_PROP(OnEndDrag, OnEndDrag, OnEndDrag)
  KIV_PROP(OnEnter, OnEnter, OnEnter)
  KIV_PROP(OnExit, OnExit, OnExit)
  KIV_PROP(OnKeyDown, OnKeyDown, OnKeyDown)
  KIV_PROP(OnKeyPress, OnKeyPress, OnKeyPress)
  KIV_PROP(OnKeyUp, OnKeyUp, OnKeyUp)
  KIV_PROP(OnMouseDown, OnMouseDown, OnMouseDown)
  KIV_PROP(OnMouseMove, OnMouseMove, OnMouseMove)
  KIV_PROP(OnMouseUp, OnMouseUp, OnMouseUp)
  KIV_PROP(OnStartDrag, OnStartDrag, OnStartDrag)
KIV_END_CLASS

TKivCorners::TKivCorners(TComponent* AOwner) : TNotifyCorners(AOwner) {}

void TKivCorners::SetController(TKivCornersController* controller) {
  kivctl::ViewerSetController(this, FController, controller, TValueNotifications{vnChange});
}

void TKivCorners::ValueChanged(TValueNotifications ns) {
  if (FUpdating || !FController) return;
  // SetCornersFromString ends in Changed when a corner differs, and Changed passes this flag on,
  // so a value just received can be told from a user's choice.
  FUpdating = true;
  if (ns.Contains(vnChange)) SetCornersFromString(FController->GetCornersString());
  FUpdating = false;
}

// The picker stays usable when no controller is linked.
bool TKivCorners::AreHotServicesRunning() {
  return FController ? FController->AreHotServicesRunning() : true;
}

void TKivCorners::Changed() {
  // The inherited call comes first, so OnCornerChange has run before the four characters are read
  // and handed on.
  TNotifyCorners::Changed();
  kivctl::HandToController(this, FController, FUpdating,
                           [&] { FController->SetCornersString(GetStringFromCorners()); });
}

KIVCTL_VIEWER_LINKS(TKivCorners, TNotifyCorners, TKivCornersController, )

// =============================================================================================
// Controllers

KIV_BEGIN_ABSTRACT_CLASS(TKivCornersController, TKivValueViewerControllerAncestor)
KIV_END_CLASS

TKivCornersController::TKivCornersController(TComponent* AOwner)
    : TKivValueViewerControllerAncestor(AOwner) {}

bool TKivCornersController::AreHotServicesRunning() { return GetHots(); }

KIVCTL_CONTROLLER_LINKS(TKivCornersController, TKivCorners)

void TKivCornersController::VNotify(TValueNotifications ns) {
  if (!FireEvents(ns)) return;
  if (ns.Contains(vnLink)) ns << vnChange;
  if (ns.Contains(vnChange) && FViewer) FViewer->ValueChanged(ns);
}

// CheckForHots runs once, and its answer is kept until Recheck.
bool TKivCornersController::GetHots() {
  if (!FHotsChecked) {
    FHots = CheckForHots();
    FHotsChecked = true;
  }
  return FHots;
}

// This only drops the kept answer; the next call of GetHots asks again.
void TKivCornersController::Recheck() { FHotsChecked = false; }

KIV_BEGIN_CLASS(TKivCornersStringController, TKivCornersController)
KIV_END_CLASS

TKivCornersStringController::TKivCornersStringController(TComponent* AOwner)
    : TKivCornersController(AOwner) {}

KIVCTL_TYPED_VALUE(TKivCornersStringController, TKivCornersController, TKivVCustomString)

String TKivCornersStringController::GetCornersString() {
  if (!FTypedValue) return "----";
  // The text is padded, cut to four characters and then reduced to the three known ones: "Yx"
  // becomes "Yx--" and then "Y---".
  String s = (FTypedValue->GetValue() + "----").substr(0, 4);
  for (char& c : s)
    if (c != 'Y' && c != 'N') c = '-';
  return s;
}

void TKivCornersStringController::SetCornersString(const String& s) {
  // A controller without a viewer writes nothing.
  if (FTypedValue && FViewer) FTypedValue->SetValue(s);
}
