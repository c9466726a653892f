// Names for the program's own threads, as `top -H`, `ps -L`, gdb and the sanitizers' reports show them.
#pragma once

namespace keltrane::platform {

// Names the calling thread. The kernel keeps at most 15 bytes of a name: a longer one is cut there. A failure
// (there is none on Linux for a short name) changes nothing and is not reported: a name is only a help.
void NameThisThread(const char* name);

}  // namespace keltrane::platform
