#include "sysutils.h"

#include <windows.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

Exception::Exception(const String& Msg) : Message(Msg) {}
Exception::~Exception() = default;
const char* Exception::what() const noexcept { return Message.c_str(); }

void Abort() { throw EAbort("Operation aborted"); }

// The error code is read before any other call can overwrite it. The system allocates the message
// buffer, so it is released with LocalFree once its text is copied. TrimRight drops the line break
// that system messages end with. When no message is found Buf stays null and the exception carries
// the code with an empty text.
void RaiseLastOSError(unsigned long Code) {
  if (Code == 0) Code = GetLastError();
  char* Buf = nullptr;
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                     FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, Code, 0, reinterpret_cast<char*>(&Buf), 0, nullptr);
  String Text = Buf ? TrimRight(Buf) : String();
  if (Buf) LocalFree(Buf);
  throw EOSError(Format("System Error.  Code: %lu.\r\n%s", Code, Text.c_str()), Code);
}

namespace {
// A function-local static is ready on first use, so a handler can be installed even from another
// file's static initializer.
TExceptionHandlerProc& HandlerSlot() {
  static TExceptionHandlerProc Proc = nullptr;
  return Proc;
}
}  // namespace

void SetExceptionHandler(TExceptionHandlerProc Proc) { HandlerSlot() = Proc; }
TExceptionHandlerProc GetExceptionHandler() { return HandlerSlot(); }

// Must be called while an exception is being handled: the bare throw raises it again so that the
// catch clauses can sort it by type, and with none active it would end the process. Exception
// derives from std::exception, so its clause has to come first. Foreign exceptions are wrapped in
// an Exception, because the handler takes no other type.
void HandleCurrentException() noexcept {
  try {
    try {
      throw;
    } catch (Exception& E) {
      if (HandlerSlot())
        HandlerSlot()(E);
      else
        OutputDebugStringA(E.Message.c_str());
    } catch (std::exception& E) {
      Exception Wrapped(E.what());
      if (HandlerSlot())
        HandlerSlot()(Wrapped);
      else
        OutputDebugStringA(Wrapped.Message.c_str());
    } catch (...) {
      Exception Wrapped("Unknown exception");
      if (HandlerSlot())
        HandlerSlot()(Wrapped);
      else
        OutputDebugStringA(Wrapped.Message.c_str());
    }
  } catch (...) {
    // A handler that raises must not take the callback down with it.
  }
}

// Formatted by msvcrt.dll's own _vsnprintf: the C++ headers route vsnprintf to the MinGW
// runtime's, which brings its whole printf (some 25 KB) into the program. The system's knows
// no "ll" or "z" on the Windows 9x family; the format attribute has the compiler check for
// the forms it knows. It tells no length in advance: the buffer grows until the text fits.
String Format(const char* Fmt, ...) {
  String Result(128, '\0');
  for (;;) {
    va_list Args;
    va_start(Args, Fmt);
    const int N = _vsnprintf(&Result[0], Result.size(), Fmt, Args);
    va_end(Args);
    if (N >= 0 && static_cast<size_t>(N) < Result.size()) {
      Result.resize(static_cast<size_t>(N));
      return Result;
    }
    if (Result.size() >= (1u << 24)) return String();
    Result.resize(Result.size() * 2);
  }
}

String IntToStr(long long Value) {
  char Buf[24];
  char* P = Buf + sizeof Buf;
  *--P = '\0';
  unsigned long long U = Value < 0 ? 0ull - static_cast<unsigned long long>(Value)
                                   : static_cast<unsigned long long>(Value);
  do {
    *--P = static_cast<char>('0' + U % 10);
    U /= 10;
  } while (U);
  if (Value < 0) *--P = '-';
  return P;
}

String IntToHex(unsigned long long Value, int Digits) {
  String R;
  do {
    R.insert(R.begin(), "0123456789ABCDEF"[Value & 15]);
    Value >>= 4;
  } while (Value);
  if (Digits > 0 && R.size() < static_cast<size_t>(Digits))
    R.insert(0, static_cast<size_t>(Digits) - R.size(), '0');
  return R;
}

