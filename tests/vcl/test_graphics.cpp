// Colours, fonts, canvases, bitmaps (resource loads, RLE4 included) and pictures.
#include <gtest/gtest.h>

#include "graphics.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The image of ctl_fixtures/make_bitmaps.py, top row first; '.' is skipped by an RLE delta.
const char* const kRows[] = {
    "0123456789ABC", "FFFFFFFFFFFFF", "1212121212121",
    "0..........9E", "ABCDE00000005", "7777777F77777",
};
// Indexed by the hex digit used in kRows, so the order of the entries matters: '1' is clMaroon,
// '7' is clSilver, '9' is clRed and 'F' is clWhite.
const TColor kVga[16] = {clBlack, clMaroon, clGreen, clOlive,  clNavy, clPurple,
                         clTeal,  clSilver, clGray,  clRed,    clLime, clYellow,
                         clBlue,  clFuchsia, clAqua, clWhite};

// Gives the colour a decoded pixel must have. There is no range check, so x must stay within 0 to
// 12 and y within 0 to 5. For example 'C' becomes 'C' - 'A' + 10 = 12, which is clBlue, while a
// skipped '.' must come out black.
TColor Expected(int x, int y) {
  const char c = kRows[y][x];
  return c == '.' ? clBlack : kVga[c <= '9' ? c - '0' : c - 'A' + 10];
}

// Lets std::unique_ptr release objects through TObject::Free in place of a plain delete.
template <class T> struct FreeDeleter {
  void operator()(T* p) const { TObject::Free(p); }
};
template <class T> using Owned = std::unique_ptr<T, FreeDeleter<T>>;

// Stands in for an OnChange handler: it counts the reports and keeps the sender of the latest one.
struct Counter {
  int Count = 0;
  TObject* Last = nullptr;
  void Hit(TObject* Sender) {
    ++Count;
    Last = Sender;
  }
  // The event is bound to this object's address, so the Counter must not be moved or go away while
  // a report can still arrive.
  TNotifyEvent Event() { return MakeMethod<&Counter::Hit>(this); }
};

// A null name yields the module of the running executable, so the bitmap and icon fixtures have to
// be linked into the test program itself.
HINSTANCE Module() { return GetModuleHandleA(nullptr); }

