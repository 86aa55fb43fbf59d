// Must not build: The core library knows no game rule.
#include "economy/game_balance_manager.h"