// Value is written only on success. Trailing blanks are refused: " 12" is read, "12 " is not.
bool TryStrToInt(const String& S, int& Value) {
  size_t I = 0, N = S.size();
  while (I < N && S[I] == ' ') ++I;
  bool Neg = false;
  if (I < N && (S[I] == '+' || S[I] == '-')) {
    Neg = S[I] == '-';
    ++I;
  }
  bool Hex = false;
  if (I < N && S[I] == '$') {
    Hex = true;
    ++I;
  } else if (I + 1 < N && S[I] == '0' && (S[I + 1] == 'x' || S[I + 1] == 'X')) {
    Hex = true;
    I += 2;
  }
  if (I >= N) return false;
  unsigned long long Acc = 0;
  for (; I < N; ++I) {
    char C = S[I];
    int D;
    if (C >= '0' && C <= '9')
      D = C - '0';
    else if (Hex && C >= 'a' && C <= 'f')
      D = C - 'a' + 10;
    else if (Hex && C >= 'A' && C <= 'F')
      D = C - 'A' + 10;
    else
      return false;
    Acc = Acc * (Hex ? 16 : 10) + static_cast<unsigned long long>(D);
    // Checked after each digit, so Acc never exceeds 32 bits before the next multiplication and
    // cannot wrap however long the text is.
    if (Acc > 0xFFFFFFFFull) return false;
  }
  if (Hex) {
    // Hexadecimal covers the 32 bits: $FFFFFFFF is -1.
    unsigned int U = static_cast<unsigned int>(Acc);
    if (Neg) U = 0u - U;
    Value = static_cast<int>(U);
    return true;
  }
  if (Neg) {
    // The negative side reaches one further than the positive: "-2147483648" is accepted,
    // "2147483648" is not.
    if (Acc > 2147483648ull) return false;
    Value = static_cast<int>(-static_cast<long long>(Acc));
  } else {
    if (Acc > 2147483647ull) return false;
    Value = static_cast<int>(Acc);
  }
  return true;
}

int StrToInt(const String& S) {
  int V;
  if (!TryStrToInt(S, V)) throw EConvertError(Format("'%s' is not a valid integer value", S.c_str()));
  return V;
}

int StrToIntDef(const String& S, int Default) {
  int V;
  return TryStrToInt(S, V) ? V : Default;
}

char DecimalSeparator = '.';

void GetFormatSettings() {
  char Buf[8] = {0};
  if (GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, Buf, sizeof Buf) > 0 && Buf[0])
    DecimalSeparator = Buf[0];
  else
    DecimalSeparator = '.';
}

namespace {
// Runs GetFormatSettings during static initialization. Before that DecimalSeparator holds its
// constant '.'.
struct TFormatSettingsInit {
  TFormatSettingsInit() { GetFormatSettings(); }
} FormatSettingsInit;
}  // namespace

String FloatToStr(double Value) {
  if (std::isnan(Value)) return "NAN";
  if (std::isinf(Value)) return Value < 0 ? "-INF" : "INF";
  if (Value == 0) return "0";
  // 15 significant digits: d.dddddddddddddde[+-]x
  char Buf[64];
  _snprintf(Buf, sizeof Buf - 1, "%.14e", Value);  // the system's (see Format)
  Buf[sizeof Buf - 1] = '\0';
  String Sci = Buf;
  bool Neg = Sci[0] == '-';
  size_t Start = Neg ? 1 : 0;
  size_t EPos = Sci.find('e');
  String Digits;
  for (size_t I = Start; I < EPos; ++I)
    if (Sci[I] != '.') Digits += Sci[I];
  int Exp10 = atoi(Sci.c_str() + EPos + 1);
  while (Digits.size() > 1 && Digits.back() == '0') Digits.pop_back();
  int Exponent = Exp10 + 1;  // digits before the decimal point
  String R = Neg ? "-" : "";
  if (Exponent > 15 || Exponent < -3) {
    R += Digits[0];
    if (Digits.size() > 1) {
      R += DecimalSeparator;
      R += Digits.substr(1);
    }
    R += 'E';
    R += IntToStr(Exp10);
  } else if (Exponent <= 0) {
    R += '0';
    R += DecimalSeparator;
    R += String(static_cast<size_t>(-Exponent), '0');
    R += Digits;
  } else {
    size_t E = static_cast<size_t>(Exponent);
    if (Digits.size() <= E) {
      R += Digits + String(E - Digits.size(), '0');
    } else {
      R += Digits.substr(0, E);
      R += DecimalSeparator;
      R += Digits.substr(E);
    }
  }
  return R;
}

