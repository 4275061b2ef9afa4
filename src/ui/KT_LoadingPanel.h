#pragma once
// The loading screen: covers every scene change with a progress bar. It follows any load the scene
// manager runs (whoever asked for it), and LoadScene also holds the new scene back until it is
// built, so the bar always runs to its end before the scene appears. Kept across scene changes;
// a second copy (the next scene's own) removes itself.
#include <string>

#include "platform/scene/singleton.h"
#include "platform/time/event.h"
#include "platform/time/timers.h"

namespace bg {
class Label;
class UiImage;
class VisibilityGroup;
}  // namespace bg

namespace KT {

class KT_LoadingPanel : public bg::Singleton<KT_LoadingPanel> {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  void LoadScene(const std::string& sceneName);

  bool isShown() const;
  float barValue() const;

  // Seconds the screen stays up after the new scene appeared (its first frames are the costly ones).
  float m_HideDelay = 0.5f;

 private:
  void Show();
  void SetBar(float value);
  void OnLoaded(int buildIndex);

  bg::VisibilityGroup* m_CG = nullptr;
  bg::UiImage* m_LoadingBar = nullptr;
  bg::Label* m_Percent = nullptr;
  bool m_Duplicate = false;
  bool m_Holding = false;  // activation held back by LoadScene
  bg::TimerHandle m_HideTimer;
  bg::EventToken m_LoadedToken, m_FailedToken;
};

}  // namespace KT
