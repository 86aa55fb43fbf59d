#pragma once
// A player action is one command. A command can be asked what it would cost and whether it may
// run (Query) without doing anything; run (Execute), it checks again, then charges, changes
// levels and units, and everything it saved is committed in one transaction, in the frame of the
// action. The caller gets a result to show; the design's listeners (the buttons' click handlers)
// are thin callers of commands, and front ends, the bot and scripts ask Query, never a label.
//
// Adding a command (collecting away earnings, changing a setting, winning a village, ...):
//   1. Put it in the lowest layer that sees everything it changes: purchases of the village
//      here in game/, a setting next to its manager in shell/.
//   2. Write a small class holding references to what it acts on, with
//        CommandQuery Query() const;         // refusal and price; changes nothing
//        void Apply(const CommandQuery& q);  // only called when q.allowed()
//      Apply charges through Progress::wallet(), writes its keys with the components' own
//      save operations (they commit through Progress::Commit) and changes nothing else.
//   3. Call it as `CommandResult r = Execute(MyCommand{...});` from its button's listener and
//      refresh what shows it from `r`. Add a Refusal only when no existing one says why.
//   4. Test Query and Execute with the smallest scene, and that a refused command changes
//      nothing.

#include <cstdint>
#include <utility>

#include "economy/progress.h"

// Why a command may not run now.
enum class Refusal : int32_t {
  None,          // it may run
  Missing,       // what it acts on is not in the scene
  TooExpensive,  // the price is above the money
  NoRoom,        // every path of the arena is full
  Maxed,         // the level is at the top of its table
  NoPair,        // no tier has three dragons to merge
  Merging,       // a merge is under way
  Locked,        // the boost is locked until a dragon reaches the new arena's farmers
};

// "none", "missing", "too-expensive", "no-room", "maxed", "no-pair", "merging", "locked".
const char* ToString(Refusal refusal);

struct CommandQuery {
  Refusal refusal = Refusal::Missing;
  double price = 0;  // what it would charge; 0 for a free action
  bool allowed() const { return refusal == Refusal::None; }
};

struct CommandResult {
  bool done = false;
  Refusal refusal = Refusal::Missing;  // None when done
  double paid = 0;
};

// Runs `command` as one transaction: queries it, applies it when allowed. A refused command
// changes nothing.
template <class C>
CommandResult Execute(C&& command) {
  Progress::Transaction transaction;
  const CommandQuery query = std::as_const(command).Query();
  if (!query.allowed()) return {false, query.refusal, 0};
  command.Apply(query);
  return {true, Refusal::None, query.price};
}
