// Colours, fonts, pens, brushes, canvases and the graphic objects (bitmaps, icons, pictures).
#pragma once

#include <windows.h>
// The layer declares names that windows.h maps onto ...A functions; take those macros back.
#undef RegisterClass
#undef GetObject
#undef MessageBox

#include "classes.h"

// ---------------------------------------------------------------------------------------------
// Geometry, laid out like RECT and POINT.
struct TPoint {
  LONG X = 0, Y = 0;
  TPoint() = default;
  TPoint(LONG AX, LONG AY) : X(AX), Y(AY) {}
  TPoint(const POINT& P) : X(P.x), Y(P.y) {}
  operator POINT() const { return POINT{X, Y}; }
  bool operator==(const TPoint& O) const { return X == O.X && Y == O.Y; }
  bool operator!=(const TPoint& O) const { return !(*this == O); }
};

struct TRect {
  LONG Left = 0, Top = 0, Right = 0, Bottom = 0;
  TRect() = default;
  TRect(LONG L, LONG T, LONG R, LONG B) : Left(L), Top(T), Right(R), Bottom(B) {}
  TRect(const RECT& R) : Left(R.left), Top(R.top), Right(R.right), Bottom(R.bottom) {}
  operator RECT() const { return RECT{Left, Top, Right, Bottom}; }
  LONG Width() const { return Right - Left; }
  LONG Height() const { return Bottom - Top; }
  TPoint TopLeft() const { return TPoint(Left, Top); }
  TPoint BottomRight() const { return TPoint(Right, Bottom); }
  bool Contains(const TPoint& P) const {
    return P.X >= Left && P.X < Right && P.Y >= Top && P.Y < Bottom;
  }
  bool operator==(const TRect& O) const {
    return Left == O.Left && Top == O.Top && Right == O.Right && Bottom == O.Bottom;
  }
  bool operator!=(const TRect& O) const { return !(*this == O); }
};

inline TPoint Point(LONG X, LONG Y) { return TPoint(X, Y); }
inline TRect Rect(LONG Left, LONG Top, LONG Right, LONG Bottom) {
  return TRect(Left, Top, Right, Bottom);
}
inline TRect Bounds(LONG Left, LONG Top, LONG Width, LONG Height) {
  return TRect(Left, Top, Left + Width, Top + Height);
}

// ---------------------------------------------------------------------------------------------
using TSize = SIZE;

// ---------------------------------------------------------------------------------------------
// Colours: red in the low byte. System colours are negative (0x80000000 | COLOR_x);
// palette-relative (0x02xxxxxx) and palette-index (0x01xxxxxx) values pass through to GDI.
using TColor = int;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clLtGray = 0xC0C0C0;
constexpr TColor clDkGray = 0x808080;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

constexpr TColor KivSysColor(int Index) { return static_cast<TColor>(0x80000000u | unsigned(Index)); }
constexpr TColor clScrollBar = KivSysColor(COLOR_SCROLLBAR);
constexpr TColor clBackground = KivSysColor(COLOR_BACKGROUND);
constexpr TColor clActiveCaption = KivSysColor(COLOR_ACTIVECAPTION);
constexpr TColor clInactiveCaption = KivSysColor(COLOR_INACTIVECAPTION);
constexpr TColor clMenu = KivSysColor(COLOR_MENU);
constexpr TColor clWindow = KivSysColor(COLOR_WINDOW);
constexpr TColor clWindowFrame = KivSysColor(COLOR_WINDOWFRAME);
constexpr TColor clMenuText = KivSysColor(COLOR_MENUTEXT);
constexpr TColor clWindowText = KivSysColor(COLOR_WINDOWTEXT);
constexpr TColor clCaptionText = KivSysColor(COLOR_CAPTIONTEXT);
constexpr TColor clActiveBorder = KivSysColor(COLOR_ACTIVEBORDER);
constexpr TColor clInactiveBorder = KivSysColor(COLOR_INACTIVEBORDER);
constexpr TColor clAppWorkSpace = KivSysColor(COLOR_APPWORKSPACE);
constexpr TColor clHighlight = KivSysColor(COLOR_HIGHLIGHT);
constexpr TColor clHighlightText = KivSysColor(COLOR_HIGHLIGHTTEXT);
constexpr TColor clBtnFace = KivSysColor(COLOR_BTNFACE);
constexpr TColor clBtnShadow = KivSysColor(COLOR_BTNSHADOW);
constexpr TColor clGrayText = KivSysColor(COLOR_GRAYTEXT);
constexpr TColor clBtnText = KivSysColor(COLOR_BTNTEXT);
constexpr TColor clInactiveCaptionText = KivSysColor(COLOR_INACTIVECAPTIONTEXT);
constexpr TColor clBtnHighlight = KivSysColor(COLOR_BTNHIGHLIGHT);
constexpr TColor cl3DDkShadow = KivSysColor(COLOR_3DDKSHADOW);
constexpr TColor cl3DLight = KivSysColor(COLOR_3DLIGHT);
constexpr TColor clInfoText = KivSysColor(COLOR_INFOTEXT);
constexpr TColor clInfoBk = KivSysColor(COLOR_INFOBK);

