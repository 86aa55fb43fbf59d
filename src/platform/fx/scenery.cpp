/*
 * Hands the settings of the ground track and of the sky with its haze to a field visitor, each
 * under its member's name, in order of declaration.
 */
#include "platform/fx/scenery.h"

namespace Pelmora::Platform {

void PathTrack::DeclareFields(FieldVisitor& fields) {
  fields("path", path);
  fields("width", width);
  fields("color", color);
  fields("groundHeight", groundHeight);
  fields("markers", markers);
  fields("markerColor", markerColor);
  fields("markerRadius", markerRadius);
}

void Atmosphere::DeclareFields(FieldVisitor& fields) {
  fields("skyTop", skyTop);
  fields("skyHorizon", skyHorizon);
  fields("fogStart", fogStart);
  fields("fogEnd", fogEnd);
}

}  // namespace Pelmora::Platform
