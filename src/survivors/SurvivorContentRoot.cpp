// The survivors' templates are built once from content/survivors/ and kept; after the content root
// changes, the next SetUp builds them from the new root.
#include "platform/content/content.h"
#include "survivors/SurvivorFactory.h"

namespace KT {
namespace {

const bg::EventToken kRebuildForNewRoot = bg::onContentRootChanged().Subscribe([] { SurvivorFactory::Reset(); });

}  // namespace
}  // namespace KT
