// Colours, fonts, pens, brushes, canvases, bitmaps, icons and pictures on GDI.
#include "graphics.h"

#include <cstring>
#include <new>
#include <vector>

// ---------------------------------------------------------------------------------------------
// Colours

namespace {

// ColorToIdent and IdentToColor both search this table from the top, so the first entry wins if
// two share a value or a name. A colour missing here is written as hex digits by ColorToString.
const TIdentEntry ColorIdents[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clScrollBar, "clScrollBar"},
    {clBackground, "clBackground"},
    {clActiveCaption, "clActiveCaption"},
    {clInactiveCaption, "clInactiveCaption"},
    {clMenu, "clMenu"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clMenuText, "clMenuText"},
    {clWindowText, "clWindowText"},
    {clCaptionText, "clCaptionText"},
    {clActiveBorder, "clActiveBorder"},
    {clInactiveBorder, "clInactiveBorder"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clBtnFace, "clBtnFace"},
    {clBtnShadow, "clBtnShadow"},
    {clGrayText, "clGrayText"},
    {clBtnText, "clBtnText"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clBtnHighlight, "clBtnHighlight"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clInfoText, "clInfoText"},
    {clInfoBk, "clInfoBk"},
    {clNone, "clNone"},
    {clDefault, "clDefault"},
};

}  // namespace

// System colours are the negative values: their top bit is set and their low byte is the
// GetSysColor index, so 0x80000005 asks for index 5. Other values pass through as a plain
// COLORREF.
COLORREF ColorToRGB(TColor Color) {
  if (Color < 0) return GetSysColor(Color & 0xFF);
  return static_cast<COLORREF>(Color);
}

// Ident is written only on a match; on false the caller's string is as it was.
bool ColorToIdent(int Color, String& Ident) {
  for (const TIdentEntry& E : ColorIdents)
    if (E.Value == Color) {
      Ident = E.Name;
      return true;
    }
  return false;
}

// Names are compared with SameText, so case does not matter. Color stays unset when nothing
// matches, and callers must look at the result before they use it.
bool IdentToColor(const String& Ident, int& Color) {
  for (const TIdentEntry& E : ColorIdents)
    if (SameText(E.Name, Ident)) {
      Color = E.Value;
      return true;
    }
  return false;
}

String ColorToString(TColor Color) {
  String S;
  if (ColorToIdent(Color, S)) return S;
  // The cast to unsigned makes the digits show the bit pattern and not a minus sign: 0x123456
  // becomes "$00123456".
  return "$" + IntToHex(static_cast<unsigned int>(Color), 8);
}

// A colour name is tried first; text that is not in the table goes to StrToInt, which settles what
// happens with bad input.
TColor StringToColor(const String& S) {
  int C;
  if (IdentToColor(S, C)) return C;
  return StrToInt(S);
}

const TTypeInfo* ColorTypeInfo() {
  // Built once, on the first call, and kept for the life of the program, so callers may hold on to
  // the pointer. The two procs let a colour be read and written by name.
  static const TTypeInfo Info = [] {
    TTypeInfo I("TColor", tkInteger);
    I.IdentToIntProc = &IdentToColor;
    I.IntToIdentProc = &ColorToIdent;
    return I;
  }();
  return &Info;
}

const TTypeInfo* CharsetTypeInfo() {
  static const TTypeInfo Info("TFontCharset", tkInteger,
                              {{ANSI_CHARSET, "ANSI_CHARSET"},
                               {DEFAULT_CHARSET, "DEFAULT_CHARSET"},
                               {SYMBOL_CHARSET, "SYMBOL_CHARSET"},
                               {MAC_CHARSET, "MAC_CHARSET"},
                               {SHIFTJIS_CHARSET, "SHIFTJIS_CHARSET"},
                               {HANGEUL_CHARSET, "HANGEUL_CHARSET"},
                               {JOHAB_CHARSET, "JOHAB_CHARSET"},
                               {GB2312_CHARSET, "GB2312_CHARSET"},
                               {CHINESEBIG5_CHARSET, "CHINESEBIG5_CHARSET"},
                               {GREEK_CHARSET, "GREEK_CHARSET"},
                               {TURKISH_CHARSET, "TURKISH_CHARSET"},
                               {VIETNAMESE_CHARSET, "VIETNAMESE_CHARSET"},
                               {HEBREW_CHARSET, "HEBREW_CHARSET"},
                               {ARABIC_CHARSET, "ARABIC_CHARSET"},
                               {BALTIC_CHARSET, "BALTIC_CHARSET"},
                               {RUSSIAN_CHARSET, "RUSSIAN_CHARSET"},
                               {THAI_CHARSET, "THAI_CHARSET"},
                               {EASTEUROPE_CHARSET, "EASTEUROPE_CHARSET"},
                               {OEM_CHARSET, "OEM_CHARSET"}});
  return &Info;
}

int ScreenPixelsPerInch() {
  // Measured on the first call and then remembered, so a later change of the screen's resolution
  // is not seen here. Without a DC, or with a useless answer from it, 96 is used.
  static const int PPI = [] {
    HDC DC = GetDC(nullptr);
    int V = DC ? GetDeviceCaps(DC, LOGPIXELSY) : 96;
    if (DC) ReleaseDC(nullptr, DC);
    return V > 0 ? V : 96;
  }();
  return PPI;
}

// ---------------------------------------------------------------------------------------------
// Graphics objects

KIV_BEGIN_ABSTRACT_CLASS(TGraphicsObject, TPersistent)
KIV_END_CLASS

void TGraphicsObject::Changed() {
  if (OnChange) OnChange(this);
}

// Charset and Color pass their own type info, which gives the stored integers their identifier
// names.
KIV_BEGIN_CLASS(TFont, TGraphicsObject)
  KIV_PROP_T(Charset, Charset, SetCharset, CharsetTypeInfo())
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Height, Height, SetHeight)
  KIV_PROP(Name, Name, SetName)
  KIV_PROP(Pitch, Pitch, SetPitch)
  KIV_PROP(Size, Size, SetSize)
  KIV_PROP(Style, Style, SetStyle)
KIV_END_CLASS

TFont::TFont()
    : FName("MS Sans Serif"),
      FColor(clWindowText),
      FCharset(DEFAULT_CHARSET),
      FPitch(fpDefault),
      FPixelsPerInch(ScreenPixelsPerInch()) {
  // A negative height asks GDI for a character height without the internal leading. 8 points at 96
  // pixels per inch is 8 * 96 / 72 = 10.67, rounded by MulDiv to 11, so FHeight becomes -11.
  FHeight = -MulDiv(8, FPixelsPerInch, 72);
}

