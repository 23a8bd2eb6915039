/*
 * Keeps the layer names in a vector whose indices are the drawing order, beside a set of unknown
 * names already reported. Both belong to one part of the current Runtime, fetched again on each
 * call, so nothing is held in statics here. Lookups are linear searches by exact name.
 */
#include "engine/draw/SortingLayers.h"

#include <algorithm>
#include <set>

#include "engine/core/Runtime.h"
#include "engine/services/Log.h"

namespace engine {
namespace {

struct SortingLayerList {
  std::vector<std::string> layers{"Default", "Particle"};
  std::set<std::string> warned;  // unknown names already reported
};

std::vector<std::string>& Layers() { return Runtime::Current().Part<SortingLayerList>().layers; }

std::set<std::string>& Warned() { return Runtime::Current().Part<SortingLayerList>().warned; }

}  // namespace

int SortingLayers::Register(const std::string& name) {
  auto& layers = Layers();
  auto it = std::find(layers.begin(), layers.end(), name);
  if (it != layers.end()) return static_cast<int>(it - layers.begin());
  layers.push_back(name);
  return static_cast<int>(layers.size()) - 1;
}

int SortingLayers::IndexOf(const std::string& name) {
  const auto& layers = Layers();
  auto it = std::find(layers.begin(), layers.end(), name);
  if (it != layers.end()) return static_cast<int>(it - layers.begin());
  // The insert succeeds only the first time, so a name looked up every frame is logged once.
  if (Warned().insert(name).second) Log::Warning("unknown sorting layer \"" + name + "\" drawn as Default");
  return 0;
}

bool SortingLayers::Has(const std::string& name) {
  const auto& layers = Layers();
  return std::find(layers.begin(), layers.end(), name) != layers.end();
}

std::vector<std::string> SortingLayers::Names() { return Layers(); }

void SortingLayers::Reset() {
  Layers() = {"Default", "Particle"};
  // Forgetting the reported names lets an unknown one warn again after a reset.
  Warned().clear();
}

}  // namespace engine
