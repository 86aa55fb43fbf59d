#include "content/data_set.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "content/balance_loader.h"
#include "content/clip_loader.h"
#include "content/content_rules.h"
#include "content/json_text.h"
#include "content/scene_file_builder.h"
#include "economy/offline_rules.h"
#include "platform/engine/scene_manager.h"

namespace Pelmora::Content {

using nlohmann::json;
using Platform::GameObject;

namespace {

const char kSceneList[] = "scenes.json";

std::string Quoted(const std::string& s) { return "\"" + ShownInput(s) + "\""; }

// nlohmann's "[json.exception.parse_error.101] parse error at line 3, column 5: syntax error ..."
// as "line 3, column 5: syntax error ...".
std::string SyntaxFault(const json::parse_error& e) {
  std::string what = e.what();
  const std::string marker = "parse error at ";
  if (size_t at = what.find(marker); at != std::string::npos) {
    what = what.substr(at + marker.size());
  } else if (size_t at2 = what.find("] "); at2 != std::string::npos) {
    what = what.substr(at2 + 2);
  }
  // The token the parser read last is the input itself: quoted short, like any input.
  const std::string last = "last read: '";
  if (size_t at = what.find(last); at != std::string::npos) {
    std::string token = what.substr(at + last.size());
    if (!token.empty() && token.back() == '\'') token.pop_back();
    what = what.substr(0, at + last.size()) + ShownInput(token) + "'";
  }
  return ShownInput(what).size() > 200 ? what.substr(0, 200) + "..." : what;
}

}  // namespace

class DataSet::Context : public BuildContext {
 public:
  explicit Context(DataSet& owner) : _owner(owner) {}

  // Sends faults to `faults` until the guard returned goes.
  struct [[nodiscard]] Using {
    Context& context;
    ~Using() { context._faults = &context._discard; }
  };
  Using Use(Faults& faults) {
    _faults = &faults;
    return {*this};
  }
  Faults& faults() override { return *_faults; }

  const json* Document(const std::string& file, std::string& fault) override {
    auto it = _documents.find(file);
    if (it == _documents.end()) {
      Parsed parsed;
      if (std::optional<std::string> text = Text(file, parsed.readFault)) {
        try {
          std::vector<std::string> duplicates;
          parsed.doc = std::make_unique<json>(ParseJsonNoDuplicates(*text, duplicates));
          for (const std::string& key : duplicates) {
            _faults->Add(file, "", "the key " + key + " appears twice in one object (only one may be given)");
          }
        } catch (const json::parse_error& e) {
          _faults->Add(file, "", SyntaxFault(e));
        }
      }
      it = _documents.emplace(file, std::move(parsed)).first;
    }
    fault = it->second.readFault;
    return it->second.doc.get();
  }

  // The parsed files are wanted only while a check or a build runs (parsed, they take several
  // times their text's memory): between them they go, and the next build parses the few files it
  // reads again. A data folder's texts stay as they were read, so later builds read what was
  // checked whatever becomes of the folder; the embedded data is read again from the program.
  // With `keepScenes`, the scene files stay parsed: each is built again whenever the player comes
  // back to its village, and a game that plays on goes round them all. Their faults were all
  // reported by the check at load, which a data set with faults does not pass.
  void ForgetDocuments(bool keepScenes = false) {
    if (!keepScenes) return _documents.clear();
    std::erase_if(_documents, [&](const auto& document) {
      const std::string& file = document.first;
      return !document.second.doc || std::none_of(_owner._scenes.begin(), _owner._scenes.end(),
                                                  [&](const SceneEntry& e) { return e.file == file; });
    });
  }

  GameObject* TemplateRoot(const std::string& file, std::string& fault) override {
    if (auto it = _templateRoots.find(file); it != _templateRoots.end()) {
      if (!it->second.root) fault = it->second.readFault;
      return it->second.root;
    }
    // Registered before the build, so that templates referring to each other find each other.
    std::vector<std::string> stack;
    _templateRoots[file] = {};
    BuiltObjects built = BuildFile(*this, file, _owner._templates, nullptr, stack, true);
    _templateRoots[file] = {built.root, built.readFault};
    if (built.root) CheckAnimators(built, file, *_faults);
    if (!built.root) fault = built.readFault;
    return built.root;
  }

