/*
 * Money changes go through one process-wide wallet: it is altered first, then written to the
 * store, then committed, so the commit carries the new amount. A refused charge returns before any
 * write.
 */
#include "economy/progress.h"

#include <memory>

#include "platform/engine/engine.h"

namespace {
std::unique_ptr<Wallet>& TheWallet() {
  static std::unique_ptr<Wallet> wallet = std::make_unique<Wallet>();
  return wallet;
}
const bool kWalletResets = Pelmora::Platform::Engine::AddResetHook([] { TheWallet() = std::make_unique<Wallet>(); });
}  // namespace

Wallet& Progress::wallet() {
  (void)kWalletResets;
  return *TheWallet();
}

void Progress::Commit() { Pelmora::Platform::PrefsStore::Save(); }

void Progress::Earn(double amount) {
  wallet().AddMoney(amount);
  SaveMoney();
}

bool Progress::Charge(double price) {
  if (!wallet().TrySpend(price)) return false;
  SaveMoney();
  return true;
}

void Progress::SaveMoney() {
  wallet().Write();
  Commit();
}

// With value 0 and no such key, the first read gives 0 but the second gives 1, so the 0 is still
// written.
void Progress::WriteInt(const std::string& key, int32_t value) {
  using Pelmora::Platform::PrefsStore;
  // Two defaults that differ: a key holding a string, or none, reads as neither.
  if (PrefsStore::GetInt(key, 0) == value && PrefsStore::GetInt(key, 1) == value) return;
  PrefsStore::SetInt(key, value);
}