// ---------------------------------------------------------------------------------------------
TEST(Colors, SystemColoursResolveAndOthersPassThrough) {
  // The sign tells the two kinds apart: system colours are negative, while plain and
  // palette-relative values are not and come back unchanged.
  EXPECT_LT(clBtnFace, 0);
  EXPECT_EQ(ColorToRGB(clBtnFace), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(ColorToRGB(clBackground), GetSysColor(COLOR_BACKGROUND));
  EXPECT_EQ(ColorToRGB(clWindow), GetSysColor(COLOR_WINDOW));
  EXPECT_EQ(ColorToRGB(clAqua), 0xFFFF00u);
  EXPECT_EQ(ColorToRGB(0x02123456), 0x02123456u);  // palette-relative
}

TEST(Colors, IdentifiersReachTheTypeInformation) {
  const TTypeInfo* Info = ColorTypeInfo();
  int V = 0;
  ASSERT_TRUE(Info->IdentToInt("clBtnFace", V));
  EXPECT_EQ(V, clBtnFace);
  // V still holds clBtnFace from the lookup before, so the next comparison can pass only if this
  // call really writes its result.
  ASSERT_TRUE(Info->IdentToInt("CLBLACK", V));  // case-insensitive like the reader
  EXPECT_EQ(V, clBlack);
  EXPECT_FALSE(Info->IdentToInt("clNoSuchColour", V));
  String S;
  ASSERT_TRUE(Info->IntToIdent(clWindow, S));
  EXPECT_EQ(S, "clWindow");
  EXPECT_EQ(StringToColor("clRed"), clRed);
  // The digits are in blue, green, red order, so FF in the third-lowest byte is blue and not red.
  EXPECT_EQ(StringToColor("$00FF0000"), clBlue);
  // A value without an identifier is written as '$' and eight hex digits, padded with zeros.
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  EXPECT_THROW(StringToColor("blue-ish"), EConvertError);
  ASSERT_TRUE(CharsetTypeInfo()->IdentToInt("DEFAULT_CHARSET", V));
  EXPECT_EQ(V, DEFAULT_CHARSET);
}

// ---------------------------------------------------------------------------------------------
TEST(Font, DefaultsAreThePlatformOnes) {
  Owned<TFont> F(new TFont());
  EXPECT_EQ(F->Name(), "MS Sans Serif");
  EXPECT_EQ(F->Size(), 8);
  // 8 points * 96 / 72 is 10.67, rounded to 11. The minus sign tells GDI that this is the
  // character height without the internal leading.
  EXPECT_EQ(F->Height(), -11);  // at 96 pixels per inch
  EXPECT_EQ(F->Color(), clWindowText);
  EXPECT_EQ(F->Charset(), DEFAULT_CHARSET);
  EXPECT_TRUE(F->Style().Empty());
}

// Same sets the value a new font already has and must stay silent; Other must report once. The
// Same column therefore relies on the defaults checked in the test above and has to change with
// them.
TEST(Font, ReportsOnlyRealChanges) {
  struct Case {
    const char* Name;
    // Plain function pointers, so the lambdas in the table must not capture anything.
    void (*Same)(TFont*);
    void (*Other)(TFont*);
  };
  const Case Cases[] = {
      {"Name", [](TFont* f) { f->SetName("MS Sans Serif"); }, [](TFont* f) { f->SetName("Arial"); }},
      {"Height", [](TFont* f) { f->SetHeight(-11); }, [](TFont* f) { f->SetHeight(-20); }},
      {"Size", [](TFont* f) { f->SetSize(8); }, [](TFont* f) { f->SetSize(12); }},
      {"Color", [](TFont* f) { f->SetColor(clWindowText); }, [](TFont* f) { f->SetColor(clRed); }},
      {"Charset", [](TFont* f) { f->SetCharset(DEFAULT_CHARSET); },
       [](TFont* f) { f->SetCharset(ANSI_CHARSET); }},
      {"Pitch", [](TFont* f) { f->SetPitch(fpDefault); }, [](TFont* f) { f->SetPitch(fpFixed); }},
      {"Style", [](TFont* f) { f->SetStyle(TFontStyles()); },
       [](TFont* f) { f->SetStyle(TFontStyles{fsBold}); }},
  };
  for (const Case& C : Cases) {
    SCOPED_TRACE(C.Name);
    Owned<TFont> F(new TFont());
    Counter N;
    F->OnChange = N.Event();
    C.Same(F.get());
    EXPECT_EQ(N.Count, 0);
    C.Other(F.get());
    EXPECT_EQ(N.Count, 1);
    EXPECT_EQ(N.Last, F.get());
    // Repeating the new value shows that the setter compares with the current value and not just
    // with the default.
    C.Other(F.get());
    EXPECT_EQ(N.Count, 1);
  }
}

TEST(Font, AssignCopiesEverythingWithOneReportAndNoneWhenEqual) {
  Owned<TFont> A(new TFont()), B(new TFont());
  Counter N;
  B->OnChange = N.Event();
  // Both fonts still hold the defaults, so there is nothing to report.
  B->Assign(A.get());
  EXPECT_EQ(N.Count, 0);
  A->SetName("Courier New");
  A->SetHeight(-15);
  A->SetColor(clBlue);
  A->SetStyle(TFontStyles{fsItalic, fsUnderline});
  A->SetPitch(static_cast<TFontPitch>(7));  // stored unchecked
  B->Assign(A.get());
  // Five attributes differ, yet the assignment must not report them one by one.
  EXPECT_EQ(N.Count, 1);
  EXPECT_EQ(B->Name(), "Courier New");
  EXPECT_EQ(B->Height(), -15);
  EXPECT_EQ(B->Color(), clBlue);
  EXPECT_TRUE(B->Style().Contains(fsUnderline));
  EXPECT_EQ(static_cast<int>(B->Pitch()), 7);
  EXPECT_NE(B->Handle(), nullptr);  // an odd pitch still makes a font
  Owned<TPen> P(new TPen());
  // A pen is no valid source for a font, and the mismatch raises an error instead of being
  // ignored.
  EXPECT_THROW(B->Assign(P.get()), EConvertError);
}

TEST(Font, HandleFollowsTheAttributes) {
  Owned<TFont> F(new TFont());
  F->SetHeight(-20);
  F->SetStyle(TFontStyles{fsBold});
  LOGFONTA LF;
  ASSERT_NE(GetObjectA(F->Handle(), sizeof LF, &LF), 0);
  EXPECT_EQ(LF.lfHeight, -20);
  EXPECT_EQ(LF.lfWeight, FW_BOLD);
  // The handle is asked for again after this change, because a font object made for height -20
  // cannot describe -9.
  F->SetHeight(-9);
  ASSERT_NE(GetObjectA(F->Handle(), sizeof LF, &LF), 0);
  EXPECT_EQ(LF.lfHeight, -9);
}

TEST(Font, PublishesItsPropertiesForTheReader) {
  Owned<TFont> F(new TFont());
  // Sets the properties by name, and the getters below show that the values reach the same state
  // as the ordinary setters.
  SetOrdProp(F.get(), "Height", -13);
  SetStrProp(F.get(), "Name", "Tahoma");
  EXPECT_EQ(F->Height(), -13);
  EXPECT_EQ(F->Name(), "Tahoma");
  const TPropInfo* P = GetPropInfo(F.get(), "Color");
  ASSERT_NE(P, nullptr);
  // Compares addresses: the property must refer to the very type information that knows the colour
  // identifiers.
  EXPECT_EQ(P->TypeInfo, ColorTypeInfo());
}

// ---------------------------------------------------------------------------------------------
class BitmapResource : public ::testing::TestWithParam<const char*> {};

// Both resources hold the same picture, so one table of expected pixels serves them. A whole load
// counts as a single change, however many rows are decoded.
TEST_P(BitmapResource, LoadsEveryPixel) {
  Owned<TBitmap> B(new TBitmap());
  Counter N;
  B->OnChange = N.Event();
  B->LoadFromResourceName(Module(), GetParam());
  ASSERT_FALSE(B->Empty());
  EXPECT_EQ(N.Count, 1);
  ASSERT_EQ(B->Width(), 13);
  ASSERT_EQ(B->Height(), 6);
  EXPECT_NE(B->Palette(), nullptr);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 13; ++x)
      ASSERT_EQ(B->Canvas()->Pixels(x, y), Expected(x, y)) << "x " << x << " y " << y;
}

