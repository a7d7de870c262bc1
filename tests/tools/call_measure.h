// The call thunk shared by the library tests.
#pragma once

// Calls fn(argv[0..argc-1]) and tells how many bytes of arguments the callee removed from the
// stack: 4 * argc for the standard calling convention, 0 for the C one.
extern "C" unsigned kiv_call_measure(void* fn, int argc, const unsigned* argv, int* popped);
asm(R"(
  .text
  .globl _kiv_call_measure
_kiv_call_measure:
  pushl %ebp
  movl %esp, %ebp
  pushl %esi
  movl %esp, %esi
  movl 12(%ebp), %ecx
  movl 16(%ebp), %edx
1:
  testl %ecx, %ecx
  jz 2f
  decl %ecx
  pushl (%edx,%ecx,4)
  jmp 1b
2:
  call *8(%ebp)
  movl %esi, %ecx
  subl %esp, %ecx
  movl 12(%ebp), %edx
  shll $2, %edx
  subl %ecx, %edx
  movl 20(%ebp), %ecx
  movl %edx, (%ecx)
  movl %esi, %esp
  popl %esi
  popl %ebp
  ret
)");
