#pragma once
// The real cause of a failed start, said plainly: a limit on the program's
// memory (ulimit -v) shows as a terminal that cannot be set up or a thread
// that cannot be started, which is what the user must be told of.
#include <cstddef>
#include <string>

namespace con {

// "" when the address space is unlimited, else " (ulimit -v limits the
// program to N kB)": what to add to a failure that lack of memory explains.
// Written into `out` (at most `size` bytes, ended by NUL) without taking
// memory, for a program that has none left.
const char* memory_limit_note(char* out, std::size_t size);

// Called as the program's own code begins: from then on a failure to
// allocate is caught and told where it happens.  Until then, a static that
// cannot be made for want of memory ends the program with status 1 and a
// message, not an abort.
void main_reached();

// Why the terminal could not be set up, from setupterm's errno and error
// code: no memory for its description, an unknown terminal type, or no
// terminfo description at all.
std::string terminal_failure(int setup_errno, int setup_err);

}  // namespace con