// A system colour becomes GetSysColor of its index; every other value is returned unchanged.
COLORREF ColorToRGB(TColor Color);
// The colour identifiers ("clBtnFace"), as resources and property look-ups use them.
bool ColorToIdent(int Color, String& Ident);
bool IdentToColor(const String& Ident, int& Color);
String ColorToString(TColor Color);    // the identifier, else "$00BBGGRR"
TColor StringToColor(const String& S);  // an identifier or a number; EConvertError otherwise
// Type information of TColor properties (KIV_PROP_T(Color, Color, SetColor, ColorTypeInfo())).
const TTypeInfo* ColorTypeInfo();

// Character sets by identifier ("DEFAULT_CHARSET").
using TFontCharset = BYTE;
const TTypeInfo* CharsetTypeInfo();

// The screen's pixels per inch (GetDeviceCaps LOGPIXELSY), read once.
int ScreenPixelsPerInch();

// ---------------------------------------------------------------------------------------------
KIV_ENUM(TFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TFontStyles = Set<TFontStyle>;
// Stored unchecked: an ordinal outside the three (a stored 7) is kept and made as fpDefault.
enum TFontPitch : int { fpDefault, fpVariable, fpFixed };
KIV_ENUM_TYPE(TFontPitch, "fpDefault, fpVariable, fpFixed")
KIV_ENUM(TPenStyle, psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame)
KIV_ENUM(TBrushStyle, bsSolid, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal,
         bsCross, bsDiagCross)

// Base of fonts, pens and brushes. Every setter that really changes a value calls Changed(),
// which fires OnChange; the GDI handle is made again on the next Handle().
class TGraphicsObject : public TPersistent {
  KIV_CLASS(TGraphicsObject)
public:
  TNotifyEvent OnChange;

protected:
  virtual void Changed();
};

class TFont : public TGraphicsObject {
  KIV_CLASS(TFont)
public:
  // Defaults: "MS Sans Serif", 8 points, clWindowText, DEFAULT_CHARSET, fpDefault, no style.
  TFont();
  ~TFont() override;

  // Copies every attribute; reports one change, and only when an attribute differed.
  void Assign(TPersistent* Source) override;

  HFONT Handle();
  // Takes the attributes of the font (the object keeps its own handle).
  void SetHandle(HFONT Value);

  const String& Name() const { return FName; }
  void SetName(const String& Value);
  int Height() const { return FHeight; }  // pixels; negative means character height
  void SetHeight(int Value);
  int Size() const;                       // points
  void SetSize(int Value);
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  TFontCharset Charset() const { return FCharset; }
  void SetCharset(TFontCharset Value);
  TFontPitch Pitch() const { return FPitch; }
  void SetPitch(TFontPitch Value);
  TFontStyles Style() const { return FStyle; }
  void SetStyle(TFontStyles Value);
  int PixelsPerInch() const { return FPixelsPerInch; }
  void SetPixelsPerInch(int Value);  // no report: only the Size conversion uses it

private:
  void Modified();  // drops the handle and reports the change
  String FName;
  int FHeight;
  TColor FColor;
  TFontCharset FCharset;
  TFontPitch FPitch;
  TFontStyles FStyle;
  int FPixelsPerInch;
  HFONT FHandle = nullptr;
};

class TPen : public TGraphicsObject {
  KIV_CLASS(TPen)
public:
  TPen();  // clBlack, width 1, psSolid
  ~TPen() override;
  void Assign(TPersistent* Source) override;

  HPEN Handle();
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);
  int Width() const { return FWidth; }
  void SetWidth(int Value);  // below 1 counts as 1
  TPenStyle Style() const { return FStyle; }
  void SetStyle(TPenStyle Value);

private:
  void Modified();
  TColor FColor = clBlack;
  int FWidth = 1;
  TPenStyle FStyle = psSolid;
  HPEN FHandle = nullptr;
};

class TBrush : public TGraphicsObject {
  KIV_CLASS(TBrush)
public:
  TBrush();  // clWhite, bsSolid
  ~TBrush() override;
  void Assign(TPersistent* Source) override;

