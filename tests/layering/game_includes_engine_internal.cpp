// Must not build: Game code never calls the engine's frame loop.
#include "platform/engine/engine_core_internal.h"
