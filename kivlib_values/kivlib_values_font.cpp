// Font value.
#include "kivlib_values.h"

// Keeps a font as a registry value, stored as one comma text of six fields. The value is a TFont
// whose Changed goes to a callback, so edits made directly on the font returned by GetValue reach
// FontChanged and are passed on as vnChange once FLoaded is set. FontText and ApplyFontText must
// agree on the order of the fields, and both take the style words from kStyleWords.
KIV_BEGIN_CLASS(TKivShieldedFont, TFont)
KIV_END_CLASS

TKivShieldedFont::TKivShieldedFont(TNotifyEvent callback) : FChangeCallback(callback) {}

void TKivShieldedFont::Changed() {
  if (FChangeCallback) FChangeCallback(this);
}

namespace {

const struct {
  TFontStyle style;
  const char* word;
} kStyleWords[] = {
    {fsBold, "Bold"}, {fsItalic, "Italic"}, {fsUnderline, "Underline"}, {fsStrikeOut, "StrikeOut"}};

// The order is charset, color, size, name, pitch, style. A bold italic font gives "style Bold
// Italic " as its last field, which CommaText quotes because of the spaces.
String FontText(TFont* font) {
  String style = "style ";
  for (const auto& w : kStyleWords)
    if (font->Style().Contains(w.style)) style += String(w.word) + " ";
  TStringList* items = new TStringList();
  items->Add(IntToStr(font->Charset()));
  items->Add(IntToStr(font->Color()));
  items->Add(IntToStr(font->Size()));
  items->Add(font->Name());
  items->Add(IntToStr(static_cast<int>(font->Pitch())));
  items->Add(style);
  String text = items->CommaText();
  delete items;
  return text;
}

// Runs the six attribute steps on font; each step that fails leaves the others running.
bool ApplyFontText(const String& text, TFont* font) {
  TStringList* items = new TStringList();
  items->SetCommaText(text);
  bool good = true;
  // A missing field and a failed conversion both end in good being false; a text of four fields
  // still sets charset to name, then fails at steps 4 and 5.
  auto step = [&](int index, auto&& apply) {
    try {
      if (index >= items->Count()) {
        good = false;
        return;
      }
      apply(items->Strings(index));
    } catch (...) {
      good = false;
    }
  };
  step(0, [&](const String& s) { font->SetCharset(static_cast<TFontCharset>(StrToInt(s) & 0xFF)); });
  step(1, [&](const String& s) { font->SetColor(static_cast<TColor>(StrToInt(s))); });
  step(2, [&](const String& s) { font->SetSize(StrToInt(s)); });
  step(3, [&](const String& s) { font->SetName(s); });
  step(4, [&](const String& s) { font->SetPitch(static_cast<TFontPitch>(StrToInt(s) & 0xFF)); });
  step(5, [&](const String& s) {
    TFontStyles style;
    for (const auto& w : kStyleWords)
      if (s.find(w.word) != String::npos) style.Include(w.style);
    font->SetStyle(style);
  });
  delete items;
  return good;
}

}  // namespace

KIV_BEGIN_CLASS(TKivVFont, TKivValue)
  KIV_PROP(Def, FDef, SetDef)
  KIV_PROP(RegistryPath, GetRegistryPath, SetRegistryPath)
KIV_END_CLASS

TKivVFont::TKivVFont(TComponent* AOwner) : TKivValue(AOwner) {
  FValue = new TKivShieldedFont(MakeMethod<&TKivVFont::FontChanged>(this));
  FDef = new TFont();
}

TKivVFont::~TKivVFont() {
  FreeAndNil(FDef);
  FreeAndNil(FValue);
}

TKivShieldedFont* TKivVFont::GetValue() {
  ValueNeeded();
  return FValue;
}

// Copies into the existing object, so the callback given to it in the constructor stays attached.
void TKivVFont::SetValue(TFont* font) { FValue->Assign(font); }

void TKivVFont::SetDef(TFont* font) {
  FDef->Assign(font);
  if (ComponentState().Contains(csDesigning)) SetValue(font);
}

void TKivVFont::FontChanged(TObject*) {
  if (FLoaded) Changed(vnChange);
}

void TKivVFont::LoadFromRegistry() {
  SetUpdating(true);
  String text;
  bool good = RegGetString(GetRegistryPath(), text) && ApplyFontText(text, FValue);
  // A text that failed halfway may already have changed some attributes, so the whole default is
  // copied over them.
  if (!good) FValue->Assign(FDef);
  FLoaded = true;
  SetUpdating(false);
}

void TKivVFont::SaveToRegistry() {
  ValueNeeded();
  RegSetString(GetRegistryPath(), FontText(FValue));
}