  HBRUSH Handle();
  TColor Color() const { return FColor; }
  void SetColor(TColor Value);  // a solid colour; a clear brush becomes solid
  TBrushStyle Style() const { return FStyle; }
  void SetStyle(TBrushStyle Value);

private:
  void Modified();
  TColor FColor = clWhite;
  TBrushStyle FStyle = bsSolid;
  HBRUSH FHandle = nullptr;
};

// ---------------------------------------------------------------------------------------------
class TGraphic;

// A device context with a pen, a brush and a font selected into it. Handle() makes the DC on
// demand through the virtual CreateHandle (a bitmap's memory DC, a control's window DC); a
// canvas without one raises EInvalidOperation "Canvas does not allow drawing". The objects
// selected by the canvas are put back before the DC is let go (SetHandle(nullptr)).
class TCanvas : public TPersistent {
  KIV_CLASS(TCanvas)
public:
  TCanvas();
  ~TCanvas() override;

  HDC Handle();
  void SetHandle(HDC Value);  // selects the canvas objects into Value; null lets the DC go
  bool HandleAllocated() const { return FHandle != nullptr; }

  TFont* Font() const { return FFont; }
  void SetFont(TFont* Value) { FFont->Assign(Value); }
  TPen* Pen() const { return FPen; }
  void SetPen(TPen* Value) { FPen->Assign(Value); }
  TBrush* Brush() const { return FBrush; }
  void SetBrush(TBrush* Value) { FBrush->Assign(Value); }
  int CopyMode() const { return FCopyMode; }
  void SetCopyMode(int Value) { FCopyMode = Value; }
  TPoint PenPos();
  void SetPenPos(const TPoint& Value) { MoveTo(Value.X, Value.Y); }

  void MoveTo(int X, int Y);
  void LineTo(int X, int Y);
  void Rectangle(int X1, int Y1, int X2, int Y2);
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  void Ellipse(int X1, int Y1, int X2, int Y2);
  void FillRect(const TRect& R);   // with the brush
  void FrameRect(const TRect& R);  // with the brush
  void TextOut(int X, int Y, const String& Text);
  void TextRect(const TRect& R, int X, int Y, const String& Text);  // clipped to R
  TSize TextExtent(const String& Text);
  int TextWidth(const String& Text) { return TextExtent(Text).cx; }
  int TextHeight(const String& Text) { return TextExtent(Text).cy; }
  void Draw(int X, int Y, TGraphic* Graphic);
  void StretchDraw(const TRect& R, TGraphic* Graphic);
  void CopyRect(const TRect& Dest, TCanvas* Source, const TRect& SourceRect);  // CopyMode
  TColor Pixels(int X, int Y);
  void SetPixels(int X, int Y, TColor Value);
  // Puts back the DC's original objects; the canvas selects its own again at the next use.
  void Refresh();

  TNotifyEvent OnChange;
  TNotifyEvent OnChanging;

protected:
  // Called by Handle() while there is no DC; sets one through SetHandle, or leaves none.
  virtual void CreateHandle();
  virtual void Changing();
  virtual void Changed();

private:
  void ObjectChanged(TObject* Sender);
  void SelectObjects();
  void DeselectObjects();

  HDC FHandle = nullptr;
  TFont* FFont;
  TPen* FPen;
  TBrush* FBrush;
  int FCopyMode = SRCCOPY;
  HGDIOBJ FOldPen = nullptr, FOldBrush = nullptr, FOldFont = nullptr;
};

// ---------------------------------------------------------------------------------------------
// Graphics that a picture can hold and a canvas can draw.
class TGraphic : public TPersistent {
  KIV_CLASS(TGraphic)
public:
  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual void SetWidth(int Value) = 0;
  virtual void SetHeight(int Value) = 0;
  virtual HPALETTE Palette() const { return nullptr; }
  virtual void SetPalette(HPALETTE) {}
  // A new, empty graphic of the same class.
  virtual TGraphic* NewEmpty() const = 0;

  TNotifyEvent OnChange;

protected:
  friend class TCanvas;
  friend class TPicture;
  virtual void Draw(TCanvas* ACanvas, const TRect& R) = 0;
  virtual void Changed();
};

// A bitmap compatible with the screen. Canvas is a memory DC with the bitmap selected;
// setting Width/Height makes a new bitmap of that size (keeping the old picture's pixels).
class TBitmap : public TGraphic {
  KIV_CLASS(TBitmap)
public:
  TBitmap();
  ~TBitmap() override;