INSTANTIATE_TEST_SUITE_P(Graphics, BitmapResource, ::testing::Values("CTLIMG4", "CTLRLE4"));

TEST(Bitmap, TruncatedRle4KeepsTheDecodedRowsAndLeavesTheRestBlack) {
  Owned<TBitmap> B(new TBitmap());
  B->LoadFromResourceName(Module(), "CTLRLE4CUT");
  ASSERT_FALSE(B->Empty());
  // RLE rows run bottom up: the two bottom rows are complete in the first half of the data.
  for (int y = 4; y < 6; ++y)
    for (int x = 0; x < 13; ++x) ASSERT_EQ(B->Canvas()->Pixels(x, y), Expected(x, y));
  // Row 0 comes last in bottom-up data, so the cut is reached before it. Its uncut pixels would be
  // '1' maroon, '2' green and so on, which makes black a real sign of undecoded data. Rows 1 to 3
  // are not checked.
  for (int x = 0; x < 13; ++x) EXPECT_EQ(B->Canvas()->Pixels(x, 0), clBlack);
}

TEST(Bitmap, MissingOrMalformedResourceLeavesItEmpty) {
  for (const char* Name : {"CTLBAD", "NOSUCHBITMAP"}) {
    SCOPED_TRACE(Name);
    Owned<TBitmap> B(new TBitmap());
    // Gives the bitmap contents first, so that being empty afterwards proves the failed load
    // cleared it.
    B->SetSize(4, 4);
    B->LoadFromResourceName(Module(), Name);
    EXPECT_TRUE(B->Empty());
    EXPECT_EQ(B->Width(), 0);
    EXPECT_EQ(B->Handle(), nullptr);
  }
}

