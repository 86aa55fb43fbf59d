#pragma once
// The program: reads the command line, runs the command, turns every failure into one line on
// standard error and an exit code (0 done, 1 failed at run time, 2 usage or data error).

#include <string>
#include <vector>

namespace Pelmora::App {

// Runs the program with `args` (without its name). Returns the exit code.
int RunCommandLine(const std::vector<std::string>& args);

}  // namespace Pelmora::App
