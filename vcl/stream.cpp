#include "stream.h"

#include "graphics.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

// ---------------------------------------------------------------------------------------------
// Global components

namespace {
// The vector is built on first use and never deleted, so units can register and unregister during
// static construction and destruction in any order.
std::vector<TFindGlobalComponent>& GlobalProcs() {
  static std::vector<TFindGlobalComponent>* P = new std::vector<TFindGlobalComponent>();
  return *P;
}
}  // namespace

// Null and already registered procedures are ignored, so one Unregister call undoes any number of
// Register calls.
void RegisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  auto& P = GlobalProcs();
  if (Proc && std::find(P.begin(), P.end(), Proc) == P.end()) P.push_back(Proc);
}

void UnregisterFindGlobalComponentProc(TFindGlobalComponent Proc) {
  auto& P = GlobalProcs();
  P.erase(std::remove(P.begin(), P.end(), Proc), P.end());
}

// Asks the procedures in registration order and stops at the first hit. The loop runs over the
// live vector, so a procedure must not register or unregister others while it is being called.
TComponent* FindGlobalComponent(const String& Name) {
  for (TFindGlobalComponent Proc : GlobalProcs())
    if (TComponent* C = Proc(Name)) return C;
  return nullptr;
}

// Cuts at every dot and keeps empty parts: "A.B" gives {"A", "B"}, "A." gives {"A", ""}, and an
// empty path gives one empty part. The result therefore has at least one element, which callers
// rely on when they use Parts[0] or back() unchecked.
static std::vector<String> SplitPath(const String& Path) {
  std::vector<String> Parts;
  size_t I = 0;
  for (;;) {
    size_t J = Path.find('.', I);
    Parts.push_back(Path.substr(I, J == String::npos ? String::npos : J - I));
    if (J == String::npos) break;
    I = J + 1;
  }
  return Parts;
}

// The first part is looked up among Root's components, then compared with Root's own name, then
// passed to the global procedures. Local names thus hide global ones. Later parts are searched
// only inside the component found so far, and a miss at any level gives null.
TComponent* FindNestedComponent(TComponent* Root, const String& NamePath) {
  std::vector<String> Parts = SplitPath(NamePath);
  TComponent* C = Root ? Root->FindComponent(Parts[0]) : nullptr;
  // The empty check keeps an empty path from matching a root that has no name yet.
  if (!C && Root && !Parts[0].empty() && SameText(Root->Name(), Parts[0])) C = Root;
  if (!C) C = FindGlobalComponent(Parts[0]);
  for (size_t I = 1; C && I < Parts.size(); ++I) C = C->FindComponent(Parts[I]);
  return C;
}

// Returns false and leaves Text unchanged when the resource is not in the executable or cannot be
// loaded.
bool FindResourceText(const String& ResName, String& Text) {
  HMODULE Module = GetModuleHandleA(nullptr);
  HRSRC Res = FindResourceA(Module, ResName.c_str(), MAKEINTRESOURCEA(10) /* RT_RCDATA */);
  if (!Res) return false;
  HGLOBAL Data = LoadResource(Module, Res);
  const char* P = Data ? static_cast<const char*>(LockResource(Data)) : nullptr;
  if (!P) return false;
  // Resource data has a size but no guaranteed terminator, so it is copied by length; the loop
  // after it drops padding zeros at the end.
  Text.assign(P, SizeofResource(Module, Res));
  while (!Text.empty() && Text.back() == '\0') Text.pop_back();
  return true;
}

// ---------------------------------------------------------------------------------------------
// Tokens

namespace {

enum TTokKind { tkEOF, tkIdent, tkInt, tkFloatNum, tkStr, tkSym, tkBin };

// Kind tells which field counts: Int for tkInt, Float for tkFloatNum, Sym for tkSym, Text for
// identifiers and strings. Line is where the token starts, also for one that spans several lines.
struct TToken {
  TTokKind Kind = tkEOF;
  String Text;
  long long Int = 0;
  double Float = 0;
  char Sym = 0;
  int Line = 1;
};

// Carries a position and a message up to ReadText or Finish, which add the resource name and throw
// EReadError instead. It does not derive from std::exception, so the handlers that wrap setter
// errors do not catch it and lose the more exact inner position.
class TReadFailure {
public:
  int Line;
  String What;
  String Msg;
};

[[noreturn]] void Fail(int Line, const String& What, const String& Msg) {
  throw TReadFailure{Line, What, Msg};
}

bool IdentStart(char C) {
  return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_';
}
bool IdentChar(char C) { return IdentStart(C) || (C >= '0' && C <= '9'); }
bool Digit(char C) { return C >= '0' && C <= '9'; }

class TLexer {
public:
  explicit TLexer(const String& AText) : FText(AText) {
    if (FText.compare(0, 3, "\xEF\xBB\xBF") == 0) FPos = 3;  // a UTF-8 byte-order mark
    Next();
  }
  const TToken& Tok() const { return FTok; }

