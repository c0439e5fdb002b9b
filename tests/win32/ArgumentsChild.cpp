// Writes the arguments the program took (ProgramArguments) to its standard
// output, each ended by a zero byte, for the start-up suite to compare with
// the system's split of the same command line.
#include <fcntl.h>
#include <io.h>

#include <cstdio>

#include "app/win32/ProgramArguments.h"

int wmain() {
  _setmode(_fileno(stdout), _O_BINARY);
  for (const std::string& argument : ProgramArguments()) std::fwrite(argument.c_str(), 1, argument.size() + 1, stdout);
  return 0;
}
