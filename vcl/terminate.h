// What the program shows when an exception ends it (the runtime's terminate handler: an
// exception thrown where nothing may be thrown, or none caught): a message box with the
// exception's message, then the program aborts. The runtime's own handler would print the
// demangled type name on a console that a windowed program does not have, and link in the
// name demangler for it.
#pragma once

#include <cstddef>

// The text of the box, for the exception being handled (if any), into Buffer (cut to Size).
void TerminateMessage(char* Buffer, size_t Size);