TFont::~TFont() {
  if (FHandle) DeleteObject(FHandle);
}

// The old handle lives until the listeners (a canvas) have selected the new one.
void TFont::Modified() {
  // FHandle is cleared before Changed so that a listener calling Handle() gets a font built from
  // the new attributes. Deleting the old font first would fail while a DC still has it selected.
  HFONT Old = FHandle;
  FHandle = nullptr;
  Changed();
  if (Old) DeleteObject(Old);
}

void TFont::Assign(TPersistent* Source) {
  if (TFont* F = dynamic_cast<TFont*>(Source)) {
    if (F == this) return;
    // Equal fonts return early, which keeps the existing GDI handle and raises no change event.
    if (FName == F->FName && FHeight == F->FHeight && FColor == F->FColor &&
        FCharset == F->FCharset && FPitch == F->FPitch && FStyle == F->FStyle)
      return;
    FName = F->FName;
    FHeight = F->FHeight;
    FColor = F->FColor;
    FCharset = F->FCharset;
    FPitch = F->FPitch;
    FStyle = F->FStyle;
    // Called once after all the fields are copied, so listeners never see a half-copied font.
    Modified();
    return;
  }
  TGraphicsObject::Assign(Source);
}

// The GDI font is created on first use and kept until Modified drops it. The TFont owns the
// handle, and callers must not delete it.
HFONT TFont::Handle() {
  if (!FHandle) {
    LOGFONTA LF;
    std::memset(&LF, 0, sizeof LF);
    LF.lfHeight = FHeight;
    LF.lfWeight = FStyle.Contains(fsBold) ? FW_BOLD : FW_NORMAL;
    LF.lfItalic = FStyle.Contains(fsItalic);
    LF.lfUnderline = FStyle.Contains(fsUnderline);
    LF.lfStrikeOut = FStyle.Contains(fsStrikeOut);
    LF.lfCharSet = FCharset;
    LF.lfOutPrecision = OUT_DEFAULT_PRECIS;
    LF.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    LF.lfQuality = DEFAULT_QUALITY;
    switch (FPitch) {
      case fpVariable: LF.lfPitchAndFamily = VARIABLE_PITCH; break;
      case fpFixed: LF.lfPitchAndFamily = FIXED_PITCH; break;
      default: LF.lfPitchAndFamily = DEFAULT_PITCH; break;
    }
    // Copies at most LF_FACESIZE - 1 characters and adds the terminator, so a longer name is cut
    // and cannot overrun lfFaceName.
    lstrcpynA(LF.lfFaceName, FName.c_str(), LF_FACESIZE);
    FHandle = CreateFontIndirectA(&LF);
  }
  return FHandle;
}

// Takes over the attributes of Value, not the handle itself: the caller still owns Value, and this
// object creates its own font later.
void TFont::SetHandle(HFONT Value) {
  LOGFONTA LF;
  // A null handle, or one GetObject cannot describe, leaves the font unchanged.
  if (!Value || GetObjectA(Value, sizeof LF, &LF) == 0) return;
  // The attributes are gathered in a temporary font, so the closing Assign compares them all at
  // once and raises at most one change.
  TFont F;
  F.FName = LF.lfFaceName;
  F.FHeight = LF.lfHeight;
  // A LOGFONT holds no colour, so the current one is carried over; otherwise Assign would put the
  // constructor's default in its place.
  F.FColor = FColor;
  F.FCharset = LF.lfCharSet;
  // The pitch is in the low two bits; the bits above hold the font family, which is not kept.
  switch (LF.lfPitchAndFamily & 3) {
    case VARIABLE_PITCH: F.FPitch = fpVariable; break;
    case FIXED_PITCH: F.FPitch = fpFixed; break;
    default: F.FPitch = fpDefault; break;
  }
  // Weights are reduced to bold or not: 700 and above count as bold, while a 600 font comes back
  // as normal.
  if (LF.lfWeight >= FW_BOLD) F.FStyle.Include(fsBold);
  if (LF.lfItalic) F.FStyle.Include(fsItalic);
  if (LF.lfUnderline) F.FStyle.Include(fsUnderline);
  if (LF.lfStrikeOut) F.FStyle.Include(fsStrikeOut);
  Assign(&F);
}

void TFont::SetName(const String& Value) {
  // An empty name is ignored, so the font keeps the face it has.
  if (Value.empty() || Value == FName) return;
  FName = Value;
  Modified();
}

void TFont::SetHeight(int Value) {
  if (Value == FHeight) return;
  FHeight = Value;
  Modified();
}

// Undoes SetSize: a height of -11 at 96 pixels per inch gives 11 * 72 / 96 = 8.25, rounded to 8. A
// positive height (a cell height to GDI) comes out as a negative size.
int TFont::Size() const { return -MulDiv(FHeight, 72, FPixelsPerInch); }

// Size is not stored. It is turned into a height here, so rounding can make two nearby sizes the
// same font.
void TFont::SetSize(int Value) { SetHeight(-MulDiv(Value, FPixelsPerInch, 72)); }

void TFont::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Changed();  // the colour is not part of the GDI font
}

void TFont::SetCharset(TFontCharset Value) {
  if (Value == FCharset) return;
  FCharset = Value;
  Modified();
}

void TFont::SetPitch(TFontPitch Value) {
  if (Value == FPitch) return;
  FPitch = Value;
  Modified();
}

void TFont::SetStyle(TFontStyles Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Modified();
}

// Changes only the conversion between size and height; FHeight and the GDI font stay as they are.
// Zero and negative values are ignored.
void TFont::SetPixelsPerInch(int Value) {
  if (Value > 0) FPixelsPerInch = Value;
}

KIV_BEGIN_CLASS(TPen, TGraphicsObject)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Style, Style, SetStyle)
  KIV_PROP(Width, Width, SetWidth)
KIV_END_CLASS

TPen::TPen() = default;

TPen::~TPen() {
  if (FHandle) DeleteObject(FHandle);
}

void TPen::Modified() {
  // Same order as for fonts: clear the handle, let the canvas select the new pen, then delete the
  // old one, which by then is no longer selected.
  HPEN Old = FHandle;
  FHandle = nullptr;
  Changed();
  if (Old) DeleteObject(Old);
}

void TPen::Assign(TPersistent* Source) {
  if (TPen* P = dynamic_cast<TPen*>(Source)) {
    // This comparison also covers assigning a pen to itself, since its fields equal themselves.
    if (FColor == P->FColor && FWidth == P->FWidth && FStyle == P->FStyle) return;
    FColor = P->FColor;
    FWidth = P->FWidth;
    FStyle = P->FStyle;
    Modified();
    return;
  }
  TGraphicsObject::Assign(Source);
}

