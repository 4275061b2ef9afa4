#pragma once
// Applies the quality level (the stored choice, else the device's tier) and the design resolution
// of the tier, keeps the screen awake, and in play watches the frame time: when the first seconds
// in the game scene run under the frame-rate floor it steps the quality down once (and says so in
// the log), unless the player chose the level in the settings or --quality gave it.
#include <string>
#include <vector>

#include "platform/scene/component.h"
#include "platform/time/event.h"

namespace KT {

class AutoQualitySettingsManager : public bg::Component {
 public:
  static inline AutoQualitySettingsManager* Instance = nullptr;
  static constexpr const char* QualityLevelKey = "QualityLevel";
  // Present (1) once the player picked a level in the settings: no automatic step down then.
  static constexpr const char* QualityChosenKey = "QualityChosen";

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Update() override;

  // The level a device starts at with nothing stored.
  static int LevelForTier(bool highEnd, bool oldAndCheap, bool instancing);
  // The quality level in force (0 low, 1 medium, 2 high).
  static int QualityLevel();
  // Raised with the new level whenever the level in force changes (the settings, the step down),
  // so the effects that depend on it follow at once. Lives for the whole run.
  static bg::Event<int>& LevelChanged();
  // The player's choice from the settings: applied, stored, and no longer stepped down.
  void ChooseQuality(int level);
  bool playerChose() const { return m_PlayerChose; }
  bool steppedDown() const { return m_SteppedDown; }

  void setDesignContentScale(int _designWidth, int _designHeight);

  int scaleWidth = 0;
  int scaleHeight = 0;

  // Scene settings of the frame-time watch: seconds of play before measuring, seconds measured,
  // and the frame rate under which the level steps down.
  float m_WarmupSeconds = 4.0f;
  float m_MeasureSeconds = 4.0f;
  float m_MinFps = 50.0f;
  // The scene the watch runs in.
  std::string m_GameScene = "city";

  // One frame's wall time, for the watch (the loop calls it from Update; tests feed it).
  void NoteFrame(double seconds);

 private:
  void Apply(int level);

  bool m_PlayerChose = false;
  bool m_Watching = true;
  bool m_SteppedDown = false;
  double m_Played = 0;
  std::vector<double> m_Frames;
  double m_LastTick = -1;
};

}  // namespace KT
