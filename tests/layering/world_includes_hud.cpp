// Must not build: The world reaches the HUD only through the engine's UI.
#include "hud/purchase_buttons.h"