  void Next() {
    SkipBlanks();
    FTok = TToken();
    FTok.Line = FLine;
    if (FPos >= FText.size()) return;
    char C = FText[FPos];
    if (IdentStart(C)) {
      size_t S = FPos;
      for (;;) {
        while (FPos < FText.size() && IdentChar(FText[FPos])) ++FPos;
        if (FPos + 1 < FText.size() && FText[FPos] == '.' && IdentStart(FText[FPos + 1]))
          ++FPos;
        else
          break;
      }
      FTok.Kind = tkIdent;
      FTok.Text = FText.substr(S, FPos - S);
    } else if (Digit(C) || C == '$' ||
               ((C == '-' || C == '+') && FPos + 1 < FText.size() &&
                (Digit(FText[FPos + 1]) || FText[FPos + 1] == '$'))) {
      Number();
    } else if (C == '\'' || C == '#') {
      StringPieces();
    } else if (C == '{') {
      // The hexadecimal text between the braces; the value's parser decodes it. Int is 1 when
      // the closing brace is missing (the text then runs to the end).
      size_t E = FText.find('}', FPos);
      FTok.Kind = tkBin;
      FTok.Int = E == String::npos;
      if (E == String::npos) E = FText.size();
      FTok.Text = FText.substr(FPos + 1, E - FPos - 1);
      for (size_t I = FPos; I < E; ++I)
        if (FText[I] == '\n') ++FLine;
      FPos = std::min(E + 1, FText.size());
    } else {
      FTok.Kind = tkSym;
      FTok.Sym = C;
      FTok.Text = String(1, C);
      ++FPos;
    }
  }

private:
  void SkipBlanks() {
    // The unsigned cast matters: as signed char, bytes from 128 up would be negative and would be
    // skipped as blanks.
    while (FPos < FText.size() && static_cast<unsigned char>(FText[FPos]) <= ' ') {
      if (FText[FPos] == '\n') ++FLine;
      ++FPos;
    }
  }

  void Number() {
    size_t S = FPos;
    bool Neg = false;
    if (FText[FPos] == '-' || FText[FPos] == '+') Neg = FText[FPos++] == '-';
    if (FPos < FText.size() && FText[FPos] == '$') {
      ++FPos;
      size_t H = FPos;
      while (FPos < FText.size() && isxdigit(static_cast<unsigned char>(FText[FPos]))) ++FPos;
      if (H == FPos || FPos - H > 16) Fail(FLine, "number", "Invalid number");
      unsigned long long V = strtoull(FText.substr(H, FPos - H).c_str(), nullptr, 16);
      FTok.Kind = tkInt;
      FTok.Int = Neg ? -static_cast<long long>(V) : static_cast<long long>(V);
      FTok.Text = FText.substr(S, FPos - S);
      return;
    }
    bool IsFloat = false;
    while (FPos < FText.size() && Digit(FText[FPos])) ++FPos;
    if (FPos + 1 < FText.size() && FText[FPos] == '.' && Digit(FText[FPos + 1])) {
      IsFloat = true;
      ++FPos;
      while (FPos < FText.size() && Digit(FText[FPos])) ++FPos;
    }
    if (FPos < FText.size() && (FText[FPos] == 'e' || FText[FPos] == 'E')) {
      size_t E = FPos + 1;
      if (E < FText.size() && (FText[E] == '+' || FText[E] == '-')) ++E;
      if (E < FText.size() && Digit(FText[E])) {
        IsFloat = true;
        FPos = E;
        while (FPos < FText.size() && Digit(FText[FPos])) ++FPos;
      }
    }
    FTok.Text = FText.substr(S, FPos - S);
    if (IsFloat) {
      FTok.Kind = tkFloatNum;
      FTok.Float = DecimalToFloat(FTok.Text.c_str());
    } else {
      FTok.Kind = tkInt;
      FTok.Int = strtoll(FTok.Text.c_str(), nullptr, 10);
    }
  }

