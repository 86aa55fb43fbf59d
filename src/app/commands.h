#pragma once
// The program: reads the command line, runs the command, turns every failure into one line on
// standard error and an exit code (0 done, 1 failed at run time, 2 usage or data error).

#include <string>
#include <vector>

namespace Pelmora::App {

class WindowFrontEnd;

// Runs the program with `args` (without its name). Returns the exit code. With a window front
// end, its options are taken first and play goes to the window when it wants it.
int RunCommandLine(const std::vector<std::string>& args, WindowFrontEnd* window = nullptr);

}  // namespace Pelmora::App
