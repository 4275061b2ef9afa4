#pragma once
// Builds the survivors' content from content/survivors/: the two body templates (female, male) with
// every candidate part, scar kind and the papers' camera; the bag object templates; the sign tints,
// hair colours and the transparent beard material; and hands them to the SurvivorManager.
#include <string>

#include "platform/scene/component.h"

namespace KT {

class SurvivorManager;

namespace SurvivorFactory {

// Fills the manager's content from the content files; safe to call again (it does nothing twice).
// Returns false when the files cannot be read.
bool SetUp(SurvivorManager& manager);
// Drops the built templates (tests that build a fresh world).
void Reset();

}  // namespace SurvivorFactory

// Put beside the SurvivorManager in a scene: it builds the content before anything asks for a survivor.
class KT_SurvivorContent : public bg::Component {
 public:
  void Awake() override;
};

}  // namespace KT
