/*
 * Holds two slots of unowned network pointers. An empty slot, or an index other than 0 and 1,
 * gives a shared object whose Initialize does nothing and never calls its callback.
 */
#include "engine/services/PartnerAdSdk.h"

#include <array>

namespace engine {
namespace {

class UnboundPartnerAdSdk : public PartnerAdSdk {
 public:
  void Initialize(const PartnerAdSdkConfig&, Done) override {}
};

std::array<PartnerAdSdk*, 2> installed{};

}  // namespace

PartnerAdSdk& PartnerAdSdk::Network(int index) {
  static UnboundPartnerAdSdk unbound;
  PartnerAdSdk* sdk = index >= 0 && index < 2 ? installed[static_cast<size_t>(index)] : nullptr;
  return sdk ? *sdk : unbound;
}

void PartnerAdSdk::SetNetwork(int index, PartnerAdSdk* sdk) {
  if (index >= 0 && index < 2) installed[static_cast<size_t>(index)] = sdk;
}

}  // namespace engine
