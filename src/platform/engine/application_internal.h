#pragma once
// Engine side of Application: the frame loop's own flags (part of the engine's state).

namespace Pelmora::Platform {

struct ApplicationState {
  bool inFrame = false;      // a frame is being run
  bool quitting = false;     // Quit has run
  bool quitPending = false;  // Quit was asked for during the frame
  // The trigger pass of step 2; null until the physics layer installs it with its first collider.
  void (*triggerPass)() = nullptr;
};

}  // namespace Pelmora::Platform