  // Adjacent 'quoted' and #nn pieces form one string.
  void StringPieces() {
    // For example, 'It''s'#33 gives It's! as one token. Pieces must touch: a blank ends the token,
    // and longer texts are joined with '+' in ParseValue.
    FTok.Kind = tkStr;
    while (FPos < FText.size()) {
      char C = FText[FPos];
      if (C == '\'') {
        ++FPos;
        for (;;) {
          // A quoted piece must close on its own line, so a forgotten quote is reported where it
          // happened instead of swallowing the following lines.
          if (FPos >= FText.size() || FText[FPos] == '\n' || FText[FPos] == '\r')
            Fail(FLine, "string", "Unterminated string");
          if (FText[FPos] == '\'') {
            // Two quotes in a row stand for one quote character and do not end the piece.
            if (FPos + 1 < FText.size() && FText[FPos + 1] == '\'') {
              FTok.Text += '\'';
              FPos += 2;
              continue;
            }
            ++FPos;
            break;
          }
          FTok.Text += FText[FPos++];
        }
      } else if (C == '#') {
        ++FPos;
        size_t S = FPos;
        long V;
        if (FPos < FText.size() && FText[FPos] == '$') {
          ++FPos;
          S = FPos;
          while (FPos < FText.size() && isxdigit(static_cast<unsigned char>(FText[FPos]))) ++FPos;
          V = strtol(FText.substr(S, FPos - S).c_str(), nullptr, 16);
        } else {
          while (FPos < FText.size() && Digit(FText[FPos])) ++FPos;
          V = strtol(FText.substr(S, FPos - S).c_str(), nullptr, 10);
        }
        // S == FPos means that no digit followed '#' or '#$'. Each code makes one byte, so 255 is
        // the highest accepted value; #$41 gives 'A'.
        if (S == FPos || V > 255) Fail(FLine, "string", "Invalid character code");
        FTok.Text += static_cast<char>(V);
      } else {
        break;
      }
    }
  }

  const String& FText;
  size_t FPos = 0;
  int FLine = 1;
  TToken FTok;
};

// ---------------------------------------------------------------------------------------------
// Values

struct TPropAssign;

// A parsed value before the type of its property is known; SetValue later checks that Kind fits.
// The structure is recursive, since lists hold values and collection items hold assignments that
// hold values themselves.
struct TValue {
  enum TKind { vInt, vFloat, vString, vIdent, vSet, vList, vCollection, vBinary } Kind = vInt;
  long long Int = 0;
  double Float = 0;
  String Str;                               // string text or identifier
  std::vector<String> SetItems;
  std::vector<TValue> List;
  std::vector<std::vector<TPropAssign>> Items;  // collection items
};

// One "Path = Value" line, where Path may be dotted. Line is kept because collection items are
// applied only after the whole collection is parsed, when the lexer has moved on.
struct TPropAssign {
  String Path;
  TValue Value;
  int Line;
};

// The Kind test keeps a quoted string such as 'end' from being taken for a keyword.
bool IsWord(const TToken& T, const char* W) { return T.Kind == tkIdent && SameText(T.Text, W); }
bool IsObjectWord(const TToken& T) {
  return IsWord(T, "object") || IsWord(T, "inherited") || IsWord(T, "inline");
}

// Follows the components the reader created and the ones it will call Loaded on, so that one
// freed in the meantime (by its owner or parent) is not touched again.
class TTracker : public TComponent {
public:
  TTracker() : TComponent(nullptr) {}
  // Adding a component twice has no effect, so callers need not check first.
  void Track(TComponent* C) {
    if (std::find(Alive.begin(), Alive.end(), C) != Alive.end()) return;
    Alive.push_back(C);
    FreeNotification(C);
  }
  bool IsAlive(TComponent* C) const {
    return std::find(Alive.begin(), Alive.end(), C) != Alive.end();
  }
  // Drops the pointer while the component is being destroyed, which is what makes IsAlive a valid
  // test for pointers kept elsewhere.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove) Alive.erase(std::remove(Alive.begin(), Alive.end(), AComponent), Alive.end());
    TComponent::Notification(AComponent, Operation);
  }
  // Withdraws the notifications before freeing itself, so that surviving components keep no
  // pointer to the tracker. It must not be used afterwards.
  void Release() {
    for (TComponent* C : Alive) RemoveFreeNotification(C);
    Alive.clear();
    Free();
  }
  std::vector<TComponent*> Alive;
};

// The state of one read: the texts of a class chain go into one root with one fix-up pass.
class TReadContext {
public:
  explicit TReadContext(TComponent* ARoot) : FRoot(ARoot), FTracker(new TTracker()) {}
  ~TReadContext() { FTracker->Release(); }

  void ReadText(const String& Text, const String& ResName);
  void Finish();
  void Abandon();

private:
  // A component reference waiting for Finish. Line and What are saved so that an unresolved name
  // is still reported at the place where it was written.
  struct TFixup {
    TObject* Instance;
    const TPropInfo* Prop;
    String Path;
    int Line;
    String What;
  };

  [[noreturn]] void Error(int Line, const String& What, const String& Msg);
  TValue ParseValue(TLexer& L, const String& What);
  void Expect(TLexer& L, char Sym, const String& What);
  void ReadBody(TLexer& L, TComponent* Comp, const String& CompName, const String& What);
  void ReadChild(TLexer& L, TComponent* Enclosing);
  void ReadProperty(TLexer& L, TComponent* Comp, const String& CompName);
  void ApplyProperty(TObject* Obj, bool IsRoot, const TPropAssign& A, const String& Where);
  void SetValue(TObject* Target, const TPropInfo* P, const TValue& V, int Line,
                const String& What);
  void FillStrings(TStrings* S, const TValue& V, int Line, const String& What);

