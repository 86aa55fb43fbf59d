/*
 * Builds an AnimationClip from a parsed JSON document and gathers faults as it goes, so that one
 * load can report many of them. The top-level fields are read first because the key times are
 * checked against the clip's length. Each curve is then read by itself, and a faulty one does not
 * stop those after it. The clip is handed out only if this call added no fault.
 */
#include "content/clip_loader.h"

#include <nlohmann/json.hpp>

#include "content/json_text.h"

namespace Pelmora::Content {

using nlohmann::json;
using Platform::AnimationClip;
using Platform::AnimationCurve;
using Platform::CurveInterpolation;

bool LooksLikeClip(const json& doc) { return doc.is_object() && doc.contains("curves"); }

std::unique_ptr<AnimationClip> LoadAnimationClip(const json& doc, const std::string& file, Faults& faults) {
  // The list may already hold faults from earlier loads, so success is judged by whether it grew
  // during this call, not by whether it is empty.
  size_t before = faults.size();
  auto clip = std::make_unique<AnimationClip>();
  clip->name = file;
  if (!doc.is_object()) {
    faults.Add(file, "", "a clip is a JSON object with \"length\", \"loop\" and \"curves\"");
    return nullptr;
  }
  // An unknown key is a fault, not a thing to skip, so a misspelt "lenght" is reported under its
  // own name.
  for (const auto& [key, value] : doc.items()) {
    if (key != "length" && key != "loop" && key != "curves" && key != "//") {
      faults.Add(file, key, "is not a field of a clip (length, loop, curves)");
    }
  }
  if (!doc.contains("length") || !doc["length"].is_number() || doc["length"].get<double>() < 0) {
    faults.Add(file, "length", "must be the clip's length in seconds, 0 or more");
  } else {
    clip->length = doc["length"].get<float>();
  }
  if (doc.contains("loop")) {
    if (!doc["loop"].is_boolean()) {
      faults.Add(file, "loop", "must be true or false, not " + ShortJson(doc["loop"]));
    } else {
      clip->loop = doc["loop"].get<bool>();
      // Needs the length read above, so this test has to stay after it. A length of 0 is accepted
      // for a clip that does not loop.
      if (clip->loop && clip->length <= 0) faults.Add(file, "loop", "a clip that loops needs a length above 0");
    }
  }
  const json& curves = doc["curves"];
  if (!curves.is_array()) {
    faults.Add(file, "curves", "must be a list of curves");
    return nullptr;
  }
  for (size_t i = 0; i < curves.size(); ++i) {
    const json& c = curves[i];
    std::string where = "curves[" + std::to_string(i) + "]";
    if (!c.is_object()) {
      faults.Add(file, where, "must be an object with \"property\" and \"keys\"");
      continue;
    }
    AnimationCurve curve;
    for (const auto& [key, value] : c.items()) {
      if (key != "path" && key != "property" && key != "interpolation" && key != "keys" && key != "//") {
        faults.Add(file, where + "." + key, "is not a field of a curve (path, property, interpolation, keys)");
      }
    }
    if (c.contains("path")) {
      if (c["path"].is_string()) {
        curve.path = c["path"].get<std::string>();
      } else {
        faults.Add(file, where + ".path", "must be a text of object names joined by '/'");
      }
    }
    // A curve with a bad property still has its interpolation and keys checked, so all of its
    // faults appear in one load.
    if (!c.contains("property") || !c["property"].is_string() ||
        !Platform::IsAnimatableProperty(c["property"].get<std::string>())) {
      faults.Add(file, where + ".property",
                 "must be one of active, localPosition.x/y/z, localScale, localScale.x/y/z, localRotation.x/y/z, "
                 "color.r/g/b/a, alpha, shown" +
                     (c.contains("property") ? ", not " + ShortJson(c["property"]) : std::string()));
    } else {
      curve.property = c["property"].get<std::string>();
    }
    if (c.contains("interpolation")) {
      const json& k = c["interpolation"];
      if (k == "linear") {
        curve.interpolation = CurveInterpolation::Linear;
      } else if (k == "smooth") {
        curve.interpolation = CurveInterpolation::Smooth;
      } else if (k == "step") {
        curve.interpolation = CurveInterpolation::Step;
      } else {
        faults.Add(file, where + ".interpolation", "must be \"linear\", \"smooth\" or \"step\", not " + ShortJson(k));
      }
    }
    // Comes after the "interpolation" field is read so that it wins: a step property steps even if
    // the file says "linear" or "smooth".
    if (Platform::IsStepProperty(curve.property)) curve.interpolation = CurveInterpolation::Step;
    // Null stands for a missing field, so the test below can treat missing, wrongly typed and
    // empty keys as one fault.
    const json* keys = c.contains("keys") ? &c["keys"] : nullptr;
    if (!keys || !keys->is_array() || keys->empty()) {
      faults.Add(file, where + ".keys", "must be a list of one or more [seconds, value] keys");
      continue;
    }
    for (size_t k = 0; k < keys->size(); ++k) {
      const json& key = (*keys)[k];
      std::string at = where + ".keys[" + std::to_string(k) + "]";
      if (!key.is_array() || key.size() != 2 || !key[0].is_number() || !key[1].is_number()) {
        faults.Add(file, at, "must be [seconds, value], not " + ShortJson(key));
        continue;
      }
      // The length was rounded to float in the same way, so a last key written with the same
      // decimals as the length compares equal and passes.
      float t = key[0].get<float>();
      if (t < 0 || t > clip->length) {
        faults.Add(file, at, "time " + ShortJson(key[0]) + " is outside the clip (0 to its length)");
      } else if (!curve.keys.empty() && t <= curve.keys.back().time) {
        faults.Add(file, at, "time " + ShortJson(key[0]) + " does not come after the key before it");
      }
      // A key with a faulty time is stored as well, and the next one is compared with it. Times 0,
      // 2, 1, 1.5 give a single fault, at 1, since 1.5 comes after 1. Equal times count as a
      // fault. A malformed key is not stored, so the next is compared with the last well-formed
      // one.
      curve.keys.push_back({t, key[1].get<float>()});
    }
    clip->curves.push_back(std::move(curve));
  }
  // Curves with faults may be in the clip by now; returning null drops them together with the good
  // ones.
  if (faults.size() != before) return nullptr;
  return clip;
}

}  // namespace Pelmora::Content
