// The program's arguments as the C runtime split its wide command line
// before wWinMain, by the rules of CommandLineToArgvW, in UTF-8; element 0 is
// the program. Only in a program whose entry is wide (-municode).
#pragma once

#include <string>
#include <vector>

std::vector<std::string> ProgramArguments();