  TComponent* FRoot;
  TTracker* FTracker;
  String FResName;
  std::vector<TComponent*> FCreated;
  std::vector<TComponent*> FLoaded;
  std::vector<TFixup> FFixups;
  int FLastLine = 0;
  int FDepth = 0;  // lists, collections and objects open around the token being read
};

// Lists, collections and objects nest through the reader's own recursion: a depth far beyond
// any real form is refused with the reader's error long before the stack runs out (256 levels
// of any kind take less than a tenth of the program's 2 MB).
constexpr int MaxNesting = 256;

class TNesting {
public:
  TNesting(int& ADepth, int Line, const String& What) : FDepth(ADepth) {
    if (FDepth >= MaxNesting) Fail(Line, What, Format("Nested deeper than %d levels", MaxNesting));
    ++FDepth;
  }
  ~TNesting() { --FDepth; }
  TNesting(const TNesting&) = delete;
  TNesting& operator=(const TNesting&) = delete;

private:
  int& FDepth;
};

void TReadContext::Error(int Line, const String& What, const String& Msg) {
  throw EReadError(Format("Error reading %s, line %d, %s: %s", FResName.c_str(), Line,
                          What.c_str(), Msg.c_str()));
}

void TReadContext::Expect(TLexer& L, char Sym, const String& What) {
  if (L.Tok().Kind != tkSym || L.Tok().Sym != Sym)
    Fail(L.Tok().Line, What, Format("'%c' expected", Sym));
  L.Next();
}

TValue TReadContext::ParseValue(TLexer& L, const String& What) {
  TValue V;
  const TToken& T = L.Tok();
  switch (T.Kind) {
    case tkInt:
      V.Kind = TValue::vInt;
      V.Int = T.Int;
      L.Next();
      return V;
    case tkFloatNum:
      V.Kind = TValue::vFloat;
      V.Float = T.Float;
      L.Next();
      return V;
    case tkStr:
      V.Kind = TValue::vString;
      V.Str = T.Text;
      L.Next();
      while (L.Tok().Kind == tkSym && L.Tok().Sym == '+') {
        L.Next();
        if (L.Tok().Kind != tkStr) Fail(L.Tok().Line, What, "String expected");
        V.Str += L.Tok().Text;
        L.Next();
      }
      return V;
    case tkIdent:
      V.Kind = TValue::vIdent;
      V.Str = T.Text;
      L.Next();
      return V;
    case tkBin: {
      if (T.Int) Fail(T.Line, What, "'}' expected");
      V.Kind = TValue::vBinary;
      int Line = T.Line;
      int High = -1;  // the first digit of a byte, while its second is awaited
      for (char C : T.Text) {
        if (C == '\n') ++Line;
        if (static_cast<unsigned char>(C) <= ' ') continue;
        if (!isxdigit(static_cast<unsigned char>(C)))
          Fail(Line, What, Format("Invalid binary value: '%c'", C));
        int Digit = C <= '9' ? C - '0' : (C | 0x20) - 'a' + 10;
        if (High < 0) {
          High = Digit;
        } else {
          V.Str += static_cast<char>(High * 16 + Digit);
          High = -1;
        }
      }
      if (High >= 0) Fail(Line, What, "Invalid binary value: odd number of digits");
      L.Next();
      return V;
    }
    case tkSym:
      if (T.Sym == '[') {
        V.Kind = TValue::vSet;
        L.Next();
        while (!(L.Tok().Kind == tkSym && L.Tok().Sym == ']')) {
          if (L.Tok().Kind != tkIdent) Fail(L.Tok().Line, What, "Identifier expected in set");
          V.SetItems.push_back(L.Tok().Text);
          L.Next();
          if (L.Tok().Kind == tkSym && L.Tok().Sym == ',') L.Next();
        }
        L.Next();
        return V;
      }
      if (T.Sym == '(') {
        const TNesting Nest(FDepth, T.Line, What);
        V.Kind = TValue::vList;
        L.Next();
        while (!(L.Tok().Kind == tkSym && L.Tok().Sym == ')')) {
          if (L.Tok().Kind == tkEOF) Fail(L.Tok().Line, What, "')' expected");
          V.List.push_back(ParseValue(L, What));
          if (L.Tok().Kind == tkSym && L.Tok().Sym == ',') L.Next();
        }
        L.Next();
        return V;
      }
      if (T.Sym == '<') {
        const TNesting Nest(FDepth, T.Line, What);
        V.Kind = TValue::vCollection;
        L.Next();
        while (IsWord(L.Tok(), "item")) {
          L.Next();
          std::vector<TPropAssign> Item;
          while (!IsWord(L.Tok(), "end")) {
            if (L.Tok().Kind != tkIdent) Fail(L.Tok().Line, What, "'end' expected");
            TPropAssign A;
            A.Line = L.Tok().Line;
            A.Path = L.Tok().Text;
            L.Next();
            Expect(L, '=', What + "." + A.Path);
            A.Value = ParseValue(L, What + "." + A.Path);
            Item.push_back(std::move(A));
          }
          L.Next();
          V.Items.push_back(std::move(Item));
        }
        Expect(L, '>', What);
        return V;
      }
      break;
    case tkEOF:
      Fail(T.Line, What, "Unexpected end of text");
  }
  Fail(T.Line, What, Format("Invalid value '%s'", T.Text.c_str()));
}

