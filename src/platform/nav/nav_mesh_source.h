#pragma once
#include "platform/scene/component.h"

namespace bg {

// Marks an object's colliders for the navmesh build: `include` false leaves them out even when
// they match the source layers; true puts them in even when they do not.
class NavMeshSource : public Component {
 public:
  bool include = true;
  void VisitFields(FieldVisitor& v) override;
};

}  // namespace bg