// msvcrt.dll's own strtod, by its own name: the C++ headers route strtod to the MinGW
// runtime's, which reads every form C99 allows (hexadecimal, INF, NAN) and brings some 14 KB
// of its own into the program. Plain decimals are all the layer reads.
extern "C" double __cdecl SystemStrtod(const char* Text, char** End) __asm__("_strtod");

double DecimalToFloat(const char* Text) { return SystemStrtod(Text, nullptr); }

bool TryStrToFloat(const String& S, double& Value) {
  size_t I = 0, N = S.size();
  while (I < N && S[I] == ' ') ++I;
  while (N > I && S[N - 1] == ' ') --N;
  String C;
  if (I < N && (S[I] == '+' || S[I] == '-')) C += S[I++];
  int Mantissa = 0;
  while (I < N && S[I] >= '0' && S[I] <= '9') C += S[I++], ++Mantissa;
  if (I < N && S[I] == DecimalSeparator) {
    C += '.';
    ++I;
    while (I < N && S[I] >= '0' && S[I] <= '9') C += S[I++], ++Mantissa;
  }
  if (Mantissa == 0) return false;
  if (I < N && (S[I] == 'e' || S[I] == 'E')) {
    C += 'e';
    ++I;
    if (I < N && (S[I] == '+' || S[I] == '-')) C += S[I++];
    int ExpDigits = 0;
    while (I < N && S[I] >= '0' && S[I] <= '9') C += S[I++], ++ExpDigits;
    if (ExpDigits == 0) return false;
  }
  if (I != N) return false;
  errno = 0;
  double V = DecimalToFloat(C.c_str());
  if (errno == ERANGE && std::isinf(V)) return false;
  Value = V;
  return true;
}

double StrToFloat(const String& S) {
  double V;
  if (!TryStrToFloat(S, V))
    throw EConvertError(Format("'%s' is not a valid floating point value", S.c_str()));
  return V;
}

double StrToFloatDef(const String& S, double Default) {
  double V;
  return TryStrToFloat(S, V) ? V : Default;
}

String AnsiUpperCase(const String& S) {
  String R = S;
  if (!R.empty()) CharUpperBuffA(&R[0], static_cast<DWORD>(R.size()));
  return R;
}

String AnsiLowerCase(const String& S) {
  String R = S;
  if (!R.empty()) CharLowerBuffA(&R[0], static_cast<DWORD>(R.size()));
  return R;
}

// CompareStringA answers 1, 2 or 3, so subtracting CSTR_EQUAL (2) gives -1, 0 or 1.
int AnsiCompareText(const String& S1, const String& S2) {
  return CompareStringA(LOCALE_USER_DEFAULT, NORM_IGNORECASE, S1.data(),
                        static_cast<int>(S1.size()), S2.data(), static_cast<int>(S2.size())) -
         CSTR_EQUAL;
}

int AnsiCompareStr(const String& S1, const String& S2) {
  return CompareStringA(LOCALE_USER_DEFAULT, 0, S1.data(), static_cast<int>(S1.size()),
                        S2.data(), static_cast<int>(S2.size())) -
         CSTR_EQUAL;
}

bool AnsiSameText(const String& S1, const String& S2) { return AnsiCompareText(S1, S2) == 0; }
bool AnsiSameStr(const String& S1, const String& S2) { return AnsiCompareStr(S1, S2) == 0; }

String UpperCase(const String& S) {
  String R = S;
  for (char& C : R)
    if (C >= 'a' && C <= 'z') C = static_cast<char>(C - 'a' + 'A');
  return R;
}

