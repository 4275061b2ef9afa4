#pragma once
// The building card: a building's name, picture, level, description and properties, with Build,
// Upgrade, Connect and Disconnect. It follows the building it shows, so a purchase or a power cut
// shows at once; paying and refusing are the building's own.
#include <string>
#include <vector>

#include "platform/scene/singleton.h"
#include "platform/time/event.h"

namespace bg {
class Button;
class GameObject;
class Label;
class RectTransform;
class UiImage;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_Base;

class KT_BuildingInfoPanel : public bg::Singleton<KT_BuildingInfoPanel> {
 public:
  // One property row of the card.
  struct Property {
    bg::Ref<bg::VisibilityGroup> m_CG;
    bg::Ref<bg::UiImage> m_PropertyIcon;
    bg::Ref<bg::Label> m_PropertyName;
    bg::Ref<bg::Label> m_PropertyValue;
    void SetProperty(const std::string& icon, const std::string& nameKey, const std::string& value);
    void Show();
    void Hide();
    void UpdateValue(const std::string& value);
  };

  void Awake() override;
  void OnDestroy() override;

  // Lays the card out over `parent` (hidden until a tile is tapped).
  void Build(bg::RectTransform* parent);
  void SetActive(bool isActive);
  bool IsActive() const;
  void SetBuild(KT_Base* base);
  void UpdateInfo();
  void UpdateConnect(bool isConnect);
  KT_Base* Shown() const { return m_Base.get(); }

 private:
  void Unfollow();

  bg::Ref<KT_Base> m_Base;
  bg::Ref<bg::VisibilityGroup> m_CG;
  bg::Ref<bg::Label> m_BuildNameTxt, m_BuildLevelTxt, m_BuildDesc, m_BuildIconTxt;
  bg::Ref<bg::UiImage> m_BuildIcon;
  std::vector<Property> m_Properties;
  bg::Ref<bg::Button> m_CloseBtn, m_ConnectBtn, m_DisconnectBtn, m_UpgradeBtn, m_BuildBtn;
  bg::Ref<bg::Label> m_UpgradePriceTxt, m_BuildPriceTxt;
  bg::Ref<bg::GameObject> m_UpgradeObj, m_UpgradeMaxLevelObj;
  bg::EventToken m_UnlockToken, m_UpgradeToken, m_ConnectToken;
  bg::EventToken m_LanguageToken;
};

}  // namespace KT