HPEN TPen::Handle() {
  if (!FHandle) {
    // Indexed by FStyle, so the entries must stay in the order of TPenStyle. A value outside the
    // range gives a solid pen.
    static const int Styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT,
                                 PS_NULL, PS_INSIDEFRAME};
    const int S = (FStyle >= psSolid && FStyle <= psInsideFrame) ? Styles[FStyle] : PS_SOLID;
    // A system colour is resolved when the pen is created, and the pen keeps that RGB value until
    // a property change rebuilds it. GDI draws the dashed and dotted styles only at width 1; wider
    // pens come out solid.
    FHandle = CreatePen(S, FWidth, ColorToRGB(FColor));
  }
  return FHandle;
}

void TPen::SetColor(TColor Value) {
  if (Value == FColor) return;
  FColor = Value;
  Modified();
}

void TPen::SetWidth(int Value) {
  // Zero and negative widths become 1 before the comparison, so setting 0 on a pen of width 1
  // changes nothing.
  if (Value < 1) Value = 1;
  if (Value == FWidth) return;
  FWidth = Value;
  Modified();
}

void TPen::SetStyle(TPenStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Modified();
}

KIV_BEGIN_CLASS(TBrush, TGraphicsObject)
  KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())
  KIV_PROP(Style, Style, SetStyle)
KIV_END_CLASS

TBrush::TBrush() = default;

TBrush::~TBrush() {
  if (FHandle) DeleteObject(FHandle);
}

void TBrush::Modified() {
  // The old brush outlives Changed for the same reason as a pen: a canvas may have it selected
  // until its handler has run.
  HBRUSH Old = FHandle;
  FHandle = nullptr;
  Changed();
  if (Old) DeleteObject(Old);
}

void TBrush::Assign(TPersistent* Source) {
  if (TBrush* B = dynamic_cast<TBrush*>(Source)) {
    if (FColor == B->FColor && FStyle == B->FStyle) return;
    FColor = B->FColor;
    FStyle = B->FStyle;
    Modified();
    return;
  }
  TGraphicsObject::Assign(Source);
}

HBRUSH TBrush::Handle() {
  if (!FHandle) {
    LOGBRUSH LB;
    LB.lbColor = ColorToRGB(FColor);
    // GDI ignores the hatch for solid and hollow brushes; the default case below sets it for the
    // others.
    LB.lbHatch = 0;
    switch (FStyle) {
      case bsSolid: LB.lbStyle = BS_SOLID; break;
      case bsClear: LB.lbStyle = BS_HOLLOW; break;
      default: {
        static const int Hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL,
                                      HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
        // The distance from bsHorizontal picks the hatch, so Hatches must follow the order of
        // TBrushStyle from there on. Anything outside 0 to 5 is drawn as a cross.
        const int I = FStyle - bsHorizontal;
        LB.lbStyle = BS_HATCHED;
        LB.lbHatch = (I >= 0 && I < 6) ? Hatches[I] : HS_CROSS;
      }
    }
    FHandle = CreateBrushIndirect(&LB);
  }
  return FHandle;
}

void TBrush::SetColor(TColor Value) {
  // Setting a colour on a clear brush makes it solid, even if the colour is the one it already
  // has; that is why an equal colour returns early only for other styles.
  if (Value == FColor && FStyle != bsClear) return;
  FColor = Value;
  if (FStyle == bsClear) FStyle = bsSolid;
  Modified();
}

void TBrush::SetStyle(TBrushStyle Value) {
  if (Value == FStyle) return;
  FStyle = Value;
  Modified();
}

// ---------------------------------------------------------------------------------------------
// Canvas

KIV_BEGIN_CLASS(TCanvas, TPersistent)
KIV_END_CLASS

TCanvas::TCanvas() : FFont(new TFont()), FPen(new TPen()), FBrush(new TBrush()) {
  // All three tools report to one handler, which puts a changed tool into the DC while its old
  // handle still exists.
  FFont->OnChange = MakeMethod<&TCanvas::ObjectChanged>(this);
  FPen->OnChange = MakeMethod<&TCanvas::ObjectChanged>(this);
  FBrush->OnChange = MakeMethod<&TCanvas::ObjectChanged>(this);
}

TCanvas::~TCanvas() {
  // The DC must get its own objects back before the tools are freed, because GDI will not delete
  // an object that is still selected. The DC itself is not released here.
  DeselectObjects();
  FHandle = nullptr;
  TObject::Free(FFont);
  TObject::Free(FPen);
  TObject::Free(FBrush);
}

// Drawing methods get their DC here. It is created on demand through CreateHandle, and the
// canvas's tools are selected if they are not yet; without a DC it raises EInvalidOperation.
HDC TCanvas::Handle() {
  if (!FHandle) CreateHandle();
  if (!FHandle) throw EInvalidOperation("Canvas does not allow drawing");
  // FOldPen doubles as the mark that the tools are selected. CreateHandle may have done that
  // already by way of SetHandle.
  if (!FOldPen) SelectObjects();
  return FHandle;
}

void TCanvas::SetHandle(HDC Value) {
  if (Value == FHandle) return;
  // Runs while FHandle is still the old DC, so that one gets its original pen, brush and font
  // back. Passing null just detaches the canvas; the old DC is left for its owner to release.
  DeselectObjects();
  FHandle = Value;
  if (FHandle) SelectObjects();
}

// A plain canvas cannot make a DC of its own: it needs SetHandle first. TBitmapCanvas overrides
// this.
void TCanvas::CreateHandle() {}

void TCanvas::SelectObjects() {
  if (!FHandle) return;
  HGDIOBJ P = SelectObject(FHandle, FPen->Handle());
  HGDIOBJ B = SelectObject(FHandle, FBrush->Handle());
  HGDIOBJ F = SelectObject(FHandle, FFont->Handle());
  // Only the first selection records the DC's original objects. On a later one SelectObject
  // returns the canvas's previous tool, which is about to be deleted and must not be put back
  // afterwards.
  if (!FOldPen) FOldPen = P;
  if (!FOldBrush) FOldBrush = B;
  if (!FOldFont) FOldFont = F;
  // Text colour, background colour and background mode belong to the DC and not to the selected
  // objects, so they are set again on each selection.
  SetTextColor(FHandle, ColorToRGB(FFont->Color()));
  SetBkColor(FHandle, ColorToRGB(FBrush->Color()));
  // With a clear brush, text and the gaps in dashed lines let what is underneath show through.
  SetBkMode(FHandle, FBrush->Style() == bsClear ? TRANSPARENT : OPAQUE);
}