// May be called several times on one context, once for each class of a chain. Fix-ups and the list
// for Loaded pile up over the calls until Finish handles them together.
void TReadContext::ReadText(const String& Text, const String& ResName) {
  FResName = ResName;
  try {
    TLexer L(Text);
    if (!IsObjectWord(L.Tok())) Fail(L.Tok().Line, "root", "'object' expected");
    int Line = L.Tok().Line;
    L.Next();
    String Name, ClassName;
    if (L.Tok().Kind != tkIdent) Fail(L.Tok().Line, "root", "Identifier expected");
    ClassName = L.Tok().Text;
    L.Next();
    // The header is either "object Name: Class" or "object Class". The first identifier is taken
    // as the class until a colon shows that it was the name.
    if (L.Tok().Kind == tkSym && L.Tok().Sym == ':') {
      L.Next();
      if (L.Tok().Kind != tkIdent) Fail(L.Tok().Line, "object " + ClassName, "Class name expected");
      Name = ClassName;
      ClassName = L.Tok().Text;
      L.Next();
    }
    String What = "object " + Name + ": " + ClassName;
    // The text may name the root's class or any ancestor of it, because ancestor texts are read
    // into the same derived instance.
    bool Matches = false;
    for (const TMetaClass* M = FRoot->ClassType(); M; M = M->ClassParent())
      if (SameText(M->ClassName(), ClassName)) Matches = true;
    if (!Matches)
      Fail(Line, What, Format("Class %s does not match the root's class %s", ClassName.c_str(),
                              FRoot->ClassName().c_str()));

    // csReading is cleared when this text ends, but csLoading stays set until Finish, as more
    // texts may follow.
    FRoot->SetComponentStateFlag(csLoading, true);
    FRoot->SetComponentStateFlag(csReading, true);
    if (std::find(FLoaded.begin(), FLoaded.end(), FRoot) == FLoaded.end())
      FLoaded.push_back(FRoot);
    if (!Name.empty() && !SameText(FRoot->Name(), Name)) {
      // A second instance of the same root gets a unique name ("SaverForm_1").
      String Candidate = Name;
      // Tries Name, then Name_1, Name_2 and so on up to Name_1000. An invalid identifier fails at
      // once, since no suffix could repair it.
      for (int N = 1;; ++N) {
        try {
          FRoot->SetName(Candidate);
          break;
        } catch (EComponentError& E) {
          if (!IsValidIdent(Candidate) || N > 1000) Fail(Line, What, E.Message);
          Candidate = Name + "_" + IntToStr(N);
        }
      }
    }
    ReadBody(L, FRoot, Name.empty() ? FRoot->Name() : Name, What);
    FRoot->SetComponentStateFlag(csReading, false);
    if (L.Tok().Kind != tkEOF) Fail(L.Tok().Line, What, "End of text expected");
  } catch (TReadFailure& F) {
    Error(F.Line, F.What, F.Msg);
  }
}

// Reads properties, then child objects, then the closing "end", which it consumes. The order is
// fixed: a property after the first child is reported as an unexpected identifier.
void TReadContext::ReadBody(TLexer& L, TComponent* Comp, const String& CompName,
                            const String& What) {
  while (L.Tok().Kind == tkIdent && !IsObjectWord(L.Tok()) && !IsWord(L.Tok(), "end"))
    ReadProperty(L, Comp, CompName);
  while (IsObjectWord(L.Tok())) ReadChild(L, Comp);
  if (!IsWord(L.Tok(), "end"))
    Fail(L.Tok().Line, What,
         L.Tok().Kind == tkEOF ? String("'end' expected")
                               : Format("'end' expected but '%s' found", L.Tok().Text.c_str()));
  L.Next();
}

