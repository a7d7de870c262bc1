// The library's form base: suggestions, style masks and the trace depth.
#include "kivbase.h"

#include "kivcontrol.h"
#include "kivdebug.h"

KIV_BEGIN_CLASS(TKivBase, TForm)
KIV_END_CLASS

TKivBase::TKivBase(TComponent* AOwner) : TForm(AOwner) {}

TKivBase::TKivBase(TComponent* AOwner, int Dummy) : TForm(AOwner, Dummy) {}

TKivBase::~TKivBase() = default;

void TKivBase::Constructed() {
  TForm::Constructed();
  FDepth.clear();
  FStyleAnd = 0xFFFFFFFF;
  FStyleOr = 0;
  FExStyleAnd = 0xFFFFFFFF;
  FExStyleOr = 0;
  if (gKivControl) {
    UseKivControlSuggestions();
  } else {
    KivDebug(tlErr, Name() +
                        " form being created--but the KivControl doesn't exist yet! You need a "
                        "KivControl on your single main form; no other form may be "
                        "auto-created.");
    KivDebugTerminate();
  }
}

void TKivBase::UseKivControlSuggestions() {
  if (!gKivControl) return;
  const TKivFormCreateSuggestions* S = gKivControl->GetFormCreateSuggestions();
  if (!S) return;
  const TKivSuggestions& F = S->ValidFields;

  if (F.Contains(fcParentWindow)) SetParentWindow(S->ParentWindow);
  if (F.Contains(fcBorderStyle)) SetBorderStyle(S->BorderStyle);
  if (F.Contains(fcPosition)) SetPosition(S->Position);
  if (F.Contains(fcMode)) FMode = S->Mode;
  if (F.Contains(fcSize)) {
    SetWidth(S->Width);
    SetHeight(S->Height);
  }
  if (F.Contains(fcLeftTop)) {
    int L = S->Left;
    int T = S->Top;
    if (F.Contains(fcCentred)) {
      L -= Width() / 2;
      T -= Height() / 2;
    }
    if (FMode != kmSFull) {
      if (L < 0) L = 0;
      if (T < 0) T = 0;
      // Keep the form inside the work area less a margin; a form larger than the limit ends
      // with a negative edge.
      const int MaxRight = GetSystemMetrics(SM_CXFULLSCREEN) - 16;
      const int MaxBottom = GetSystemMetrics(SM_CYFULLSCREEN) - 16;
      if (L + Width() > MaxRight) L = MaxRight - Width();
      if (T + Height() > MaxBottom) T = MaxBottom - Height();
    }
    SetLeft(L);
    SetTop(T);
  }
  if (F.Contains(fcStyle)) {
    FStyleAnd = S->StyleAnd;
    FStyleOr = S->StyleOr;
  }
  if (F.Contains(fcExStyle)) {
    FExStyleAnd = S->ExStyleAnd;
    FExStyleOr = S->ExStyleOr;
  }
}

void TKivBase::CreateParams(TCreateParams& Params) {
  TForm::CreateParams(Params);
  const TKivFormCreateSuggestions* S =
      gKivControl ? gKivControl->GetFormCreateSuggestions() : nullptr;
  if (S) {
    if (S->ValidFields.Contains(fcStyle)) Params.Style = (Params.Style & S->StyleAnd) | S->StyleOr;
    if (S->ValidFields.Contains(fcExStyle))
      Params.ExStyle = (Params.ExStyle & S->ExStyleAnd) | S->ExStyleOr;
  } else {
    Params.Style = (Params.Style & FStyleAnd) | FStyleOr;
    Params.ExStyle = (Params.ExStyle & FExStyleAnd) | FExStyleOr;
  }
}

namespace {

// One "." more in the trace depth for as long as a call runs, however it ends: an exception
// from a handler or a paint passes through here to the layer's window procedure.
class TDepthScope {
public:
  explicit TDepthScope(AnsiString& Depth) : FDepth(Depth) { FDepth += '.'; }
  ~TDepthScope() {
    if (!FDepth.empty()) FDepth.pop_back();
  }
  TDepthScope(const TDepthScope&) = delete;
  TDepthScope& operator=(const TDepthScope&) = delete;

private:
  AnsiString& FDepth;
};

}  // namespace

void TKivBase::WndProc(TMessage& Message) {
  if (Message.Msg == CM_RELEASE) {
    // The inherited handling frees the form: nothing of it may be touched afterwards.
    FDepth += '.';
    TForm::WndProc(Message);
    return;
  }
  TDepthScope Depth(FDepth);
  TForm::WndProc(Message);
}