// A 3 by 2 image in every header kind (ctl_fixtures/make_bitmaps.py), loaded as a resource
// and as the bytes of a .bmp file: the 40-byte header with its masks after it, the 108-byte
// and 124-byte ones with their masks inside, and images of more than 8 bits that carry a
// colour table anyway.
struct THeaderKind {
  const char* Name;
  DWORD PixelsAt;  // header and masks before the pixels
};

TEST(Bitmap, EveryHeaderKindLoadsAsAResourceAndAsAFile) {
  // Offsets count from the start of the DIB. 52 is the 40-byte header plus three 4-byte masks, 48
  // is 40 plus two 4-byte colour entries, and 60 is 52 plus the same two entries.
  const THeaderKind Kinds[] = {
      {"HDR40_24", 40},   {"HDR40_16", 52},   {"HDR40_32", 52},
      {"HDR108_24", 108}, {"HDR108_16", 108}, {"HDR108_32", 108},
      {"HDR124_24", 124}, {"HDR124_16", 124}, {"HDR124_32", 124},
      {"TBL40_24", 48},   {"TBL40_16", 60},  // a colour table of two entries before the pixels
  };
  // Each channel is either 0 or 255, so the 16-bit images can hold these colours without rounding.
  const TColor Pixels[2][3] = {{clRed, clLime, clBlue}, {clWhite, clBlack, clYellow}};
  // A failed ASSERT leaves only this lambda, so the loop below still goes on to the next header
  // kind.
  auto Check = [&](TBitmap* B) {
    ASSERT_FALSE(B->Empty());
    ASSERT_EQ(B->Width(), 3);
    ASSERT_EQ(B->Height(), 2);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 3; ++x)
        EXPECT_EQ(B->Canvas()->Pixels(x, y), Pixels[y][x]) << "x " << x << " y " << y;
  };
  for (const THeaderKind& K : Kinds) {
    SCOPED_TRACE(K.Name);
    Owned<TBitmap> B(new TBitmap());
    B->LoadFromResourceName(Module(), K.Name);
    Check(B.get());

    // The type of RT_BITMAP follows the UNICODE setting, while the A function needs an LPCSTR,
    // hence the cast.
    HRSRC Res = FindResourceA(Module(), K.Name, reinterpret_cast<LPCSTR>(RT_BITMAP));
    ASSERT_NE(Res, nullptr);
    const BYTE* Dib = static_cast<const BYTE*>(LockResource(LoadResource(Module(), Res)));
    const DWORD DibSize = SizeofResource(Module(), Res);
    // A bitmap resource is stored without the file header, so one is built here and put in front
    // of the same bytes.
    BITMAPFILEHEADER FH{};
    FH.bfType = 0x4D42;
    FH.bfSize = sizeof FH + DibSize;
    // Counted from the start of the file: for TBL40_16 this is 14 + 60 = 74.
    FH.bfOffBits = sizeof FH + K.PixelsAt;
    std::vector<BYTE> File(reinterpret_cast<const BYTE*>(&FH),
                           reinterpret_cast<const BYTE*>(&FH) + sizeof FH);
    File.insert(File.end(), Dib, Dib + DibSize);
    Owned<TBitmap> F(new TBitmap());
    EXPECT_TRUE(F->LoadFromBitmapFile(File.data(), File.size()));
    Check(F.get());
  }
}