  bool SetAsset(Platform::FieldRef field, const std::string& file, std::string& fault) override {
    // A unit catalogue is an object with a "tracks" list; anything else is read as a balance table.
    std::string readFault;
    const json* doc = Document(file, readFault);
    if (!doc) {
      fault = readFault;
      return false;
    }
    if (LooksLikeClip(*doc)) {
      const Platform::AnimationClip* clip = Clip(file, *doc);
      if (!clip) {
        fault = "";
        return false;
      }
      // The clip's own type is const; the reference takes it as it is.
      if (!static_cast<const Platform::AssetOps*>(field.ops)->set(field.ptr,
                                                                  const_cast<Platform::AnimationClip*>(clip))) {
        fault = "is an animation clip, which does not fit this field";
        return false;
      }
      return true;
    }
    const bool catalogue = doc->is_object() && doc->contains("tracks");
    // The away rules are an object with "capHours".
    if (doc->is_object() && doc->contains("capHours")) {
      OfflineRules* rules = MutableOfflineRules(file, *doc, fault);
      if (!rules) return false;
      if (!static_cast<const Platform::AssetOps*>(field.ops)->set(field.ptr, rules)) {
        fault = "is read as the away rules, which do not fit this field";
        return false;
      }
      return true;
    }
    Platform::DataAsset* asset = catalogue ? static_cast<Platform::DataAsset*>(MutableCatalogue(file, fault))
                                           : static_cast<Platform::DataAsset*>(MutableTable(file, fault));
    if (!asset) return false;
    if (!static_cast<const Platform::AssetOps*>(field.ops)->set(field.ptr, asset)) {
      fault = catalogue ? "is a unit catalogue, which does not fit this field"
                        : "is read as a balance table, which does not fit this field";
      return false;
    }
    return true;
  }

  const GameBalanceData* BalanceTable(const std::string& file, std::string& fault) { return MutableTable(file, fault); }
  const TracksData* UnitCatalogue(const std::string& file, std::string& fault) { return MutableCatalogue(file, fault); }

 private:
  // The clip of `file`, read once; null (its faults reported once) when it is not sound.
  const Platform::AnimationClip* Clip(const std::string& file, const json& doc) {
    if (auto it = _clips.find(file); it != _clips.end()) return it->second.get();
    return (_clips[file] = LoadAnimationClip(doc, file, *_faults)).get();
  }

  GameBalanceData* MutableTable(const std::string& file, std::string& fault) {
    if (auto it = _tables.find(file); it != _tables.end()) {
      if (!it->second) fault = "";
      return it->second.get();
    }
    std::unique_ptr<GameBalanceData>& slot = _tables[file];
    std::optional<std::string> text = _owner._files.Read(file, fault);
    if (!text) {
      _tables.erase(file);
      return nullptr;
    }
    try {
      slot = std::make_unique<GameBalanceData>(LoadGameBalanceData(*text, file));
      slot->name = file;
    } catch (const std::runtime_error& e) {
      _faults->AddLine(e.what());
      fault = "";
    }
    return slot.get();
  }

  TracksData* MutableCatalogue(const std::string& file, std::string& fault) {
    if (auto it = _catalogues.find(file); it != _catalogues.end()) {
      if (!it->second) fault = "";
      return it->second.get();
    }
    std::string readFault;
    const json* doc = Document(file, readFault);
    if (!doc) {
      fault = readFault;
      if (!readFault.empty()) return nullptr;  // named again by the next place that uses it
      _catalogues[file] = nullptr;
      return nullptr;
    }
    auto catalogue = std::make_unique<TracksData>();
    catalogue->name = file;
    bool ok = true;
    if (!doc->is_object() || !doc->contains("tracks") || !(*doc)["tracks"].is_array() || doc->size() != 1) {
      _faults->Add(file, "", "a unit catalogue is a JSON object with one \"tracks\" list of template file names");
      ok = false;
    } else {
      const json& tracks = (*doc)["tracks"];
      for (size_t i = 0; i < tracks.size(); ++i) {
        std::string where = "tracks[" + std::to_string(i) + "]";
        if (!tracks[i].is_string()) {
          _faults->Add(file, where, "must be a template's file name, not " + ShortJson(tracks[i]));
          ok = false;
          continue;
        }
        std::string name = tracks[i].get<std::string>();
        std::string templateFault;
        GameObject* root = TemplateRoot(name, templateFault);
        Truck::Truck* unit = root ? root->GetComponent<Truck::Truck>() : nullptr;
        if (!root) {
          if (!templateFault.empty()) _faults->Add(file, where, Quoted(name) + " " + templateFault);
          ok = false;
        } else if (!unit) {
          _faults->Add(file, where, Quoted(name) + " has no unit (Dragon or Farmer) on its root object");
          ok = false;
        } else {
          catalogue->tracks.emplace_back(unit);
        }
      }
    }
    if (!ok) catalogue.reset();
    fault = "";
    return (_catalogues[file] = std::move(catalogue)).get();
  }

