#pragma once
// The window as the app sees it: an interface that the pelmora executable fills in with the
// front end of render/ (which the app itself never links). Without one, play is the terminal's.

#include <string>
#include <vector>

namespace Pelmora::App {

class GameSession;

class WindowFrontEnd {
 public:
  virtual ~WindowFrontEnd() = default;

  // Takes the window's own options out of `args` and keeps them; returns the others in order.
  // A bad option throws UsageError naming it.
  virtual std::vector<std::string> TakeOptions(const std::vector<std::string>& args) = 0;
  // Whether a game played now goes to the window: asked for, or a display is there. When it
  // does not although it could have, `whyNot` says why (the terminal takes over).
  virtual bool WantsWindow(std::string& whyNot) = 0;
  // Whether this run plays in memory, leaving the save alone (screenshots and benchmarks).
  virtual bool InMemory() const = 0;
  // Whether the run only renders a picture (--screenshot, with --after and --size at most),
  // which a script may end with.
  virtual bool TakesPictureOnly() const = 0;
  // Tells the player in a message box why the game cannot start (the same line also goes to
  // standard error).
  virtual void ShowError(const std::string& message) = 0;
  // The window's lines for --help.
  virtual std::string Help() const = 0;
  // Plays the session in the window (or renders its screenshot, or its frame benchmark).
  // Returns the exit code; a failure throws std::runtime_error.
  virtual int Play(GameSession& session) = 0;
};

}  // namespace Pelmora::App