// RLE data of a few bytes claiming the largest size: refused before anything is decoded, at
// once, and an empty bitmap; the same as a form's picture gives the reader's one error.
TEST(Bitmap, RleClaimingAHugeSizeIsRefusedAtOnce) {
  for (DWORD Compression : {DWORD(BI_RLE8), DWORD(BI_RLE4)}) {
    SCOPED_TRACE(Compression);
    const WORD Bits = Compression == BI_RLE8 ? 8 : 4;
    const DWORD Colours = 1u << Bits;
    BITMAPINFOHEADER BIH{};
    BIH.biSize = sizeof BIH;
    // 0x8000 by 0x8000 is 2^30 pixels, or 1 GiB decoded at 8 bits and 512 MiB at 4 bits, from six
    // bytes of RLE data.
    BIH.biWidth = 0x8000;
    BIH.biHeight = 0x8000;
    BIH.biPlanes = 1;
    BIH.biBitCount = Bits;
    BIH.biCompression = Compression;
    BITMAPFILEHEADER FH{};
    FH.bfType = 0x4D42;
    // The colour table has 4 bytes an entry: 14 + 40 + 1024 = 1078 for RLE8 and 14 + 40 + 64 = 118
    // for RLE4.
    FH.bfOffBits = sizeof FH + sizeof BIH + Colours * 4;
    const BYTE Rle[] = {2, 1, 0, 0, 0, 1};  // two pixels, end of line, end of bitmap
    FH.bfSize = FH.bfOffBits + sizeof Rle;
    std::vector<BYTE> File(FH.bfSize, 0);
    std::memcpy(File.data(), &FH, sizeof FH);
    std::memcpy(File.data() + sizeof FH, &BIH, sizeof BIH);
    std::memcpy(File.data() + FH.bfOffBits, Rle, sizeof Rle);

    Owned<TBitmap> B(new TBitmap());
    B->SetSize(4, 4);
    const DWORD Start = GetTickCount();
    EXPECT_FALSE(B->LoadFromBitmapFile(File.data(), File.size()));
    // The unsigned difference stays right even if the tick count wraps between the two readings.
    EXPECT_LT(GetTickCount() - Start, 100u);
    EXPECT_TRUE(B->Empty());
    EXPECT_EQ(B->Width(), 0);

    Owned<TPicture> P(new TPicture());
    // The picture data starts with a length byte, 7 for "TBitmap", followed by the class name and
    // the file. The size is passed explicitly because the file contains zero bytes.
    String Data = "\x07TBitmap" + String(reinterpret_cast<const char*>(File.data()), File.size());
    try {
      P->ReadData(Data);
      ADD_FAILURE() << "read";
    } catch (EReadError& E) {
      EXPECT_EQ(E.Message, "Invalid picture data: not a bitmap that can be read");
    }
    EXPECT_EQ(P->Graphic(), nullptr);
  }
}

TEST(Bitmap, CanvasDrawingReadsBack) {
  Owned<TBitmap> B(new TBitmap());
  B->SetSize(20, 10);
  TCanvas* C = B->Canvas();
  C->Brush()->SetColor(clRed);
  C->FillRect(Rect(0, 0, 20, 10));
  C->Pen()->SetColor(clBlue);
  C->MoveTo(0, 5);
  // LineTo leaves out its end point, so going to 20 paints x 0 to 19, the full width.
  C->LineTo(20, 5);
  C->SetPixels(3, 2, clLime);
  C->Brush()->SetColor(clBtnFace);  // a system colour is drawn as its RGB
  C->FillRect(Rect(15, 0, 20, 3));
  EXPECT_EQ(C->Pixels(1, 1), clRed);
  EXPECT_EQ(C->Pixels(10, 5), clBlue);
  EXPECT_EQ(C->Pixels(3, 2), clLime);
  EXPECT_EQ(static_cast<COLORREF>(C->Pixels(16, 1)), GetSysColor(COLOR_BTNFACE));
  EXPECT_EQ(C->Pixels(19, 9), clRed);
}

TEST(Bitmap, ResizeKeepsThePixelsAndZeroEmpties) {
  Owned<TBitmap> B(new TBitmap());
  B->SetSize(8, 8);
  B->Canvas()->SetPixels(2, 3, clYellow);
  B->SetWidth(30);
  EXPECT_EQ(B->Width(), 30);
  EXPECT_EQ(B->Height(), 8);
  EXPECT_EQ(B->Canvas()->Pixels(2, 3), clYellow);
  // One zero dimension is enough to empty the bitmap, although the width is still 30.
  B->SetHeight(0);
  EXPECT_TRUE(B->Empty());
}