void TReadContext::ReadChild(TLexer& L, TComponent* Enclosing) {
  int Line = L.Tok().Line;
  bool Inherited = IsWord(L.Tok(), "inherited");
  L.Next();
  if (L.Tok().Kind != tkIdent) Fail(L.Tok().Line, "object", "Identifier expected");
  String Name, ClassName = L.Tok().Text;
  L.Next();
  if (L.Tok().Kind == tkSym && L.Tok().Sym == ':') {
    L.Next();
    if (L.Tok().Kind != tkIdent) Fail(L.Tok().Line, "object " + ClassName, "Class name expected");
    Name = ClassName;
    ClassName = L.Tok().Text;
    L.Next();
  }
  if (L.Tok().Kind == tkSym && L.Tok().Sym == '[') {  // creation index of inherited objects
    L.Next();
    if (L.Tok().Kind == tkInt) L.Next();
    Expect(L, ']', "object " + Name);
  }
  String What = "object " + Name + ": " + ClassName;
  const TNesting Nest(FDepth, Line, What);

  TComponent* Owner = Enclosing->GetChildOwner();
  if (!Owner) Owner = FRoot;
  TComponent* Parent = Enclosing->GetChildParent();
  TComponent* Comp = nullptr;
  try {
    if (Inherited) {
      Comp = Owner->FindComponent(Name);
      if (!Comp) Fail(Line, What, Format("Ancestor for '%s' not found", Name.c_str()));
    } else {
      const TMetaClass* Cls = FRoot->ClassType()->FindFieldClass(ClassName);
      if (!Cls) Cls = GetClass(ClassName);
      if (!Cls) Fail(Line, What, Format("Class %s not found", ClassName.c_str()));
      if (!Cls->CanCreate()) Fail(Line, What, Format("Cannot create an instance of %s", ClassName.c_str()));
      Comp = Cls->Create(Owner);
      FCreated.push_back(Comp);
      FTracker->Track(Comp);
    }
    Comp->SetParentComponent(Parent);
    Comp->SetComponentStateFlag(csLoading, true);
    Comp->SetComponentStateFlag(csReading, true);
    if (!Inherited) Comp->SetName(Name);
  } catch (TReadFailure&) {
    throw;
  } catch (std::exception& E) {
    Fail(Line, What, E.what());
  }
  if (std::find(FLoaded.begin(), FLoaded.end(), Comp) == FLoaded.end()) {
    FLoaded.push_back(Comp);
    FTracker->Track(Comp);
  }
  ReadBody(L, Comp, Name, What);
  Comp->SetComponentStateFlag(csReading, false);
}

// The value is applied at once, so setters run in the order of the text and before the children
// are created.
void TReadContext::ReadProperty(TLexer& L, TComponent* Comp, const String& CompName) {
  TPropAssign A;
  A.Line = L.Tok().Line;
  A.Path = L.Tok().Text;
  String Where = "property " + CompName + "." + A.Path;
  L.Next();
  Expect(L, '=', Where);
  A.Value = ParseValue(L, Where);
  ApplyProperty(Comp, Comp == FRoot, A, Where);
}

void TReadContext::ApplyProperty(TObject* Obj, bool IsRoot, const TPropAssign& A,
                                 const String& Where) {
  std::vector<String> Parts = SplitPath(A.Path);
  TObject* Target = Obj;
  for (size_t I = 0; I + 1 < Parts.size(); ++I) {
    const TPropInfo* P = GetPropInfo(Target, Parts[I]);
    if (!P) Fail(A.Line, Where, Format("Property %s does not exist", Parts[I].c_str()));
    if (P->Kind != tkClass) Fail(A.Line, Where, Format("Property %s has no properties", Parts[I].c_str()));
    Target = P->GetObjFn(Target);
    if (!Target) Fail(A.Line, Where, Format("Property %s is nil", Parts[I].c_str()));
  }
  const String& Last = Parts.back();
  if (TStrings* S = dynamic_cast<TStrings*>(Target); S && SameText(Last, "Strings")) {
    FillStrings(S, A.Value, A.Line, Where);
    return;
  }
  if (TPicture* Pic = dynamic_cast<TPicture*>(Target); Pic && SameText(Last, "Data")) {
    if (A.Value.Kind != TValue::vBinary) Fail(A.Line, Where, "Invalid property value");
    try {
      Pic->ReadData(A.Value.Str);
    } catch (std::exception& E) {
      Fail(A.Line, Where, E.what());
    }
    return;
  }
  const TPropInfo* P = GetPropInfo(Target, Last);
  if (!P) {
    bool Simple = Parts.size() == 1;
    if (Simple && IsRoot &&
        (SameText(Last, "OldCreateOrder") || SameText(Last, "PixelsPerInch") ||
         SameText(Last, "TextHeight")))
      return;
    // Design positions of non-visual components.
    if (Simple && dynamic_cast<TComponent*>(Target) &&
        (SameText(Last, "Left") || SameText(Last, "Top")) && A.Value.Kind == TValue::vInt)
      return;
    Fail(A.Line, Where, Format("Property %s does not exist", Last.c_str()));
  }
  SetValue(Target, P, A.Value, A.Line, Where);
}

