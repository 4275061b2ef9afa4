#pragma once
// The base of every tablet tab. A tab is a component placed anywhere in the scene (usually in a
// prefab of its own) with `m_TabIndex` naming its slot on the tablet; on Start it hands itself to
// the tablet, which gives it a page to fill (Build) and shows or hides it (SetActive) as the player
// switches tabs. A hidden tab keeps its state and keeps listening to the game.
#include <string>

#include "platform/scene/component.h"
#include "platform/scene/object.h"

namespace bg {
class RectTransform;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_Survivor;

class KT_TabletPartPanel : public bg::Component {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Start() override;

  // Shows the tab (opacity 1, touches) or hides it (opacity 0, touches pass through).
  virtual void SetActive(bool isActive);
  virtual void SetSurvivor(KT_Survivor* survivor) { (void)survivor; }
  virtual void UpdateSurvivor() {}
  // Fills `page`, a rectangle covering the tablet's page area, once, when the tablet takes the tab.
  virtual void Build(bg::RectTransform* page) { (void)page; }

  bool IsActive() const;
  int TabIndex() const { return m_TabIndex; }
  const std::string& TitleKey() const { return m_TitleKey; }
  bg::RectTransform* Page() const;

  // Called by the tablet when it takes the tab: the page's visibility group becomes the tab's.
  void AttachPage(bg::RectTransform* page, bg::VisibilityGroup* group);

 protected:
  int m_TabIndex = -1;
  std::string m_TitleKey;  // string key of the tab button's caption
  bg::Ref<bg::VisibilityGroup> m_CG;

 private:
  bg::Ref<bg::RectTransform> m_Page;
};

}  // namespace KT
