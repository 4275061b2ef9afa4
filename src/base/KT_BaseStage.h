#pragma once
// A viewing stage for the base's registry (content/scenes/base_stage_*.json): the real check
// tables with a survivor's bag opened on the entrance table, or the Block with survivors admitted
// to their stands and beds the way the walk to the Block registers them. The survivors are placed
// at once instead of walking there, so the stages show the registry's side on its own.
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class Transform;
}

namespace KT {

class KT_Bag;

class KT_BaseStage : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Start() override;
  void Update() override;

 private:
  void BagOnTable();
  void FillBlock();

  std::string m_Mode = "Table";  // "Table" or "Block"
  int m_Day = 6;
  int m_Seed = 7;
  int m_Count = 10;
  bg::Ref<bg::Transform> m_Check;  // where the survivor at the entrance check stands
  bg::Ref<KT_Bag> m_OpenWhenReady;
};

}  // namespace KT