void TReadContext::FillStrings(TStrings* S, const TValue& V, int Line, const String& What) {
  if (V.Kind != TValue::vList) Fail(Line, What, "Invalid property value");
  for (const TValue& Item : V.List)
    if (Item.Kind != TValue::vString) Fail(Line, What, "Invalid property value");
  try {
    TUpdateGuard Update(S);
    S->Clear();
    for (const TValue& Item : V.List) S->Add(Item.Str);
  } catch (std::exception& E) {
    Fail(Line, What, E.what());
  }
}

// A value the property's integer type holds: 32 bits, signed or not, for an int; a character
// code for a char; the type's own range for a narrower one (a charset is a byte).
bool FitsInteger(long long V, const TPropInfo* P) { return V >= P->OrdMin && V <= P->OrdMax; }

void TReadContext::SetValue(TObject* Target, const TPropInfo* P, const TValue& V, int Line,
                            const String& What) {
  const char* Invalid = "Invalid property value";
  bool Container = P->Kind == tkClass && (P->ObjKind == okCollection || P->ObjKind == okStrings);
  if (!Container && !P->IsWritable())
    Fail(Line, What, Format("Property %s is read-only", P->Name.c_str()));
  try {
    switch (P->Kind) {
      case tkInteger: {
        int IV;
        bool IsChar = P->TypeInfo == TTypeInfoOf<char>::Get();
        if (V.Kind == TValue::vInt && FitsInteger(V.Int, P))
          P->SetOrdFn(Target, V.Int);
        else if (V.Kind == TValue::vString && V.Str.size() == 1 && IsChar)
          P->SetOrdFn(Target, static_cast<unsigned char>(V.Str[0]));
        else if (V.Kind == TValue::vIdent && P->TypeInfo && P->TypeInfo->IdentToInt(V.Str, IV))
          P->SetOrdFn(Target, IV);
        else
          Fail(Line, What, Invalid);
        break;
      }
      case tkBool:
        if (V.Kind == TValue::vIdent && SameText(V.Str, "True"))
          P->SetOrdFn(Target, 1);
        else if (V.Kind == TValue::vIdent && SameText(V.Str, "False"))
          P->SetOrdFn(Target, 0);
        else
          Fail(Line, What, Invalid);
        break;
      case tkEnumeration: {
        int EV;
        if (V.Kind == TValue::vIdent && P->TypeInfo && P->TypeInfo->IdentToInt(V.Str, EV))
          P->SetOrdFn(Target, EV);
        else
          Fail(Line, What, Invalid);
        break;
      }
      case tkSet: {
        if (V.Kind != TValue::vSet) Fail(Line, What, Invalid);
        unsigned long Bits = 0;
        for (const String& Item : V.SetItems) {
          int EV = GetEnumValue(P->TypeInfo, Item);
          if (EV < 0 || EV > 31) Fail(Line, What, Format("Invalid set element %s", Item.c_str()));
          Bits |= 1ul << EV;
        }
        P->SetOrdFn(Target, static_cast<long long>(Bits));
        break;
      }
      case tkString:
        if (V.Kind != TValue::vString) Fail(Line, What, Invalid);
        P->SetStrFn(Target, V.Str);
        break;
      case tkFloat:
        if (V.Kind == TValue::vFloat && std::isfinite(V.Float))
          P->SetFloatFn(Target, V.Float);
        else if (V.Kind == TValue::vInt)
          P->SetFloatFn(Target, static_cast<double>(V.Int));
        else
          Fail(Line, What, Invalid);
        break;
      case tkMethod: {
        if (V.Kind != TValue::vIdent) Fail(Line, What, Invalid);
        TMethodRef M = MethodAddress(FRoot, V.Str);
        if (!M.Assigned()) Fail(Line, What, Format("Method %s not found", V.Str.c_str()));
        if (*M.Signature != *P->MethodSignature)
          Fail(Line, What, Format("Method %s does not fit the event", V.Str.c_str()));
        P->SetMethodFn(Target, M);
        break;
      }
      case tkClass:
        if (P->ObjKind == okComponent) {
          if (V.Kind != TValue::vIdent) Fail(Line, What, Invalid);
          if (SameText(V.Str, "nil"))
            P->SetObjFn(Target, nullptr);
          else
            FFixups.push_back({Target, P, V.Str, Line, What});
        } else if (P->ObjKind == okCollection) {
          if (V.Kind != TValue::vCollection) Fail(Line, What, Invalid);
          TCollection* C = dynamic_cast<TCollection*>(P->GetObjFn(Target));
          if (!C) Fail(Line, What, "Property is nil");
          TUpdateGuard Update(C);
          C->Clear();
          int N = 0;
          for (const auto& Item : V.Items) {
            TCollectionItem* I = C->Add();
            String ItemWhat = What + "[" + IntToStr(N++) + "]";
            for (const TPropAssign& A : Item) ApplyProperty(I, false, A, ItemWhat + "." + A.Path);
          }
        } else if (P->ObjKind == okStrings) {
          TStrings* S = dynamic_cast<TStrings*>(P->GetObjFn(Target));
          if (!S) Fail(Line, What, "Property is nil");
          FillStrings(S, V, Line, What);
        } else {
          Fail(Line, What, Invalid);
        }
        break;
      default:
        Fail(Line, What, Invalid);
    }
  } catch (TReadFailure&) {
    throw;
  } catch (std::exception& E) {
    Fail(Line, What, E.what());
  }
}

