#pragma once
// Helpers shared by the tablet's tests: the tablet's parts found in the real city, a generated
// survivor put on the tablet with marks of all three categories, and the UI's own checks of what
// is on screen (labels that spill out of their box, controls on top of each other).
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/scene/world.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_TabletPanel.h"
#include "ui/tablet/KT_TabletInspectionPanel.h"
#include "ui/tablet/KT_TabletSymptomsPanel.h"

namespace tablet_test {

inline KT::KT_TabletPanel* Tablet() { return KT::KT_TabletPanel::Instance(); }
inline KT::KT_TabletInspectionPanel* Inspection() {
  return Tablet() ? dynamic_cast<KT::KT_TabletInspectionPanel*>(Tablet()->Tab(0)) : nullptr;
}
inline KT::KT_TabletSymptomsPanel* Guide() { return Tablet() ? Tablet()->TabletSymptomsPanel() : nullptr; }

// The first survivor made today whose creation (photo included) is finished.
inline KT::KT_Survivor* ReadySurvivor() {
  for (KT::KT_Survivor* s : bg::World::Get().FindObjectsOfType<KT::KT_Survivor>())
    if (s->InitFinish && s->gameObject()->activeInHierarchy()) return s;
  return nullptr;
}

// Marks one sign of each category (and the measured vitals), then hands the survivor to the tablet
// the way its arrival at the check does.
inline void PutOnTablet(KT::KT_Survivor* s) {
  s->AddNotInfector(KT::NotInfector::RedSkin);
  s->AddNotInfector(KT::NotInfector::Frekles);
  s->AddPossibleInfector(KT::PossibleInfector::Cough);
  s->AddPossibleInfector(KT::PossibleInfector::ElevatedTemp);
  s->AddDefiniteInfector(KT::DefiniteInfector::BiteMark);
  s->SetIsCheckTemperature(true);
  Tablet()->SetSurvivor(s);
}

// Every element under the tablet that the player sees now (active, opaque enough, laid out).
template <class T>
std::vector<T*> Visible(bg::Transform* root) {
  std::vector<T*> out;
  std::vector<bg::Transform*> open{root};
  while (!open.empty()) {
    bg::Transform* t = open.back();
    open.pop_back();
    if (!t->gameObject()->activeSelf()) continue;
    for (bg::Transform* c : t->children()) open.push_back(c);
    T* c = t->gameObject()->GetComponent<T>();
    if (!c) continue;
    bg::RectTransform* r = bg::RectOf(c);
    if (!r->laidOut() || r->effectiveAlpha() < 0.5f) continue;
    if (r->clip()) {
      const bg::UiRect b = r->canvasBounds(), clip = *r->clip();
      if (b.max().x <= clip.min.x || b.min.x >= clip.max().x || b.max().y <= clip.min.y || b.min.y >= clip.max().y)
        continue;  // scrolled out of its list
    }
    out.push_back(c);
  }
  return out;
}

inline std::string Path(const bg::Transform* t) {
  std::string p = t->gameObject()->name;
  for (const bg::Transform* u = t->parent(); u; u = u->parent()) p = u->gameObject()->name + "/" + p;
  return p;
}

// Labels whose text does not fit their box (spills over, or had to be cut), with what is wrong.
inline std::vector<std::string> OverflowingLabels(bg::Transform* root) {
  std::vector<std::string> faults;
  for (bg::Label* l : Visible<bg::Label>(root)) {
    if (l->text.empty()) continue;
    const bg::TextLayout& layout = l->layout();
    const glm::vec2 box = bg::RectOf(l)->rect().size;
    if (layout.clipped || layout.size.x > box.x + 0.5f || layout.size.y > box.y + 0.5f)
      faults.push_back(Path(l->transform()) + " \"" + l->text + "\": " + std::to_string(int(layout.size.x)) + "x" +
                       std::to_string(int(layout.size.y)) + " in " + std::to_string(int(box.x)) + "x" +
                       std::to_string(int(box.y)) + (layout.clipped ? " (cut)" : ""));
  }
  return faults;
}

// Pairs of tappable controls that overlap, and controls that reach off the screen.
inline std::vector<std::string> OverlappingControls(bg::Transform* root) {
  std::vector<std::string> faults;
  std::vector<bg::Button*> all;
  for (bg::Button* b : Visible<bg::Button>(root))
    if (bg::UI::ReceivesTouches(b)) all.push_back(b);
  for (size_t i = 0; i < all.size(); ++i) {
    bg::UiRect a = bg::RectOf(all[i])->canvasBounds();
    const glm::vec2 canvas = bg::RectOf(all[i])->canvas()->size();
    if (a.min.x < -0.5f || a.min.y < -0.5f || a.max().x > canvas.x + 0.5f || a.max().y > canvas.y + 0.5f)
      faults.push_back(Path(all[i]->transform()) + " reaches off the screen");
    for (size_t j = i + 1; j < all.size(); ++j) {
      const bg::UiRect b = bg::RectOf(all[j])->canvasBounds();
      const glm::vec2 lo = glm::max(a.min, b.min), hi = glm::min(a.max(), b.max());
      if (hi.x - lo.x > 0.5f && hi.y - lo.y > 0.5f)
        faults.push_back(Path(all[i]->transform()) + " overlaps " + Path(all[j]->transform()));
    }
  }
  return faults;
}

}  // namespace tablet_test

namespace tablet_test {

// The text of the first label of that name under the tablet ("" when there is none).
inline std::string LabelText(const std::string& name) {
  KT::KT_TabletPanel* tablet = Tablet();
  if (!tablet || !tablet->Root()) return "";
  std::vector<bg::Transform*> open{tablet->Root()->transform()};
  while (!open.empty()) {
    bg::Transform* t = open.back();
    open.pop_back();
    for (bg::Transform* c : t->children()) open.push_back(c);
    if (t->gameObject()->name == name)
      if (auto* l = t->gameObject()->GetComponent<bg::Label>()) return l->text;
  }
  return "";
}

}  // namespace tablet_test
