// Must not build: the commands sit below the HUD, which presents them and calls them.
#include "hud/ui_manager.h"
