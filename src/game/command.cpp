/*
 * Gives each refusal its fixed text; the switch has no default, and a value outside the enum falls
 * through to "missing".
 */
#include "game/command.h"

const char* ToString(Refusal refusal) {
  switch (refusal) {
    case Refusal::None: return "none";
    case Refusal::Missing: return "missing";
    case Refusal::TooExpensive: return "too-expensive";
    case Refusal::NoRoom: return "no-room";
    case Refusal::Maxed: return "maxed";
    case Refusal::NoPair: return "no-pair";
    case Refusal::Merging: return "merging";
    case Refusal::Locked: return "locked";
  }
  return "missing";
}