void TReadContext::Finish() {
  try {
    FRoot->ResourceRead();
  } catch (std::exception& E) {
    throw EReadError(Format("Error reading %s: %s", FResName.c_str(), E.what()));
  }
  try {
    for (const TFixup& F : FFixups) {
      TComponent* C = FindNestedComponent(FRoot, F.Path);
      if (!C) Fail(F.Line, F.What, Format("Unresolved component reference '%s'", F.Path.c_str()));
      if (!C->InheritsFrom(F.Prop->PropClass()))
        Fail(F.Line, F.What, Format("Invalid property value '%s'", F.Path.c_str()));
      try {
        F.Prop->SetObjFn(F.Instance, C);
      } catch (std::exception& E) {
        Fail(F.Line, F.What, E.what());
      }
    }
  } catch (TReadFailure& F) {
    Error(F.Line, F.What, F.Msg);
  }
  std::vector<TComponent*> Loaded = FLoaded;
  for (TComponent* C : Loaded) {
    if (C != FRoot && !FTracker->IsAlive(C)) continue;
    try {
      C->Loaded();
    } catch (std::exception& E) {
      throw EReadError(Format("Error reading %s, %s.Loaded: %s", FResName.c_str(),
                              C->Name().c_str(), E.what()));
    }
  }
  for (TComponent* C : Loaded)
    if (C == FRoot || FTracker->IsAlive(C)) {
      C->SetComponentStateFlag(csLoading, false);
      C->SetComponentStateFlag(csReading, false);
    }
}

// Undoes a failed read. The root and the inherited components found rather than created are kept,
// as they belong to the caller.
void TReadContext::Abandon() {
  // Free what this read created, newest first; owners and parents free their own part.
  for (auto It = FCreated.rbegin(); It != FCreated.rend(); ++It)
    if (FTracker->IsAlive(*It)) (*It)->Free();
  FCreated.clear();
  FRoot->SetComponentStateFlag(csLoading, false);
  FRoot->SetComponentStateFlag(csReading, false);
}

// Runs Body and cleans up after any exception. Ctx must be declared outside, so that its tracker
// is still there when Abandon asks which components are alive.
template <class F> void Guarded(TReadContext& Ctx, F Body) {
  try {
    Body();
  } catch (...) {
    Ctx.Abandon();
    throw;
  }
}

}  // namespace

void ReadComponentText(TComponent* Root, const String& Text, const String& ResName) {
  TReadContext Ctx(Root);
  Guarded(Ctx, [&] {
    Ctx.ReadText(Text, ResName);
    Ctx.Finish();
  });
}

void ReadComponentResource(TComponent* Root, const String& ResName) {
  String Text;
  if (!FindResourceText(ResName, Text))
    throw EResNotFound(Format("Resource %s not found", ResName.c_str()));
  ReadComponentText(Root, Text, ResName);
}

// Reads the resource of each class below RootAncestor into one instance and returns whether there
// was any. RootAncestor itself is left out.
bool InitInheritedComponent(TComponent* Instance, const TMetaClass* RootAncestor) {
  std::vector<const TMetaClass*> Chain;
  // Inserting at the front puts the base class first: for TMain, derived from TBase, derived from
  // the root ancestor, the chain is {TBase, TMain}. Derived texts can then change what ancestor
  // texts created.
  for (const TMetaClass* M = Instance->ClassType(); M && M != RootAncestor; M = M->ClassParent())
    Chain.insert(Chain.begin(), M);
  TReadContext Ctx(Instance);
  bool Any = false;
  Guarded(Ctx, [&] {
    for (const TMetaClass* M : Chain) {
      String Name = UpperCase(M->ClassName()), Text;
      // A class without a resource is skipped, so not every level of the chain needs its own text.
      if (FindResourceText(Name, Text)) {
        Ctx.ReadText(Text, Name);
        Any = true;
      }
    }
    // One Finish for the whole chain calls each Loaded once, after the most derived text has been
    // applied.
    if (Any) Ctx.Finish();
  });
  return Any;
}
