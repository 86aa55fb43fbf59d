#pragma once
// The rules of earning while away, read from data/offline.json.

#include "platform/engine/asset.h"

class OfflineRules : public Pelmora::Platform::DataAsset {
 public:
  // Longest time away that earns, in hours; 8.
  double capHours = 8;
  // Share of the village's income paid for the time away, 0..1; 1.
  double incomeShare = 1;
  // Shortest time away that earns and is shown, in seconds; 60.
  double minimumSeconds = 60;
};
