// Must not build: Effects never know the units that carry them.
#include "world/truck.h"