  // From a TBitmap (a copy of its pixels and palette), or null (empty).
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return FHandle == nullptr; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  void SetWidth(int Value) override { SetSize(Value, FHeight); }
  void SetHeight(int Value) override { SetSize(FWidth, Value); }
  void SetSize(int AWidth, int AHeight);  // a size of 0 (or less) empties the bitmap
  HPALETTE Palette() const override { return FPalette; }
  void SetPalette(HPALETTE Value) override;  // takes ownership
  TGraphic* NewEmpty() const override { return new TBitmap(); }

  // Lets go of the canvas's memory DC first, so that the bitmap can be selected elsewhere
  // (the canvas makes its DC again at its next use).
  HBITMAP Handle();
  void SetHandle(HBITMAP Value);  // takes ownership
  HBITMAP ReleaseHandle();        // the caller owns the bitmap; this one becomes empty
  TCanvas* Canvas();

  // Loads a BITMAP resource: a DIB of 1, 4, 8, 16, 24 or 32 bits, BI_RGB, BI_RLE4 or BI_RLE8.
  // A missing or malformed resource leaves the bitmap empty (and reports one change).
  void LoadFromResourceName(HINSTANCE Instance, const String& ResName);
  void LoadFromResourceID(HINSTANCE Instance, int ResID);
  // Loads the bytes of a .bmp file: its file header, then a DIB as a BITMAP resource holds.
  // False (and the bitmap empty) when they are not such a file.
  bool LoadFromBitmapFile(const void* Data, size_t Size);

protected:
  void Draw(TCanvas* ACanvas, const TRect& R) override;

private:
  friend class TBitmapCanvas;
  void LoadFromResource(HINSTANCE Instance, LPCSTR ResName);
  bool LoadFromDIB(const BYTE* Data, size_t Size, size_t PixelOffset);
  void FreeContext();
  void Replace(HBITMAP Bitmap, HPALETTE Palette, int W, int H);

  HBITMAP FHandle = nullptr;
  HPALETTE FPalette = nullptr;
  int FWidth = 0, FHeight = 0;
  TCanvas* FCanvas = nullptr;
};

class TIcon : public TGraphic {
  KIV_CLASS(TIcon)
public:
  TIcon() = default;
  ~TIcon() override;

  // From a TIcon (a copy of its icon), or null (empty).
  void Assign(TPersistent* Source) override;

  bool Empty() const override { return FHandle == nullptr; }
  int Width() const override { return FWidth; }
  int Height() const override { return FHeight; }
  // An icon keeps its size: EInvalidOperation "Cannot change the size of an icon".
  void SetWidth(int Value) override;
  void SetHeight(int Value) override;
  TGraphic* NewEmpty() const override { return new TIcon(); }

  HICON Handle() const { return FHandle; }
  void SetHandle(HICON Value);  // takes ownership; the size is read from the icon
  HICON ReleaseHandle();
  // The standard-size icon of an ICON resource; false (and empty) when it is missing.
  bool LoadFromResourceName(HINSTANCE Instance, const String& ResName);

protected:
  void Draw(TCanvas* ACanvas, const TRect& R) override;

private:
  HICON FHandle = nullptr;
  int FWidth = 0, FHeight = 0;
};

// Holds one graphic of its own (a copy of what it is given) and reports every change.
class TPicture : public TPersistent {
  KIV_CLASS(TPicture)
public:
  TPicture() = default;
  ~TPicture() override;

  // From a TPicture or a TGraphic (copied), or null (empty).
  void Assign(TPersistent* Source) override;

  TGraphic* Graphic() const { return FGraphic; }
  void SetGraphic(TGraphic* Value);  // a copy of Value; null empties the picture
  // The picture as a bitmap: a picture of another kind (or none) becomes an empty bitmap.
  TBitmap* Bitmap();
  void SetBitmap(TBitmap* Value) { SetGraphic(Value); }
  TIcon* Icon();  // the same for icons
  void SetIcon(TIcon* Value) { SetGraphic(Value); }
  int Width() const { return FGraphic ? FGraphic->Width() : 0; }
  int Height() const { return FGraphic ? FGraphic->Height() : 0; }
  // Reads a form resource's Picture.Data: the graphic's class name as a short string, then its
  // data (for a TBitmap the .bmp file, usually after its size in 4 bytes). Data that is not
  // such a picture raises EReadError and leaves the picture as it was.
  void ReadData(const String& Data);

  TNotifyEvent OnChange;

protected:
  virtual void Changed(TObject* Sender);

private:
  void Replace(TGraphic* NewGraphic);
  void GraphicChanged(TObject* Sender) { Changed(Sender); }
  TGraphic* FGraphic = nullptr;
};
