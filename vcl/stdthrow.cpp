// The C++ runtime's throw helpers (the standard containers and strings call them for a bad
// index, a size beyond the maximum, a failed allocation). The runtime's own copies throw the
// standard logic_error and runtime_error classes, whose messages are copy-on-write strings of
// their own: with them come that string's whole implementation and its instantiations, some
// 50 KB of the program. These throw exceptions derived from std::exception that carry the
// same message (a literal of the runtime, or its formatted index message) without a string.
// Defining every helper of the runtime's object keeps that object out of the link.
#include <bits/functexcept.h>

#include <cstdarg>
#include <cstddef>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

// The helper's message: the literal it was given, or the formatted one held in the exception.
class TRuntimeError : public std::exception {
public:
  explicit TRuntimeError(const char* Message) : FMessage(Message ? Message : "") {}
  const char* what() const noexcept override { return FMessage; }

protected:
  const char* FMessage;
};

// The index messages are formatted with the runtime's small subset of printf: %s, %zu (and %lu,
// %u), %%. A message longer than the buffer is cut.
class TFormattedError : public TRuntimeError {
public:
  TFormattedError(const char* Format, va_list Args) : TRuntimeError(FBuffer) {
    size_t N = 0;
    auto Put = [&](char C) {
      if (N + 1 < sizeof FBuffer) FBuffer[N++] = C;
    };
    for (const char* F = Format ? Format : ""; *F; ++F) {
      if (*F != '%') {
        Put(*F);
        continue;
      }
      ++F;
      while (*F == 'z' || *F == 'l') ++F;
      if (*F == 's') {
        for (const char* S = va_arg(Args, const char*); S && *S; ++S) Put(*S);
      } else if (*F == 'u' || *F == 'd') {
        char Digits[24];
        int D = 0;
        size_t V = va_arg(Args, size_t);
        do {
          Digits[D++] = static_cast<char>('0' + V % 10);
          V /= 10;
        } while (V);
        while (D) Put(Digits[--D]);
      } else if (*F == '%') {
        Put('%');
      } else {
        if (!*F) break;
        Put('%');
        Put(*F);
      }
    }
    FBuffer[N] = '\0';
  }
  TFormattedError(const TFormattedError& Other) noexcept : TRuntimeError(FBuffer) {
    for (size_t I = 0; I < sizeof FBuffer; ++I) FBuffer[I] = Other.FBuffer[I];
  }

private:
  char FBuffer[256];
};

}  // namespace

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* S) { throw TRuntimeError(S); }
void __throw_domain_error(const char* S) { throw TRuntimeError(S); }
void __throw_invalid_argument(const char* S) { throw TRuntimeError(S); }
void __throw_length_error(const char* S) { throw TRuntimeError(S); }
void __throw_out_of_range(const char* S) { throw TRuntimeError(S); }
void __throw_runtime_error(const char* S) { throw TRuntimeError(S); }
void __throw_range_error(const char* S) { throw TRuntimeError(S); }
void __throw_overflow_error(const char* S) { throw TRuntimeError(S); }
void __throw_underflow_error(const char* S) { throw TRuntimeError(S); }

void __throw_out_of_range_fmt(const char* Format, ...) {
  va_list Args;
  va_start(Args, Format);
  TFormattedError E(Format, Args);
  va_end(Args);
  throw E;
}

}  // namespace std