  // {"capHours": hours > 0, "incomeShare": 0..1, "minimumSeconds": seconds >= 0}; each optional
  // but capHours, each a number.
  OfflineRules* MutableOfflineRules(const std::string& file, const json& doc, std::string& fault) {
    if (auto it = _offlineRules.find(file); it != _offlineRules.end()) {
      if (!it->second) fault = "";
      return it->second.get();
    }
    auto rules = std::make_unique<OfflineRules>();
    rules->name = file;
    bool ok = true;
    auto number = [&](const char* key, double& out, double low, double high, const char* range) {
      if (!doc.contains(key)) return;
      const json& v = doc[key];
      if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < low || v.get<double>() > high) {
        _faults->Add(file, key, std::string("must be a number ") + range + ", not " + ShortJson(v));
        ok = false;
        return;
      }
      out = v.get<double>();
    };
    number("capHours", rules->capHours, 0, 24 * 365, "from 0 to 8760 (hours)");
    number("incomeShare", rules->incomeShare, 0, 1, "from 0 to 1");
    number("minimumSeconds", rules->minimumSeconds, 0, 86400, "from 0 to 86400 (seconds)");
    for (const auto& [key, value] : doc.items()) {
      if (key != "capHours" && key != "incomeShare" && key != "minimumSeconds" && key != "//") {
        _faults->Add(file, key, "is not an away rule (capHours, incomeShare, minimumSeconds)");
        ok = false;
      }
    }
    if (!ok) rules.reset();
    fault = "";
    return (_offlineRules[file] = std::move(rules)).get();
  }

  std::optional<std::string> Text(const std::string& file, std::string& fault) {
    if (!_owner._files.fromDisk()) return _owner._files.Read(file, fault);
    if (auto it = _texts.find(file); it != _texts.end()) return it->second;
    std::optional<std::string> text = _owner._files.Read(file, fault);
    if (text) _texts.emplace(file, *text);
    return text;
  }

  struct Parsed {
    std::unique_ptr<json> doc;  // null when unreadable or not valid JSON
    std::string readFault;      // why it could not be read
  };

  DataSet& _owner;
  Faults _discard;  // faults outside any check; never read
  Faults* _faults = &_discard;
  std::map<std::string, Parsed> _documents;
  std::map<std::string, std::string> _texts;  // a data folder's files as first read
  struct TemplateEntry {
    GameObject* root = nullptr;  // null while building or when it failed
    std::string readFault;       // why the file could not be read
  };
  std::map<std::string, TemplateEntry> _templateRoots;
  std::map<std::string, std::unique_ptr<GameBalanceData>> _tables;
  std::map<std::string, std::unique_ptr<TracksData>> _catalogues;
  std::map<std::string, std::unique_ptr<OfflineRules>> _offlineRules;
  std::map<std::string, std::unique_ptr<Platform::AnimationClip>> _clips;
};

DataSet::DataSet(DataFiles files) : _files(std::move(files)), _context(std::make_unique<Context>(*this)) {}

DataSet::~DataSet() = default;

std::shared_ptr<DataSet> DataSet::Load(const std::string& dataDir) { return Load(dataDir, {}); }

std::shared_ptr<DataSet> DataSet::Load(const std::string& dataDir, const DataFiles::Replaced& replaced) {
  std::shared_ptr<DataSet> data(new DataSet(DataFiles(dataDir, replaced)));
  Faults faults;
  data->CheckAll(faults);
  if (!faults.empty()) throw DataError(faults.Take());
  data->_context->ForgetDocuments(true);
  return data;
}

std::vector<std::string> DataSet::Check(const std::string& dataDir) {
  DataSet data{DataFiles(dataDir)};
  Faults faults;
  data.CheckAll(faults);
  return faults.Take();
}

