#pragma once
// Counts the days, knows the day rules (tides, evacuations, the zombies' damage factor) and runs
// the guided first six days: the captain's lines, the guide's pointer and the step table. What the
// panels show of it (lines, pointers, tabs) is raised through GameEvents.
#include <memory>
#include <string>
#include <vector>

#include "core/GuideTrigger.h"
#include "core/KT_SpeakData.h"
#include "platform/scene/singleton.h"
#include "platform/time/event.h"

namespace KT {

class DayManager : public bg::Singleton<DayManager> {
 public:
  struct DayData {
    int Day = 0;
    void VisitFields(bg::FieldVisitor& v);
  };
  using Lines = std::vector<std::shared_ptr<KT_SpeakData>>;

  void VisitFields(bg::FieldVisitor& v) override;

  int Day() const { return m_Day; }
  void SetDay(int day);
  int DayStep() const { return m_DayStep; }
  // Stores the step and runs its entry action for the current day (again, if it is the same step).
  void SetDayStep(int step);

  // Starts the given day, or the next one when day <= 0; never past MaxDay.
  void NewDay(int day);
  void EndDay();
  void Load();
  void Save();
  // Whether the record under the save key is absent or holds a day this game can play.
  bool RecordReadable() const;
  const std::string& SaveKey() const { return m_SaveKey; }

  // The last day there is: the counter stops here rather than running past what an int holds.
  static constexpr int MaxDay = 99999;

  bool IsCorpseTide() const;
  bool IsEvacuationDay() const;
  float GetDamageMult() const;

  void ShowScannerAndFlashlight();
  void ShowBed();
  void ChangeToDiningRoom();
  void ChangeToGenerator();
  void RecycleTargetIcon();
  void RecycleTarget();

  // The guided step this trigger leads to from the current day and step, or -1 when it does nothing.
  int GuideTarget(GuideTrigger trigger) const;
  // Moves the guide on when the trigger applies now; true when it did.
  bool Advance(GuideTrigger trigger);

  // The place the guide's pointer is over now, or null.
  bg::Transform* PointedAt() const { return m_PointedAt.get(); }
  // The captain's lines of a guided day (days 1 to 6); null for other days.
  const Lines* CaptainLines(int day) const;
  void SetCaptainLines(int day, Lines lines);

 private:
  // A continued day runs its start rules but for the money its morning booked: the save written
  // that morning already holds it.
  void BeginDay(int day, bool continued);
  Lines* LinesOf(int day);
  void ShowLine(int day, int step);
  float LineLength(int day, int step) const;
  void PointAt(bg::Transform* place);
  void EnterStep(int day, int step);
  void ShowObject(const bg::Ref<bg::GameObject>& object, bool show);

  std::string m_SaveKey;
  bg::Ref<bg::GameObject> m_FlashlightObj, m_ScannerObj, m_StethoscopeObj, m_ThermometerPulseObj, m_HandgunObj,
      m_RegistryAnalyzerObj;
  Lines m_CaptainDay1, m_CaptainDay2, m_CaptainDay3, m_CaptainDay4, m_CaptainDay5, m_CaptainDay6;
  bg::Ref<bg::Transform> m_MoveToCheck, m_Bed, m_GoodsCart, m_Generator, m_DiningRoom;
  bg::Ref<bg::GameObject> m_Day3AirWall;
  bg::Ref<bg::Transform> m_PointedAt;
  int m_Day = 0;
  int m_DayStep = 0;
};

}  // namespace KT