TEST(Bitmap, HandleCanBeSelectedIntoAnotherDCAndTheCanvasComesBack) {
  Owned<TBitmap> B(new TBitmap());
  B->SetSize(4, 4);
  B->Canvas()->SetPixels(1, 1, clRed);
  HDC Other = CreateCompatibleDC(nullptr);
  // GDI allows a bitmap in only one memory DC at a time, so Handle() has to take it out of the
  // canvas's DC first; otherwise SelectObject returns null.
  HGDIOBJ Old = SelectObject(Other, B->Handle());
  ASSERT_NE(Old, nullptr) << "still selected into the canvas's DC";
  EXPECT_EQ(GetPixel(Other, 1, 1), ColorToRGB(clRed));
  // Takes the bitmap out again before the DC is deleted, which leaves it free for the canvas to
  // select when Pixels is called below.
  SelectObject(Other, Old);
  DeleteDC(Other);
  EXPECT_EQ(B->Canvas()->Pixels(1, 1), clRed);
}

TEST(Bitmap, StretchedMaskAndImageBlitsCompose) {
  // The way the monitor and the corners picker draw: mask with SRCAND, then image with SRCPAINT.
  Owned<TBitmap> Src(new TBitmap()), Dst(new TBitmap());
  Src->SetSize(4, 2);  // left half image, right half mask
  TCanvas* S = Src->Canvas();
  S->SetPixels(0, 0, clRed);
  S->SetPixels(1, 0, clBlack);
  S->SetPixels(2, 0, clBlack);  // mask: opaque
  S->SetPixels(3, 0, clWhite);  // mask: transparent
  Dst->SetSize(2, 1);
  Dst->Canvas()->Brush()->SetColor(clGreen);
  Dst->Canvas()->FillRect(Rect(0, 0, 2, 1));
  HDC D = Dst->Canvas()->Handle();
  // The mask must go first. Black clears the left pixel and white keeps the right one green; OR
  // then adds red to the cleared pixel and black to the green one. In the reverse order the mask
  // would wipe out the red just drawn.
  StretchBlt(D, 0, 0, 2, 1, S->Handle(), 2, 0, 2, 1, SRCAND);
  StretchBlt(D, 0, 0, 2, 1, S->Handle(), 0, 0, 2, 1, SRCPAINT);
  EXPECT_EQ(Dst->Canvas()->Pixels(0, 0), clRed);
  EXPECT_EQ(Dst->Canvas()->Pixels(1, 0), clGreen);
}

TEST(Bitmap, AssignCopiesIndependentPixels) {
  Owned<TBitmap> A(new TBitmap()), B(new TBitmap());
  A->LoadFromResourceName(Module(), "CTLRLE4");
  B->Assign(A.get());
  ASSERT_EQ(B->Width(), 13);
  A->Canvas()->SetPixels(0, 0, clWhite);
  EXPECT_EQ(B->Canvas()->Pixels(0, 0), clBlack);
  // Maroon shows that the pixels were copied; the black one above would also be found in a blank
  // bitmap.
  EXPECT_EQ(B->Canvas()->Pixels(1, 0), clMaroon);
  B->Assign(nullptr);
  EXPECT_TRUE(B->Empty());
}

TEST(Canvas, WithoutADeviceContextRaisesInsteadOfDrawing) {
  Owned<TCanvas> C(new TCanvas());
  // The canvas has no handle and no way to get one here, so a drawing call must raise an error and
  // not pass a null DC to GDI.
  EXPECT_THROW(C->Rectangle(0, 0, 1, 1), EInvalidOperation);
}