String LowerCase(const String& S) {
  String R = S;
  for (char& C : R)
    if (C >= 'A' && C <= 'Z') C = static_cast<char>(C - 'A' + 'a');
  return R;
}

int CompareText(const String& S1, const String& S2) {
  String A = UpperCase(S1), B = UpperCase(S2);
  return A.compare(B);
}

bool SameText(const String& S1, const String& S2) {
  return S1.size() == S2.size() && CompareText(S1, S2) == 0;
}

// The cast keeps characters above 127 from counting as negative, and so as blanks, where char is
// signed.
static bool IsBlank(char C) { return static_cast<unsigned char>(C) <= ' '; }

String Trim(const String& S) { return TrimLeft(TrimRight(S)); }

String TrimLeft(const String& S) {
  size_t I = 0;
  while (I < S.size() && IsBlank(S[I])) ++I;
  return S.substr(I);
}

String TrimRight(const String& S) {
  size_t N = S.size();
  while (N > 0 && IsBlank(S[N - 1])) --N;
  return S.substr(0, N);
}

int Pos(const String& SubStr, const String& S) {
  if (SubStr.empty()) return 0;
  size_t P = S.find(SubStr);
  return P == String::npos ? 0 : static_cast<int>(P) + 1;
}

// Copy("abcdef", 2, 3) is "bcd". An Index below 1 becomes 1 without shortening Count, and a Count
// past the end stops at the end.
String Copy(const String& S, int Index, int Count) {
  if (Index < 1) Index = 1;
  if (Count <= 0 || static_cast<size_t>(Index) > S.size()) return String();
  return S.substr(static_cast<size_t>(Index) - 1, static_cast<size_t>(Count));
}

bool IsValidIdent(const String& Ident) {
  if (Ident.empty()) return false;
  auto Alpha = [](char C) { return (C >= 'a' && C <= 'z') || (C >= 'A' && C <= 'Z') || C == '_'; };
  if (!Alpha(Ident[0])) return false;
  for (char C : Ident)
    if (!Alpha(C) && !(C >= '0' && C <= '9')) return false;
  return true;
}

static size_t LastDelimiter(const String& S, const char* Delims) {
  size_t P = S.find_last_of(Delims);
  return P;  // npos when none
}

String ExtractFileName(const String& FileName) {
  size_t P = LastDelimiter(FileName, "\\/:");
  return P == String::npos ? FileName : FileName.substr(P + 1);
}

String ExtractFilePath(const String& FileName) {
  size_t P = LastDelimiter(FileName, "\\/:");
  return P == String::npos ? String() : FileName.substr(0, P + 1);
}

// "C:\dir\a.txt" gives "C:\dir", but "C:\a.txt" gives "C:\" and "C:a.txt" gives "C:".
String ExtractFileDir(const String& FileName) {
  size_t P = LastDelimiter(FileName, "\\/:");
  if (P == String::npos) return String();
  // Keep the delimiter of a root ("C:\", "\").
  if (P > 0 && (FileName[P] == '\\' || FileName[P] == '/') && FileName[P - 1] != ':' )
    return FileName.substr(0, P);
  return FileName.substr(0, P + 1);
}

// The directory delimiters are searched along with the dot, so a dot in a directory name is not
// taken for an extension: "dir.x\file" has none.
String ExtractFileExt(const String& FileName) {
  size_t P = LastDelimiter(FileName, ".\\/:");
  if (P == String::npos || FileName[P] != '.') return String();
  return FileName.substr(P);
}

// Extension must bring its own dot; it is appended when the name has no extension.
String ChangeFileExt(const String& FileName, const String& Extension) {
  size_t P = LastDelimiter(FileName, ".\\/:");
  if (P == String::npos || FileName[P] != '.') return FileName + Extension;
  return FileName.substr(0, P) + Extension;
}

String IncludeTrailingPathDelimiter(const String& S) {
  if (!S.empty() && (S.back() == '\\' || S.back() == '/')) return S;
  return S + "\\";
}
