#pragma once
// The one owner of the player's progress: the wallet, and when what the game wrote to the store
// becomes durable.
//
// What it promises:
// - A player action is one transaction. A click runs all its listeners inside one batch of the
//   store, and a command (game/command.h) opens a Transaction of its own: every value the action
//   changes (money, levels, dragon counts, the camera view, a merge in flight) is committed
//   together, in the frame of the action, or not at all.
// - A payment writes the money at once but commits it with the rest of its frame, after the
//   frame's last step: never inside the trigger pass, at most one commit per frame.
// - Outside any action or frame (a tool, a test), Commit commits at once.
// What can still be lost: a kill loses nothing committed; a power cut can lose the actions since
// the store's last checkpoint.

#include <cstdint>
#include <string>

#include "economy/wallet.h"
#include "platform/prefs/prefs_store.h"

class Progress {
 public:
  Progress() = delete;

  // The game's money. Put back to 0 with no listeners by the engine's Reset.
  static Wallet& wallet();

  // Commits what the game wrote to the store: now, or with the action or frame under way.
  static void Commit();

  // An income payment: adds `amount` to the wallet and saves the money (committed with its
  // frame).
  static void Earn(double amount);
  // A charge: takes `price` when the wallet holds it and saves the money; false, changing
  // nothing, when it does not.
  static bool Charge(double price);
  // Saves the wallet's money as it is.
  static void SaveMoney();

  // Sets `key` to `value` unless the store holds that integer already: an action's commit then
  // carries only what it changed (an add-dragon purchase 3 keys, not the 16 its saves write).
  static void WriteInt(const std::string& key, int32_t value);

  // One player action: everything committed during its life is one commit, at its end. Nests.
  using Transaction = Pelmora::Platform::PrefsStore::Batch;
};