TEST(Canvas, ObjectsAreReselectedAndRestoredOnAForeignDC) {
  HDC DC = CreateCompatibleDC(nullptr);
  HGDIOBJ OrigPen = GetCurrentObject(DC, OBJ_PEN);
  {
    Owned<TCanvas> C(new TCanvas());
    C->SetHandle(DC);
    EXPECT_EQ(GetCurrentObject(DC, OBJ_PEN), C->Pen()->Handle());
    // A new width needs a new pen object, and the canvas must put that one into the DC in place of
    // the old.
    C->Pen()->SetWidth(3);
    EXPECT_EQ(GetCurrentObject(DC, OBJ_PEN), C->Pen()->Handle());
    // Detaching puts the DC's first pen back, so the canvas's own pen is no longer selected when
    // it is freed. The DC itself stays with the test, which deletes it.
    C->SetHandle(nullptr);
    EXPECT_EQ(GetCurrentObject(DC, OBJ_PEN), OrigPen);
  }
  DeleteDC(DC);
}

TEST(Icon, LoadsTheStandardSizeFromAResourceAndDrawsWithItsMask) {
  Owned<TIcon> I(new TIcon());
  ASSERT_TRUE(I->LoadFromResourceName(Module(), "CTLICON"));
  EXPECT_EQ(I->Width(), GetSystemMetrics(SM_CXICON));
  EXPECT_EQ(I->Height(), GetSystemMetrics(SM_CYICON));
  // An icon's size comes from its image, so setting it is an error and not a resize.
  EXPECT_THROW(I->SetWidth(8), EInvalidOperation);
  Owned<TBitmap> B(new TBitmap());
  B->SetSize(32, 32);
  B->Canvas()->Brush()->SetColor(clGreen);
  B->Canvas()->FillRect(Rect(0, 0, 32, 32));
  B->Canvas()->Draw(0, 0, I.get());
  EXPECT_EQ(B->Canvas()->Pixels(4, 4), clGreen);   // transparent quarter
  EXPECT_EQ(B->Canvas()->Pixels(28, 28), clRed);   // the 32 x 32 image, not the 16 x 16 one
  // A failed load returns false and also drops the icon loaded before.
  EXPECT_FALSE(I->LoadFromResourceName(Module(), "NOSUCHICON"));
  EXPECT_TRUE(I->Empty());
}

// ---------------------------------------------------------------------------------------------
TEST(Picture, BitmapAccessTurnsAnotherKindIntoAnEmptyBitmap) {
  Owned<TPicture> P(new TPicture());
  Counter N;
  P->OnChange = N.Event();
  Owned<TIcon> I(new TIcon());
  // LoadIconA returns a shared icon that must not be destroyed, so a copy is handed to the object.
  I->SetHandle(CopyIcon(LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_APPLICATION))));
  ASSERT_FALSE(I->Empty());
  EXPECT_GT(I->Width(), 0);
  P->Assign(I.get());
  EXPECT_EQ(N.Count, 1);
  ASSERT_NE(dynamic_cast<TIcon*>(P->Graphic()), nullptr);
  EXPECT_NE(P->Graphic(), I.get());  // the picture keeps a copy
  // This getter changes the picture: the icon is discarded for an empty bitmap, and that counts as
  // a change.
  TBitmap* B = P->Bitmap();
  EXPECT_TRUE(B->Empty());
  EXPECT_EQ(P->Graphic(), B);
  EXPECT_EQ(N.Count, 2);
  EXPECT_EQ(P->Bitmap(), B);  // already a bitmap: no change
  EXPECT_EQ(N.Count, 2);
}

TEST(Picture, ReportsChangesOfItsGraphicAndCopiesOnAssign) {
  Owned<TPicture> P(new TPicture()), Q(new TPicture());
  P->Bitmap()->LoadFromResourceName(Module(), "CTLIMG4");
  Counter N;
  Q->OnChange = N.Event();
  Q->Assign(P.get());
  EXPECT_EQ(N.Count, 1);
  EXPECT_EQ(Q->Width(), 13);
  // Q already holds a bitmap, so Bitmap() itself reports nothing; the single new report comes from
  // the resize, passed on by the picture. P keeps its width of 13 because Assign made a copy.
  Q->Bitmap()->SetSize(5, 5);
  EXPECT_EQ(N.Count, 2);
  EXPECT_EQ(P->Width(), 13);
  Q->Assign(nullptr);
  EXPECT_EQ(Q->Graphic(), nullptr);
  EXPECT_EQ(N.Count, 3);
}

}  // namespace
