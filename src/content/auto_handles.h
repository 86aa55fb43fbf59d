#pragma once
// Smooth handles for path anchors a designer placed without handles.

#include <vector>

#include "platform/spline/path_spline.h"

namespace Pelmora::Content {

// Gives every anchor whose `automatic` entry is true a pair of handles along the direction from
// its previous to its next neighbour, each as long as needed for the segment to follow a circular
// arc through its two anchors (a third of the segment's chord on gentle turns, more on sharp
// ones). An open path's end anchors point at their single neighbour. `automatic` has one entry
// per anchor.
void SetAutomaticHandles(std::vector<Platform::PathSpline::Anchor>& anchors, const std::vector<bool>& automatic,
                         bool closed);

}  // namespace Pelmora::Content
