// Must not build: the window reads the engine's models, never a game class.
#include "hud/purchase_buttons.h"
