// Scaling controls and forms: a form laid out at one resolution (or with one font) and read
// where the screen has another is scaled once, when its resource has been read.
#include "forms.h"

namespace {

// The height of the font's text (a digit's cell), as the form resource records it.
int FontTextHeight(TFont* Font) {
  HDC DC = GetDC(nullptr);
  if (!DC) return 0;
  HGDIOBJ Old = SelectObject(DC, Font->Handle());
  SIZE S{0, 0};
  GetTextExtentPoint32A(DC, "0", 1, &S);
  SelectObject(DC, Old);
  ReleaseDC(nullptr, DC);
  return S.cy;
}

bool Scales(int M, int D) { return M > 0 && D > 0 && M != D; }

// The form's controls and its client area (the window's frame is the system's and keeps its
// size; the form keeps its position).
void ScaleContents(TCustomForm* Form, int M, int D) {
  std::vector<TControl*> Children;
  for (int I = 0; I < Form->ControlCount(); ++I) Children.push_back(Form->Controls(I));
  for (TControl* C : Children) C->ChangeScale(M, D);
  const int W = Form->ClientWidth(), H = Form->ClientHeight();
  Form->SetClientWidth(MulDiv(W, M, D));
  Form->SetClientHeight(MulDiv(H, M, D));
}

void ScaleOwnFont(TControl* Control, int M, int D) {
  if (!Control->ParentFont()) Control->Font()->SetHeight(MulDiv(Control->Font()->Height(), M, D));
}

}  // namespace

void TControl::ChangeScale(int M, int D) {
  if (!Scales(M, D)) return;
  const int L = MulDiv(FLeft, M, D), T = MulDiv(FTop, M, D);
  SetBounds(L, T, MulDiv(FLeft + FWidth, M, D) - L, MulDiv(FTop + FHeight, M, D) - T);
  ScaleOwnFont(this, M, D);
}

void TWinControl::ChangeScale(int M, int D) {
  if (!Scales(M, D)) return;
  DisableAlign();
  try {
    // A container that places its children itself (from its own size) does so last.
    std::vector<TControl*> Children = FControls;
    for (TControl* C : Children) C->ChangeScale(M, D);
    TControl::ChangeScale(M, D);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TWinControl::ScaleBy(int M, int D) {
  if (!Scales(M, D)) return;
  DisableAlign();
  try {
    ChangeScale(M, D);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TCustomForm::ChangeScale(int M, int D) {
  if (!Scales(M, D)) return;
  if (FParent) {
    TWinControl::ChangeScale(M, D);
    return;
  }
  DisableAlign();
  try {
    ScaleContents(this, M, D);
    ScaleOwnFont(this, M, D);
  } catch (...) {
    EnableAlign();
    throw;
  }
  EnableAlign();
}

void TCustomForm::SetPixelsPerInch(int Value) {
  if (Value != 0 && Value < 36) throw EPropertyError(Format("Invalid PixelsPerInch value %d", Value));
  FPixelsPerInch = Value;
}

void TCustomForm::SetTextHeight(int Value) {
  if (Value < 0) throw EPropertyError(Format("Invalid TextHeight value %d", Value));
  FTextHeight = Value;
  if (ComponentState().Contains(csLoading)) FTextHeightRead = true;
}

// Runs while the form is still loading: no window exists, Loaded (and with it the alignment
// and the library's placement suggestions) comes after. At the design resolution without a
// recorded text height nothing is measured, so a saver's start-up does no extra work.
void TCustomForm::ResourceRead() {
  TWinControl::ResourceRead();
  if (!FScaled || FPixelsPerInch == 0) return;
  const int ScreenPPI = Screen ? Screen->PixelsPerInch() : ScreenPixelsPerInch();
  const int Design = FPixelsPerInch;
  if (FTextHeightRead && FTextHeight > 0) {
    DisableAlign();
    try {
      ScaleOwnFont(this, ScreenPPI, Design);
      const int Now = FontTextHeight(FFont);
      if (Now > 0 && Now != FTextHeight) ScaleContents(this, Now, FTextHeight);
      if (Now > 0) FTextHeight = Now;
    } catch (...) {
      EnableAlign();
      throw;
    }
    EnableAlign();
  } else if (Design != ScreenPPI) {
    ScaleBy(ScreenPPI, Design);
  }
  FPixelsPerInch = ScreenPPI;
}
