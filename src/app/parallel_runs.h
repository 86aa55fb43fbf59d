#pragma once
// Several runs at once, each in a process of its own, with their progress reported back.

#include <functional>
#include <vector>

namespace Pelmora::App {

// Sends the progress of one run to the parent: the amount done so far (simulated seconds).
using ProgressReport = std::function<void(double done)>;
// One run, in its own process: returns its exit code.
using RunWork = std::function<int(int index, const ProgressReport& report)>;
// Told in the parent whenever a run reported: the sum of every run's latest amount done.
using ProgressSum = std::function<void(double done)>;

// Runs `work` for index 0 .. count-1, each in a forked child process, at most `jobs` at once,
// in index order. A run that throws prints its message on standard error and exits with 1.
// Returns the exit code of every run (a run killed by a signal counts as 128 + the signal).
// Throws RunError when no process can be started.
std::vector<int> RunInProcesses(int count, int jobs, const RunWork& work, const ProgressSum& progress);

}  // namespace Pelmora::App