void TCanvas::DeselectObjects() {
  if (FHandle) {
    if (FOldPen) SelectObject(FHandle, FOldPen);
    if (FOldBrush) SelectObject(FHandle, FOldBrush);
    if (FOldFont) SelectObject(FHandle, FOldFont);
  }
  // Null also tells Handle() to select the tools again on its next call.
  FOldPen = FOldBrush = FOldFont = nullptr;
}

// The next Handle() call selects the tools and sets the text colours anew, which helps after other
// code has changed the DC.
void TCanvas::Refresh() { DeselectObjects(); }

// Selects all three tools whichever one changed. That also sets the text colour again, which a
// font colour change needs because it leaves the font handle alone. When no tools are selected
// there is nothing to do; the next Handle() picks up the new state.
void TCanvas::ObjectChanged(TObject*) {
  // Select the new object while the old one (about to be deleted) is still valid.
  if (FHandle && FOldPen) SelectObjects();
}

void TCanvas::Changing() {
  if (OnChanging) OnChanging(this);
}

void TCanvas::Changed() {
  if (OnChange) OnChange(this);
}

TPoint TCanvas::PenPos() {
  POINT P{0, 0};
  GetCurrentPositionEx(Handle(), &P);
  return TPoint(P);
}

void TCanvas::MoveTo(int X, int Y) { MoveToEx(Handle(), X, Y, nullptr); }

void TCanvas::LineTo(int X, int Y) {
  // The DC is fetched before Changing, so a canvas that cannot draw raises its exception before
  // OnChanging has fired. The other drawing methods keep this order.
  HDC DC = Handle();
  Changing();
  ::LineTo(DC, X, Y);
  Changed();
}

