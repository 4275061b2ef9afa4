#pragma once
// A sign's button on the symptom guide: `m_Index` is the sign's value within the enumeration of
// its category `m_Type`. Built in code it is a paper card with the sign's picture, name and short
// text, the category's badge (a green circle, an orange triangle or a red cross, so the shape tells
// the category without the colour) and a tick box that fills while the sign is marked.
#include <memory>
#include <string>

#include "survivors/SurvivorTypes.h"
#include "ui/tablet/KT_UIButton.h"

namespace bg {
class UiTexture;
}

namespace KT {

class KT_SymptomButton : public KT_UIButton {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  SymptomType Type() const { return m_Type; }
  void SetType(SymptomType type) { m_Type = type; }

  static KT_SymptomButton* Create(bg::Transform* parent, SymptomType type, int index, const std::string& title,
                                  const std::string& text, std::shared_ptr<bg::UiTexture> picture);
  // The category's badge glyph and caption key.
  static const char* Badge(SymptomType type);
  static const char* CategoryKey(SymptomType type);
  // "NotInfector.RedSkin" and the like: how content names a sign.
  static std::string SignName(SymptomType type, int index);
  // The string key of a sign's name ("SYMPTOM_REDSKIN"); its text adds "_DESC".
  static std::string SignKey(SymptomType type, int index);

 protected:
  SymptomType m_Type = SymptomType::NotInfector;
};

}  // namespace KT
