#pragma once
// The money report at the end of a day: every income and cost row of the day's ledger with its
// count and sum, the two totals, the day's change and the money after it. Continue moves on: the
// corpse tide waits at the drone console, the evacuation opens its defence purchase, any other
// day the next day begins (and is saved). The panel is built in code on a canvas of its own,
// above the HUD; its look (sizes, colours) comes from the scene entry.
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "core/DailySettlement.h"
#include "core/GameEvents.h"
#include "platform/scene/object.h"
#include "platform/scene/singleton.h"

namespace bg {
class Button;
class Label;
class RectTransform;
class Transform;
class VisibilityGroup;
}  // namespace bg

namespace KT {

// One row of the report: the caption, the count and the money.
class KT_DailyReportItem {
 public:
  void SetItem(const DailySettlement& daily);
  void SetShown(bool shown);

  bg::Ref<bg::GameObject> m_Root;
  bg::Ref<bg::Label> m_ReportNameTxt;
  bg::Ref<bg::Label> m_CountTxt;
  bg::Ref<bg::Label> m_MoneyTxt;
};

class KT_DailyReportPanel : public bg::Singleton<KT_DailyReportPanel> {
 public:
  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;
  void SetActive(bool isActive);
  void SetData();
  bool isShown() const { return m_Shown; }

  // What the report shows now (tests and the play driver read it as a player reads the screen).
  const std::vector<KT_DailyReportItem>& IncomeItems() const { return m_IncomeList; }
  const std::vector<KT_DailyReportItem>& CostItems() const { return m_CostList; }
  int ShownIncomeRows() const { return m_ShownIncome; }
  int ShownCostRows() const { return m_ShownCost; }
  std::string IncomeTotalText() const;
  std::string CostTotalText() const;
  std::string DailyChangeText() const;
  std::string MoneyAfterText() const;
  int IncomeSum() const { return m_IncomeSum; }
  int CostSum() const { return m_CostSum; }

  // The daily-change label: "<color={0}>[{1}${2}]</color>".
  static std::string DailyChangeFormat(int net);

 private:
  void Build();
  void OnContinue();
  KT_DailyReportItem MakeItem(bg::Transform* parent);
  bg::Label* MakeLabel(bg::Transform* parent, const std::string& name, float size, int align);
  void Fill(const std::vector<DailySettlement>& rows, std::vector<KT_DailyReportItem>& items, bg::Transform* parent,
            int& shown, int& sum);

  GameListeners m_Listeners;
  bool m_Shown = false;

  // Look (scene settings).
  glm::vec2 m_CardSize{1240, 900};
  float m_RowHeight = 46;
  float m_RowFont = 28;
  float m_OpenSeconds = 0.25f;
  int m_SortOrder = 50;

  // Built in Awake.
  bg::Ref<bg::VisibilityGroup> m_CG;
  bg::Ref<bg::RectTransform> m_Card;
  bg::Ref<bg::Transform> m_IncomeParent;
  bg::Ref<bg::Transform> m_CostParent;
  bg::Ref<bg::Label> m_Title;
  bg::Ref<bg::Label> m_InconTotalValue;
  bg::Ref<bg::Label> m_CostTotalValue;
  bg::Ref<bg::Label> m_DailyChange;
  bg::Ref<bg::Label> m_MoneyAfter;
  bg::Ref<bg::Button> m_ContinueBtn;
  std::vector<KT_DailyReportItem> m_IncomeList;
  std::vector<KT_DailyReportItem> m_CostList;
  int m_ShownIncome = 0;
  int m_ShownCost = 0;
  int m_IncomeSum = 0;
  int m_CostSum = 0;
};

}  // namespace KT