void DataSet::CheckAll(Faults& faults) {
  auto using_ = _context->Use(faults);
  _scenes.clear();
  std::string readFault;
  const json* list = _context->Document(kSceneList, readFault);
  if (!list) {
    if (!readFault.empty()) {
      faults.Add(kSceneList, "", (_files.fromDisk() ? "in " + Quoted(_files.dir()) + ": " : "") + readFault);
    }
    return;
  }
  if (!list->is_object() || !list->contains("scenes") || !(*list)["scenes"].is_array() || list->size() != 1) {
    faults.Add(kSceneList, "", "must be a JSON object with one \"scenes\" list");
    return;
  }
  const json& scenes = (*list)["scenes"];
  if (scenes.empty()) faults.Add(kSceneList, "scenes", "lists no scene");
  for (size_t i = 0; i < scenes.size(); ++i) {
    std::string where = "scenes[" + std::to_string(i) + "]";
    const json& s = scenes[i];
    if (!s.is_object() || !s.contains("name") || !s.contains("file") || !s["name"].is_string() ||
        !s["file"].is_string() || s.size() != 2) {
      faults.Add(kSceneList, where, "must be {\"name\": text, \"file\": scene file name}");
      _scenes.push_back({"", ""});
      continue;
    }
    _scenes.push_back({s["name"].get<std::string>(), s["file"].get<std::string>()});
  }
  for (size_t i = 0; i < _scenes.size(); ++i) {
    if (_scenes[i].file.empty()) continue;
    Platform::Scene scratch(_scenes[i].name);
    std::vector<std::string> stack;
    BuiltObjects built = BuildFile(*_context, _scenes[i].file, scratch, nullptr, stack, false);
    if (!built.readFault.empty()) {
      faults.Add(kSceneList, "scenes[" + std::to_string(i) + "].file", Quoted(_scenes[i].file) + " " + built.readFault);
      continue;
    }
    CheckSceneRules(built, _scenes[i].file, faults, static_cast<int>(_scenes.size()));
  }
  // Files no scene reaches are still read, so that a broken one does not wait to be used.
  for (const std::string& file : _files.List()) {
    std::string unread;
    _context->Document(file, unread);
  }
}

void DataSet::BuildScene(int buildNumber, Platform::Scene& scene) {
  if (buildNumber < 0 || buildNumber >= sceneCount()) {
    throw std::out_of_range("DataSet::BuildScene: no scene with build number " + std::to_string(buildNumber));
  }
  Faults faults;
  auto using_ = _context->Use(faults);
  std::vector<std::string> stack;
  BuiltObjects built = BuildFile(*_context, sceneFile(buildNumber), scene, nullptr, stack, false);
  if (!built.readFault.empty()) faults.Add(sceneFile(buildNumber), "", built.readFault);
  _context->ForgetDocuments(faults.empty());
  if (!faults.empty()) throw DataError(faults.Take());
}

namespace {
// Runs `look` (a lookup of the context) with its faults collected; the first becomes `fault` when
// the lookup gave no reason of its own.
template <class Context, class Look>
auto Looked(Context& context, std::string& fault, Look look) {
  Faults faults;
  auto using_ = context.Use(faults);
  auto* found = look();
  if (!faults.empty() && fault.empty()) fault = faults.lines().front();
  return found;
}
}  // namespace

const GameBalanceData* DataSet::BalanceTable(const std::string& file, std::string& fault) {
  return Looked(*_context, fault, [&] { return _context->BalanceTable(file, fault); });
}

const TracksData* DataSet::UnitCatalogue(const std::string& file, std::string& fault) {
  return Looked(*_context, fault, [&] { return _context->UnitCatalogue(file, fault); });
}

GameObject* DataSet::TemplateRoot(const std::string& file, std::string& fault) {
  return Looked(*_context, fault, [&] { return _context->TemplateRoot(file, fault); });
}

std::shared_ptr<DataSet> LoadDataSet(const std::string& dataDir, const DataFiles::Replaced& replaced) {
  return DataSet::Load(dataDir, replaced);
}

std::vector<std::string> CheckData(const std::string& dataDir) { return DataSet::Check(dataDir); }

void RegisterScenes(const std::shared_ptr<DataSet>& data) {
  for (int i = 0; i < data->sceneCount(); ++i) {
    Platform::SceneManager::RegisterScene(i, data->sceneName(i),
                                          [data, i](Platform::Scene& scene) { data->BuildScene(i, scene); });
  }
}

}  // namespace Pelmora::Content