void TCanvas::Rectangle(int X1, int Y1, int X2, int Y2) {
  HDC DC = Handle();
  Changing();
  ::Rectangle(DC, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::Ellipse(int X1, int Y1, int X2, int Y2) {
  HDC DC = Handle();
  Changing();
  ::Ellipse(DC, X1, Y1, X2, Y2);
  Changed();
}

void TCanvas::FillRect(const TRect& R) {
  HDC DC = Handle();
  Changing();
  RECT RR = R;
  ::FillRect(DC, &RR, FBrush->Handle());
  Changed();
}

// The border is drawn with the brush, one unit wide; the pen plays no part.
void TCanvas::FrameRect(const TRect& R) {
  HDC DC = Handle();
  Changing();
  RECT RR = R;
  ::FrameRect(DC, &RR, FBrush->Handle());
  Changed();
}

void TCanvas::TextOut(int X, int Y, const String& Text) {
  HDC DC = Handle();
  Changing();
  ::TextOutA(DC, X, Y, Text.c_str(), static_cast<int>(Text.size()));
  Changed();
}

void TCanvas::TextRect(const TRect& R, int X, int Y, const String& Text) {
  HDC DC = Handle();
  Changing();
  RECT RR = R;
  // Text is clipped to R. The rectangle is filled with the background colour first, unless the
  // brush is clear, in which case the old contents stay visible around the letters.
  const UINT Opts = ETO_CLIPPED | (FBrush->Style() != bsClear ? ETO_OPAQUE : 0);
  ExtTextOutA(DC, X, Y, Opts, &RR, Text.c_str(), static_cast<UINT>(Text.size()), nullptr);
  Changed();
}

// Handle() selects the canvas's font before measuring. If the call fails, the size stays 0 by 0.
TSize TCanvas::TextExtent(const String& Text) {
  SIZE S{0, 0};
  GetTextExtentPoint32A(Handle(), Text.c_str(), static_cast<int>(Text.size()), &S);
  return S;
}

void TCanvas::Draw(int X, int Y, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  StretchDraw(Bounds(X, Y, Graphic->Width(), Graphic->Height()), Graphic);
}

void TCanvas::StretchDraw(const TRect& R, TGraphic* Graphic) {
  if (!Graphic || Graphic->Empty()) return;
  // Called for its effect alone: it raises now if the canvas cannot draw, before OnChanging is
  // reported.
  Handle();
  Changing();
  Graphic->Draw(this, R);
  Changed();
}

void TCanvas::CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect) {
  if (!Source) return;
  HDC DC = Handle();
  // Both DCs are obtained before Changing, so a failure on either side raises before any event.
  HDC Src = Source->Handle();
  Changing();
  StretchBlt(DC, Dest.Left, Dest.Top, Dest.Width(), Dest.Height(), Src, SourceRect.Left,
             SourceRect.Top, SourceRect.Width(), SourceRect.Height(), FCopyMode);
  Changed();
}

// For a point outside the clipping region GetPixel returns CLR_INVALID, which becomes -1 here.
TColor TCanvas::Pixels(int X, int Y) {
  return static_cast<TColor>(::GetPixel(Handle(), X, Y));
}

void TCanvas::SetPixels(int X, int Y, TColor Value) {
  HDC DC = Handle();
  Changing();
  ::SetPixel(DC, X, Y, ColorToRGB(Value));
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Graphics

KIV_BEGIN_ABSTRACT_CLASS(TGraphic, TPersistent)
KIV_END_CLASS

void TGraphic::Changed() {
  if (OnChange) OnChange(this);
}

// The memory DC of a bitmap, made on demand with the bitmap (and its palette) selected.
class TBitmapCanvas : public TCanvas {
public:
  explicit TBitmapCanvas(TBitmap* ABitmap) : FBitmap(ABitmap) {}
  // The context is freed here because the base destructor puts back the pen, brush and font but
  // does not delete a DC.
  ~TBitmapCanvas() override { FreeContext(); }

  void FreeContext() {
    // HandleAllocated is asked first, since Handle() would otherwise create a DC merely to destroy
    // it.
    HDC DC = HandleAllocated() ? Handle() : nullptr;
    if (!DC) return;
    // Puts back the DC's own pen, brush and font while the DC still exists; the bitmap and palette
    // follow, and DeleteDC comes last. After that the bitmap's handles are selected nowhere and
    // may be deleted or used in another DC.
    SetHandle(nullptr);
    if (FOldBitmap) SelectObject(DC, FOldBitmap);
    if (FOldPalette) SelectPalette(DC, FOldPalette, TRUE);
    FOldBitmap = nullptr;
    FOldPalette = nullptr;
    DeleteDC(DC);
  }

protected:
  void CreateHandle() override {
    HDC DC = CreateCompatibleDC(nullptr);
    if (!DC) return;
    // GDI allows a bitmap in one DC at a time. That is why TBitmap calls FreeContext before it
    // hands out, copies or replaces its handle.
    if (FBitmap->FHandle) FOldBitmap = SelectObject(DC, FBitmap->FHandle);
    if (FBitmap->FPalette) {
      FOldPalette = SelectPalette(DC, FBitmap->FPalette, TRUE);
      RealizePalette(DC);
    }
    SetHandle(DC);
  }

  void Changed() override {
    TCanvas::Changed();
    // Passes drawing on the canvas on to the bitmap's OnChange, and so to a picture that holds the
    // bitmap.
    FBitmap->TGraphic::Changed();
  }

private:
  TBitmap* FBitmap;
  HGDIOBJ FOldBitmap = nullptr;
  HPALETTE FOldPalette = nullptr;
};

KIV_BEGIN_CLASS(TBitmap, TGraphic)
KIV_END_CLASS

TBitmap::TBitmap() = default;

TBitmap::~TBitmap() {
  // The canvas goes first: its DC may still have the bitmap and palette selected, and they could
  // not be deleted then.
  TObject::Free(FCanvas);
  FCanvas = nullptr;
  if (FHandle) DeleteObject(FHandle);
  if (FPalette) DeleteObject(FPalette);
}

// Drops the DC but keeps the canvas object, so a pointer from Canvas() and its pen, brush and font
// stay valid. The next drawing call makes a new DC.
void TBitmap::FreeContext() {
  if (FCanvas) static_cast<TBitmapCanvas*>(FCanvas)->FreeContext();
}

// Takes ownership of both handles and deletes the former ones. A handle equal to the current one
// is kept, which lets callers pass FPalette to leave the palette alone. With a null Bitmap the
// size becomes 0 by 0, whatever W and H say.
void TBitmap::Replace(HBITMAP Bitmap, HPALETTE Palette, int W, int H) {
  FreeContext();
  if (FHandle && FHandle != Bitmap) DeleteObject(FHandle);
  if (FPalette && FPalette != Palette) DeleteObject(FPalette);
  FHandle = Bitmap;
  FPalette = Palette;
  FWidth = Bitmap ? W : 0;
  FHeight = Bitmap ? H : 0;
  Changed();
}

HBITMAP TBitmap::Handle() {
  // The bitmap is deselected from its own DC so that the caller can select it into another. The
  // TBitmap still owns it.
  FreeContext();
  return FHandle;
}

TCanvas* TBitmap::Canvas() {
  if (!FCanvas) FCanvas = new TBitmapCanvas(this);
  return FCanvas;
}

// The bitmap becomes the owner of Value and reads the size from it; the palette is kept. Null, or
// a handle that is not a bitmap, empties the image.
void TBitmap::SetHandle(HBITMAP Value) {
  if (Value == FHandle) return;
  BITMAP BM;
  if (Value && GetObjectA(Value, sizeof BM, &BM) != 0)
    Replace(Value, FPalette, BM.bmWidth, BM.bmHeight);
  else
    Replace(nullptr, FPalette, 0, 0);
}

// Ownership passes to the caller, who must delete the handle. The palette stays here, and no
// change event is raised.
HBITMAP TBitmap::ReleaseHandle() {
  FreeContext();
  HBITMAP H = FHandle;
  FHandle = nullptr;
  FWidth = FHeight = 0;
  return H;
}

void TBitmap::SetPalette(HPALETTE Value) {
  if (Value == FPalette) return;
  // The old palette may be selected in the canvas's DC and has to leave it before it can be
  // deleted.
  FreeContext();
  if (FPalette) DeleteObject(FPalette);
  FPalette = Value;
  Changed();
}

void TBitmap::SetSize(int AWidth, int AHeight) {
  if (AWidth == FWidth && AHeight == FHeight) return;
  // A zero or negative side empties the image but keeps its palette.
  if (AWidth <= 0 || AHeight <= 0) {
    Replace(nullptr, FPalette, 0, 0);
    return;
  }
  HDC Screen = GetDC(nullptr);
  // Made compatible with the screen DC: a fresh memory DC holds a monochrome bitmap and would
  // yield another one.
  HBITMAP New = CreateCompatibleBitmap(Screen, AWidth, AHeight);
  // The old image has not been touched yet, so it survives this exception.
  if (!New) {
    ReleaseDC(nullptr, Screen);
    throw EOutOfResources("Out of system resources");
  }
  HDC Dst = CreateCompatibleDC(Screen);
  HGDIOBJ OldDst = SelectObject(Dst, New);
  // A new bitmap's contents are undefined, so it is painted white before the old image is copied
  // to the top left corner.
  PatBlt(Dst, 0, 0, AWidth, AHeight, WHITENESS);
  if (FHandle) {
    // Without this, selecting FHandle into Src would fail while the canvas's DC still holds it.
    FreeContext();
    HDC Src = CreateCompatibleDC(Screen);
    HGDIOBJ OldSrc = SelectObject(Src, FHandle);
    BitBlt(Dst, 0, 0, AWidth, AHeight, Src, 0, 0, SRCCOPY);
    SelectObject(Src, OldSrc);
    DeleteDC(Src);
  }
  // New must be out of this DC before Replace, because the canvas will later select it into its
  // own.
  SelectObject(Dst, OldDst);
  DeleteDC(Dst);
  ReleaseDC(nullptr, Screen);
  Replace(New, FPalette, AWidth, AHeight);
}

namespace {

HPALETTE CopyPalette(HPALETTE P) {
  if (!P) return nullptr;
  WORD N = 0;
  // For a palette, GetObject returns just the number of entries, as a WORD.
  if (GetObjectA(P, sizeof N, &N) == 0 || N == 0) return nullptr;
  // LOGPALETTE already contains one entry, so the buffer has room for one more than needed.
  std::vector<BYTE> Buf(sizeof(LOGPALETTE) + N * sizeof(PALETTEENTRY));
  LOGPALETTE* LP = reinterpret_cast<LOGPALETTE*>(Buf.data());
  LP->palVersion = 0x300;
  LP->palNumEntries = N;
  GetPaletteEntries(P, 0, N, LP->palPalEntry);
  return CreatePalette(LP);
}

}  // namespace

void TBitmap::Assign(TPersistent* Source) {
  if (!Source) {
    Replace(nullptr, nullptr, 0, 0);
    return;
  }
  if (TBitmap* B = dynamic_cast<TBitmap*>(Source)) {
    if (B == this) return;
    HBITMAP Copy = nullptr;
    if (B->FHandle) {
      // Takes the bitmap out of the source's DC before it is copied; the source canvas makes a new
      // DC when next used.
      B->FreeContext();
      Copy = static_cast<HBITMAP>(CopyImage(B->FHandle, IMAGE_BITMAP, 0, 0, 0));
    }
    // If the copy failed, Copy is null and this bitmap ends up empty rather than keeping its old
    // image.
    Replace(Copy, CopyPalette(B->FPalette), Copy ? B->FWidth : 0, Copy ? B->FHeight : 0);
    return;
  }
  TGraphic::Assign(Source);
}

void TBitmap::Draw(TCanvas* ACanvas, const TRect& R) {
  if (!FHandle) return;
  // The bitmap's own canvas serves as the source DC, and the bitmap stays selected there until the
  // next FreeContext.
  HDC Src = Canvas()->Handle();
  StretchBlt(ACanvas->Handle(), R.Left, R.Top, R.Width(), R.Height(), Src, 0, 0, FWidth,
             FHeight, ACanvas->CopyMode());
}

// ---------------------------------------------------------------------------------------------
// Device-independent bitmaps from resources.

namespace {

// Expands BI_RLE4 data into rows of 4-bit pixels (bottom-up, DWORD-aligned, zero where the
// data skips). Truncated or malformed data ends the decoding; pixels outside the image are
// dropped, so no input can write past the buffer.
void DecodeRle4(const BYTE* Src, size_t Len, int W, int H, std::vector<BYTE>& Out) {
  // Bytes per row, rounded up to a multiple of 4. With W = 9 there are 36 bits: (36 + 31) / 32 = 2
  // DWORDs, so 8 bytes.
  const int Stride = ((W * 4 + 31) / 32) * 4;
  Out.assign(static_cast<size_t>(Stride) * H, 0);
  int x = 0, y = 0;
  auto Put = [&](BYTE v) {
    if (x >= 0 && x < W && y >= 0 && y < H) {
      BYTE& b = Out[static_cast<size_t>(y) * Stride + x / 2];
      // Even columns use the high nibble and odd ones the low: x = 3 goes to the low half of byte
      // 1, and the other half is preserved.
      b = (x & 1) ? static_cast<BYTE>((b & 0xF0) | v) : static_cast<BYTE>((b & 0x0F) | (v << 4));
    }
    // x moves on even for a dropped pixel, so whatever follows in the data keeps its place.
    ++x;
  };
  size_t i = 0;
  while (i + 1 < Len && y < H) {
    const BYTE n = Src[i], c = Src[i + 1];
    i += 2;
    if (n != 0) {  // encoded run: n pixels alternating the two nibbles of c
      // A count of 5 with c = 0x12 gives the pixels 1, 2, 1, 2, 1.
      for (int k = 0; k < n; ++k) Put((k & 1) ? (c & 0x0F) : (c >> 4));
    } else if (c == 0) {  // end of line
      x = 0;
      ++y;
    } else if (c == 1) {  // end of bitmap
      break;
    } else if (c == 2) {  // delta
      // A delta has two more bytes, the steps right and up (rows run from the bottom). The pixels
      // passed over keep the value 0.
      if (i + 1 >= Len) break;
      x += Src[i];
      y += Src[i + 1];
      i += 2;
    } else {  // absolute run of c pixels, padded to a 16-bit boundary
      const size_t Bytes = (c + 1u) / 2u;
      // Only the pixel bytes are required, not the padding, so a last run whose pad byte is
      // missing is still decoded; i then passes Len and the loop ends.
      if (i + Bytes > Len) break;
      for (int k = 0; k < c; ++k) {
        const BYTE b = Src[i + k / 2];
        Put((k & 1) ? (b & 0x0F) : (b >> 4));
      }
      // Five pixels take 3 bytes, and i moves on by 4.
      i += (Bytes + 1) & ~size_t(1);
    }
  }
}

// The same for BI_RLE8.
void DecodeRle8(const BYTE* Src, size_t Len, int W, int H, std::vector<BYTE>& Out) {
  // One byte per pixel, rounded up to a DWORD: W = 5 gives (40 + 31) / 32 = 2 DWORDs, so 8 bytes.
  const int Stride = ((W * 8 + 31) / 32) * 4;
  Out.assign(static_cast<size_t>(Stride) * H, 0);
  int x = 0, y = 0;
  auto Put = [&](BYTE v) {
    if (x >= 0 && x < W && y >= 0 && y < H) Out[static_cast<size_t>(y) * Stride + x] = v;
    ++x;
  };
  size_t i = 0;
  while (i + 1 < Len && y < H) {
    const BYTE n = Src[i], c = Src[i + 1];
    i += 2;
    if (n != 0) {
      for (int k = 0; k < n; ++k) Put(c);
    } else if (c == 0) {
      x = 0;
      ++y;
    } else if (c == 1) {
      break;
    } else if (c == 2) {
      if (i + 1 >= Len) break;
      x += Src[i];
      y += Src[i + 1];
      i += 2;
    } else {
      if (i + c > Len) break;
      for (int k = 0; k < c; ++k) Put(Src[i + k]);
      // An odd run is followed by a pad byte: 3 pixels advance i by 4.
      i += (c + 1u) & ~1u;
    }
  }
}

}  // namespace

void TBitmap::LoadFromResourceName(HINSTANCE Instance, const String& ResName) {
  LoadFromResource(Instance, ResName.c_str());
}

void TBitmap::LoadFromResourceID(HINSTANCE Instance, int ResID) {
  LoadFromResource(Instance, MAKEINTRESOURCEA(ResID));
}

void TBitmap::LoadFromResource(HINSTANCE Instance, LPCSTR ResName) {
  HRSRC Res = FindResourceA(Instance, ResName, reinterpret_cast<LPCSTR>(RT_BITMAP));
  HGLOBAL Glob = Res ? LoadResource(Instance, Res) : nullptr;
  const BYTE* Data = Glob ? static_cast<const BYTE*>(LockResource(Glob)) : nullptr;
  // A bitmap resource has no file header, so offset 0 lets the pixels be found from the DIB
  // header. If the resource was not found, Data is null and the bitmap is emptied.
  LoadFromDIB(Data, Data ? SizeofResource(Instance, Res) : 0, 0);
}

// Reads the DIB itself (LoadImage does not handle every compression everywhere): the header,
// the colour table and the pixels (at PixelOffset, or right after the colours when it is 0),
// expanding RLE data; then makes a screen-compatible bitmap with those pixels and a palette
// from the colour table. The bitmap is made first: a size it cannot have is refused before
// anything is decoded, and memory that cannot be had refuses the data as well.
bool TBitmap::LoadFromDIB(const BYTE* Data, size_t Size, size_t PixelOffset) {
  HBITMAP Result = nullptr;
  HPALETTE Pal = nullptr;
  int W = 0, H = 0;
  try {
    if (Data && Size >= sizeof(BITMAPINFOHEADER)) {
      BITMAPINFOHEADER BIH;
      // Copied out because Data need not be aligned for the structure.
      std::memcpy(&BIH, Data, sizeof BIH);
      const int Bits = BIH.biBitCount;
      const bool BitsOk = Bits == 1 || Bits == 4 || Bits == 8 || Bits == 16 || Bits == 24 ||
                          Bits == 32;
      W = BIH.biWidth;
      // A negative height marks rows stored from the top down. H is the plain count, while BIH
      // keeps the sign for SetDIBits.
      H = BIH.biHeight < 0 ? -BIH.biHeight : BIH.biHeight;
      size_t Colors = 0;
      // A biClrUsed of 0 means the full table, so 16 colours at 4 bits.
      if (Bits <= 8) Colors = BIH.biClrUsed ? BIH.biClrUsed : (1u << Bits);
      // An image of more than 8 bits may still carry a colour table of biClrUsed entries (a
      // hint for palette devices): it is not used, but the pixels come after it. A table that
      // cannot fit in the data makes the header longer than the data.
      const size_t MaxTable = BIH.biSize <= Size ? (Size - BIH.biSize) / sizeof(RGBQUAD) : 0;
      // With Size 100 and a 40-byte header, MaxTable is 60 / 4 = 15. A biClrUsed of 1000 becomes
      // 16, which makes Header 104, more than Size, and the data is refused below. Capping the
      // count also keeps the multiplication from overflowing.
      const size_t Table =
          Bits <= 8 ? Colors : (BIH.biClrUsed <= MaxTable ? BIH.biClrUsed : MaxTable + 1);
      // The three masks sit at the end of a 40-byte header: after it, or inside the later
      // headers (52 bytes and more, the 108-byte and 124-byte ones among them).
      const bool Fields = BIH.biCompression == BI_BITFIELDS;
      const size_t Masks = Fields ? 3 : 0;
      // 3 for a 40-byte header, where the masks come before the colours; 0 from 52 bytes on, where
      // biSize already includes them.
      const size_t MasksAfter = Fields && BIH.biSize < sizeof(BITMAPINFOHEADER) + 12 ? 3 : 0;
      const size_t Header = BIH.biSize + (Table + MasksAfter) * sizeof(RGBQUAD);
      const size_t Offset = PixelOffset ? PixelOffset : Header;
      const bool Rle = BIH.biCompression == BI_RLE4 || BIH.biCompression == BI_RLE8;
      const bool CompOk = BIH.biCompression == BI_RGB ||
                          (Fields && (Bits == 16 || Bits == 32)) ||
                          (BIH.biCompression == BI_RLE4 && Bits == 4) ||
                          (BIH.biCompression == BI_RLE8 && Bits == 8);
      // Everything the later code relies on is settled here: Offset lies within the data and
      // behind the tables, the table has at most 256 colours, each side is at most 32768, and the
      // compression suits the depth. RLE data stored from the top down is refused.
      if (BIH.biSize >= sizeof(BITMAPINFOHEADER) && BIH.biSize <= Size && BIH.biPlanes == 1 &&
          BitsOk && CompOk && W > 0 && H > 0 && W <= 0x8000 && H <= 0x8000 && Colors <= 256 &&
          Header <= Offset && Offset <= Size && !(Rle && BIH.biHeight < 0)) {
        const size_t Stride = ((static_cast<size_t>(W) * Bits + 31) / 32) * 4;
        // Plain pixels must all be present, as SetDIBits reads Stride * H bytes; the product is
        // taken in 64 bits so it cannot wrap. RLE data may be short, since the decoders fill the
        // gaps with 0.
        const bool Complete =
            Rle || Size - Offset >= static_cast<unsigned long long>(Stride) * H;
        HDC Screen = GetDC(nullptr);
        if (Complete) Result = CreateCompatibleBitmap(Screen, W, H);
        if (Result) {
          try {
            std::vector<BYTE> Pixels;
            const BYTE* PixelData = Data + Offset;
            if (BIH.biCompression == BI_RLE4) {
              DecodeRle4(PixelData, Size - Offset, W, H, Pixels);
              PixelData = Pixels.data();
            } else if (BIH.biCompression == BI_RLE8) {
              DecodeRle8(PixelData, Size - Offset, W, H, Pixels);
              PixelData = Pixels.data();
            }
            // SetDIBits gets a rebuilt header of the basic 40 bytes, followed by the masks and
            // then the colours, whatever header the data came with.
            std::vector<BYTE> InfoBuf(sizeof(BITMAPINFOHEADER) +
                                      (Colors + Masks) * sizeof(RGBQUAD));
            BITMAPINFO* Info = reinterpret_cast<BITMAPINFO*>(InfoBuf.data());
            Info->bmiHeader = BIH;
            Info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            // The pixels have been expanded by now, so the header must describe them as
            // uncompressed.
            if (Rle) Info->bmiHeader.biCompression = BI_RGB;
            Info->bmiHeader.biSizeImage = 0;
            Info->bmiHeader.biClrUsed = static_cast<DWORD>(Colors);
            // The same source position suits both layouts: the masks start at byte 40, whether
            // they follow a short header or lie inside a longer one.
            std::memcpy(InfoBuf.data() + sizeof(BITMAPINFOHEADER), Data + sizeof(BITMAPINFOHEADER),
                        Masks * sizeof(RGBQUAD));
            std::memcpy(InfoBuf.data() + sizeof(BITMAPINFOHEADER) + Masks * sizeof(RGBQUAD),
                        Data + BIH.biSize + MasksAfter * sizeof(RGBQUAD),
                        Colors * sizeof(RGBQUAD));
            if (SetDIBits(Screen, Result, 0, H, PixelData, Info, DIB_RGB_COLORS) == 0) {
              DeleteObject(Result);
              Result = nullptr;
            }
          } catch (...) {
            DeleteObject(Result);
            // Cleared because the exception travels on to the outer handler, which deletes a
            // Result that is not null.
            Result = nullptr;
            ReleaseDC(nullptr, Screen);
            throw;
          }
        }
        ReleaseDC(nullptr, Screen);
        // Colors is 0 above 8 bits, so those images get no palette.
        if (Result && Colors > 0) {
          std::vector<BYTE> PalBuf(sizeof(LOGPALETTE) + Colors * sizeof(PALETTEENTRY));
          LOGPALETTE* LP = reinterpret_cast<LOGPALETTE*>(PalBuf.data());
          LP->palVersion = 0x300;
          LP->palNumEntries = static_cast<WORD>(Colors);
          const RGBQUAD* Q = reinterpret_cast<const RGBQUAD*>(Data + BIH.biSize);
          for (size_t i = 0; i < Colors; ++i) {
            RGBQUAD C;
            std::memcpy(&C, Q + i, sizeof C);
            LP->palPalEntry[i].peRed = C.rgbRed;
            LP->palPalEntry[i].peGreen = C.rgbGreen;
            LP->palPalEntry[i].peBlue = C.rgbBlue;
            LP->palPalEntry[i].peFlags = 0;
          }
          Pal = CreatePalette(LP);
        }
      }
    }
  } catch (const std::bad_alloc&) {
    // Reached with a bitmap when memory ran out while its palette was being built; the bitmap is
    // given up too.
    if (Result) DeleteObject(Result);
    Result = nullptr;
  }
  // Runs for refused data as well, so a failed load leaves an empty bitmap without a palette
  // instead of the previous image.
  Replace(Result, Pal, W, H);
  return Result != nullptr;
}

// ---------------------------------------------------------------------------------------------
// Icons

KIV_BEGIN_CLASS(TIcon, TGraphic)
KIV_END_CLASS

TIcon::~TIcon() {
  if (FHandle) DestroyIcon(FHandle);
}

void TIcon::Assign(TPersistent* Source) {
  if (!Source) {
    SetHandle(nullptr);
    return;
  }
  if (TIcon* I = dynamic_cast<TIcon*>(Source)) {
    if (I == this) return;
    // CopyIcon gives each object a handle of its own, as both will destroy theirs.
    SetHandle(I->FHandle ? CopyIcon(I->FHandle) : nullptr);
    return;
  }
  TGraphic::Assign(Source);
}

void TIcon::SetWidth(int Value) {
  // An icon cannot be resized; setting the width it already has is accepted.
  if (Value != FWidth) throw EInvalidOperation("Cannot change the size of an icon");
}

void TIcon::SetHeight(int Value) {
  if (Value != FHeight) throw EInvalidOperation("Cannot change the size of an icon");
}

// Takes ownership of Value, destroys the former icon, then works out the size from the icon's
// bitmaps.
void TIcon::SetHandle(HICON Value) {
  if (Value == FHandle) return;
  if (FHandle) DestroyIcon(FHandle);
  FHandle = Value;
  FWidth = FHeight = 0;
  ICONINFO II;
  if (FHandle && GetIconInfo(FHandle, &II)) {
    BITMAP BM;
    if (II.hbmColor && GetObjectA(II.hbmColor, sizeof BM, &BM)) {
      FWidth = BM.bmWidth;
      FHeight = BM.bmHeight;
    } else if (II.hbmMask && GetObjectA(II.hbmMask, sizeof BM, &BM)) {
      FWidth = BM.bmWidth;
      // A 32 by 64 mask therefore means a 32 by 32 icon.
      FHeight = BM.bmHeight / 2;  // a monochrome icon stacks the AND and XOR masks
    }
    // GetIconInfo creates both bitmaps for the caller, so they must be deleted here or they leak
    // with each new icon.
    if (II.hbmColor) DeleteObject(II.hbmColor);
    if (II.hbmMask) DeleteObject(II.hbmMask);
  }
  // If no size could be read, the system's standard icon size is assumed.
  if (FHandle && (FWidth <= 0 || FHeight <= 0)) {
    FWidth = GetSystemMetrics(SM_CXICON);
    FHeight = GetSystemMetrics(SM_CYICON);
  }
  Changed();
}

// The caller must destroy the icon from now on. No change event is raised.
HICON TIcon::ReleaseHandle() {
  HICON H = FHandle;
  FHandle = nullptr;
  FWidth = FHeight = 0;
  return H;
}

bool TIcon::LoadFromResourceName(HINSTANCE Instance, const String& ResName) {
  // With sizes of 0, LR_DEFAULTSIZE selects the system's icon size. The icon is not loaded as
  // shared, so this object may destroy it later.
  HICON H = static_cast<HICON>(LoadImageA(Instance, ResName.c_str(), IMAGE_ICON, 0, 0,
                                          LR_DEFAULTSIZE));
  // A failed load passes null and so clears the icon held before.
  SetHandle(H);
  return H != nullptr;
}

void TIcon::Draw(TCanvas* ACanvas, const TRect& R) {
  if (!FHandle) return;
  DrawIconEx(ACanvas->Handle(), R.Left, R.Top, FHandle, R.Width(), R.Height(), 0, nullptr,
             DI_NORMAL);
}

// ---------------------------------------------------------------------------------------------
// Pictures

KIV_BEGIN_CLASS(TPicture, TPersistent)
KIV_END_CLASS

TPicture::~TPicture() { TObject::Free(FGraphic); }

void TPicture::Changed(TObject*) {
  if (OnChange) OnChange(this);
}

// Takes ownership of NewGraphic. The new graphic is in place before the old one is freed, and
// listeners hear of it last, when FGraphic is valid again.
void TPicture::Replace(TGraphic* NewGraphic) {
  TGraphic* Old = FGraphic;
  FGraphic = NewGraphic;
  // Later changes to the graphic, such as drawing on its bitmap's canvas, reach the picture
  // through this handler.
  if (FGraphic) FGraphic->OnChange = MakeMethod<&TPicture::GraphicChanged>(this);
  TObject::Free(Old);
  Changed(this);
}

// Stores a copy, so the caller keeps Value.
void TPicture::SetGraphic(TGraphic* Value) {
  if (Value == FGraphic) return;
  TGraphic* Copy = nullptr;
  if (Value) {
    Copy = Value->NewEmpty();
    try {
      // The copy has no listener yet, so filling it does not notify the picture. If it throws, the
      // picture still has its old graphic.
      Copy->Assign(Value);
    } catch (...) {
      TObject::Free(Copy);
      throw;
    }
  }
  Replace(Copy);
}

// Asking for a bitmap turns the picture into one: any other graphic is freed and an empty bitmap
// takes its place, so earlier pointers to that graphic are no longer valid. Icon() does the same
// for icons.
TBitmap* TPicture::Bitmap() {
  if (TBitmap* B = dynamic_cast<TBitmap*>(FGraphic)) return B;
  TBitmap* B = new TBitmap();
  Replace(B);
  return B;
}

TIcon* TPicture::Icon() {
  if (TIcon* I = dynamic_cast<TIcon*>(FGraphic)) return I;
  TIcon* I = new TIcon();
  Replace(I);
  return I;
}

void TPicture::Assign(TPersistent* Source) {
  if (!Source) {
    SetGraphic(nullptr);
  } else if (TPicture* P = dynamic_cast<TPicture*>(Source)) {
    // The other picture's graphic is copied; if it has none, this picture is emptied.
    if (P != this) SetGraphic(P->FGraphic);
  } else if (TGraphic* G = dynamic_cast<TGraphic*>(Source)) {
    SetGraphic(G);
  } else {
    TPersistent::Assign(Source);
  }
}
