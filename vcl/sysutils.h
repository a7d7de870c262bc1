// String helpers, conversions and the exception hierarchy of the component layer.
#pragma once

#include <exception>
#include <string>

// Win32 maps these names to their ANSI forms by macro; the layer has members and functions of
// the same names, so the macros go once, here, before any layer header declares them. Code that
// means the Win32 functions calls RegisterClassA, GetObjectA and MessageBoxA.
#include <windows.h>
#undef RegisterClass
#undef GetObject
#undef MessageBox

using AnsiString = std::string;
using String = std::string;

// ---------------------------------------------------------------------------------------------
// Exceptions. Message is public, as the platform's exceptions have it.
class Exception : public std::exception {
public:
  explicit Exception(const String& Msg);
  ~Exception() override;
  const char* what() const noexcept override;
  virtual const char* ClassName() const { return "Exception"; }
  String Message;
};

#define KIV_DECLARE_EXCEPTION(Name, Base)                                   \
  class Name : public Base {                                                \
  public:                                                                   \
    using Base::Base;                                                       \
    const char* ClassName() const override { return #Name; }               \
  };

KIV_DECLARE_EXCEPTION(EAbort, Exception)
KIV_DECLARE_EXCEPTION(EConvertError, Exception)
KIV_DECLARE_EXCEPTION(EListError, Exception)
KIV_DECLARE_EXCEPTION(EAbstractError, Exception)
KIV_DECLARE_EXCEPTION(EInvalidOperation, Exception)
KIV_DECLARE_EXCEPTION(EInvalidCast, Exception)
KIV_DECLARE_EXCEPTION(EOutOfResources, Exception)
KIV_DECLARE_EXCEPTION(EComponentError, Exception)
KIV_DECLARE_EXCEPTION(EPropertyError, Exception)
KIV_DECLARE_EXCEPTION(EResNotFound, Exception)
KIV_DECLARE_EXCEPTION(EFilerError, Exception)
KIV_DECLARE_EXCEPTION(EReadError, EFilerError)
KIV_DECLARE_EXCEPTION(EClassNotFound, EFilerError)

class EOSError : public Exception {
public:
  EOSError(const String& Msg, unsigned long Code) : Exception(Msg), ErrorCode(Code) {}
  const char* ClassName() const override { return "EOSError"; }
  unsigned long ErrorCode;
};

// Raises the silent EAbort ("Operation aborted").
[[noreturn]] void Abort();
// Raises EOSError for GetLastError() (or Code when non-zero): "System Error.  Code: %d.\r\n%s".
[[noreturn]] void RaiseLastOSError(unsigned long Code = 0);

// Exceptions must not cross Win32 callbacks. A callback catches everything and calls
// HandleCurrentException() inside its catch block; the installed handler (the application's
// HandleException) receives it. Without a handler the message goes to OutputDebugString.
using TExceptionHandlerProc = void (*)(Exception& E);
void SetExceptionHandler(TExceptionHandlerProc Proc);
TExceptionHandlerProc GetExceptionHandler();
void HandleCurrentException() noexcept;

// ---------------------------------------------------------------------------------------------
// Formatting and conversions.
// printf's formatting as the system's C runtime (msvcrt.dll) does it: on the Windows 9x
// family that knows no "ll", "z", "j" or "t" lengths (the attribute has the compiler reject
// them; "I64" is its 64-bit length).
String Format(const char* Fmt, ...) __attribute__((format(ms_printf, 1, 2)));
String IntToStr(long long Value);
String IntToHex(unsigned long long Value, int Digits);
// Optional leading blanks, optional sign, decimal or '$'/'0x' hexadecimal, nothing after the
// digits. Raises EConvertError "'%s' is not a valid integer value".
int StrToInt(const String& S);
int StrToIntDef(const String& S, int Default);
bool TryStrToInt(const String& S, int& Value);

// The user's decimal separator, read from the locale at start-up (GetFormatSettings re-reads it).
extern char DecimalSeparator;
void GetFormatSettings();
// General format, 15 significant digits, DecimalSeparator, exponent as "1E20" / "1E-5".
String FloatToStr(double Value);
// Raises EConvertError "'%s' is not a valid floating point value".
double StrToFloat(const String& S);
double StrToFloatDef(const String& S, double Default);
bool TryStrToFloat(const String& S, double& Value);
// The value of a plain decimal number ([sign] digits [. digits] [e [sign] digits], checked by
// the caller, with '.'), through the system C runtime's strtod (errno ERANGE when out of range).
double DecimalToFloat(const char* Text);

// ---------------------------------------------------------------------------------------------
// Strings. The Ansi functions follow the user's locale; the others are ASCII only.
String AnsiUpperCase(const String& S);
String AnsiLowerCase(const String& S);
int AnsiCompareText(const String& S1, const String& S2);  // case-insensitive; <0, 0, >0
int AnsiCompareStr(const String& S1, const String& S2);
bool AnsiSameText(const String& S1, const String& S2);
bool AnsiSameStr(const String& S1, const String& S2);
String UpperCase(const String& S);
String LowerCase(const String& S);
int CompareText(const String& S1, const String& S2);
bool SameText(const String& S1, const String& S2);
String Trim(const String& S);       // drops characters <= ' ' at both ends
String TrimLeft(const String& S);
String TrimRight(const String& S);
int Pos(const String& SubStr, const String& S);                // 1-based, 0 when absent
String Copy(const String& S, int Index, int Count);            // 1-based
bool IsValidIdent(const String& Ident);

// ---------------------------------------------------------------------------------------------
// File names (backslash, slash or colon end the directory part).
String ExtractFileName(const String& FileName);
String ExtractFilePath(const String& FileName);  // with the trailing delimiter
String ExtractFileDir(const String& FileName);   // without it
String ExtractFileExt(const String& FileName);   // with the dot, "" when none
String ChangeFileExt(const String& FileName, const String& Extension);
String IncludeTrailingPathDelimiter(const String& S);
