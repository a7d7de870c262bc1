// The base of every library form: applies the run flow's placement and style suggestions,
// carries the form's run mode and style masks, and indents the message trace by depth.
#pragma once

#include "kivtypes.h"

#include "forms.h"

class TKivBase : public TForm {
  KIV_CLASS(TKivBase)
public:
  explicit TKivBase(TComponent* AOwner);   // Create: the form's resource is read
  TKivBase(TComponent* AOwner, int Dummy);  // CreateNew: no resource
  ~TKivBase() override;

  // One "." more in Depth while the inherited handling runs. A message whose handling frees
  // the form (CM_RELEASE) leaves the object untouched afterwards.
  void WndProc(TMessage& Message) override;

  // Applies the live suggestion record of gKivControl to this form; nothing without one.
  void UseKivControlSuggestions();

  TKivMode Mode() const { return FMode; }
  const AnsiString& Depth() const { return FDepth; }
  DWORD StyleAnd() const { return FStyleAnd; }
  DWORD StyleOr() const { return FStyleOr; }
  DWORD ExStyleAnd() const { return FExStyleAnd; }
  DWORD ExStyleOr() const { return FExStyleOr; }

protected:
  // The common constructor, run after the resource has been read.
  void Constructed() override;
  // The platform's parameters, then the style masks of the live record or the form's own.
  void CreateParams(TCreateParams& Params) override;

  TKivMode FMode = kmNone;
  DWORD FStyleAnd = 0xFFFFFFFF;
  DWORD FStyleOr = 0;
  DWORD FExStyleAnd = 0xFFFFFFFF;
  DWORD FExStyleOr = 0;
  AnsiString FDepth;
};
