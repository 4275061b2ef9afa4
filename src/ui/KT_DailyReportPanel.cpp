/*
 * Builds the end-of-day report once, hidden, in Awake, and fills it from the ledger when it is
 * opened. DayEnded leads to SetActive(true), which hides the HUD, calls SetData and starts the
 * opening animation; SetData passes both lists through Fill, which reuses row objects, and writes
 * the totals from the sums Fill hands back. Continue closes the panel first and then picks one way
 * on. m_Shown is the shared guard: it makes a second Continue do nothing and keeps a language
 * change from refilling a hidden report.
 */
#include "ui/KT_DailyReportPanel.h"

#include <cstdlib>

#include "core/DayManager.h"
#include "core/GameManager.h"
#include "core/GuideTrigger.h"
#include "core/KT_GameHelper.h"
#include "platform/log/log.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"
#include "platform/storage/kill_point.h"
#include "platform/text/string_table.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/theme.h"
#include "platform/ui/visibility_group.h"
#include "platform/ui/widgets/button.h"
#include "platform/ui/widgets/label.h"
#include "platform/ui/widgets/stack_layout.h"
#include "platform/ui/widgets/ui_image.h"
#include "player/KT_ConnectDrone.h"
#include "services/AudioManager.h"
#include "ui/KT_LocalizedText.h"

namespace KT {
namespace {

const bg::UiTheme& T() { return bg::UiTheme::Get(); }

bg::GameObject* Child(bg::Transform* parent, const std::string& name) { return bg::GameObject::Create(name, parent); }

bg::UiImage* Box(bg::Transform* parent, const std::string& name, glm::vec4 color, float radius) {
  auto* img = Child(parent, name)->AddComponent<bg::UiImage>();
  img->color = color;
  img->cornerRadius = radius;
  return img;
}

// Replaces only the first {0}: "Day {0}" with "3" gives "Day 3". A text without the mark comes
// back unchanged.
std::string Hole(std::string text, const std::string& value) {
  if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
  return text;
}

void Play(const char* sound) {
  if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound(sound);
}

}  // namespace

// ---- one row ----------------------------------------------------------------------------------------

void KT_DailyReportItem::SetItem(const DailySettlement& daily) {
  // SettlementName is bound as a text key, not as finished text, and a reused row is bound again
  // for its new entry.
  if (m_ReportNameTxt) KT_LocalizedText::Bind(m_ReportNameTxt.get(), daily.SettlementName);
  // The count is rich text: a cost counted twice becomes <color=red>2</color>.
  if (m_CountTxt)
    m_CountTxt->text = std::string("<color=") + (daily.IsIncome ? "green" : "red") + ">" +
                       std::to_string(daily.Count) + "</color>";
  if (m_MoneyTxt) m_MoneyTxt->text = KT_GameHelper::MoneyFormat(daily.Money);
}

void KT_DailyReportItem::SetShown(bool shown) {
  if (m_Root) m_Root->SetActive(shown);
}

// ---- the panel --------------------------------------------------------------------------------------

void KT_DailyReportPanel::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_CardSize", m_CardSize);
  v.Field("m_RowHeight", m_RowHeight);
  v.Field("m_RowFont", m_RowFont);
  v.Field("m_OpenSeconds", m_OpenSeconds);
  v.Field("m_SortOrder", m_SortOrder);
}

void KT_DailyReportPanel::OnDestroy() {
  // The listeners capture this, so they have to go before the panel does.
  m_Listeners.Clear();
  // Build creates the report's root without a parent, so destroying the panel's own object would
  // not take it along.
  if (m_CG) bg::Destroy(m_CG->gameObject());
}

void KT_DailyReportPanel::Awake() {
  Singleton::Awake();
  // Built before the listeners are added, so that DayEnded finds the labels and the row parents in
  // place.
  Build();
  m_Listeners.Listen(GameEvents::Get().DayEnded, [this] { SetActive(true); });
  // The rows keep their keys; the title and the money after the day are written again.
  m_Listeners.Listen(bg::StringTables::onLanguageChanged(), [this] {
    // A hidden report can wait: SetActive(true) fills it in the current language anyway.
    if (m_Shown) SetData();
  });
}

// align is a bg::TextAlign carried as an int; callers cast it on the way in and it is cast back
// here.
bg::Label* KT_DailyReportPanel::MakeLabel(bg::Transform* parent, const std::string& name, float size, int align) {
  auto* l = Child(parent, name)->AddComponent<bg::Label>();
  l->settings.fontSize = size;
  l->settings.align = static_cast<bg::TextAlign>(align);
  l->settings.wrap = false;
  l->settings.bestFit = true;
  l->color = T().text;
  return l;
}

// Meant to run once, from Awake. The card size and sort order are read here, so changing those
// fields later does not alter what is built; row height and font are read in MakeItem, whenever a
// row is added.
void KT_DailyReportPanel::Build() {
  // A root canvas of its own (not under the HUD's), drawn over the HUD and taking the touches
  // while it is up.
  bg::GameObject* root = bg::GameObject::Create("DailyReport");
  auto* canvas = root->AddComponent<bg::Canvas>();
  canvas->sortOrder = m_SortOrder;
  m_CG = root->AddComponent<bg::VisibilityGroup>();
  bg::RectOf(m_CG.get())->Stretch();

  bg::UiImage* dim = Box(root->transform(), "Dim", {0.02f, 0.03f, 0.04f, 0.72f}, 0);
  bg::RectOf(dim)->Stretch();

  bg::UiImage* card = Box(root->transform(), "Card", T().panel, T().radius);
  card->outlineWidth = 1.5f;
  card->outlineColor = T().panelOutline;
  m_Card = bg::RectOf(card);
  m_Card->Place({0.5f, 0.5f}, m_CardSize);
  bg::Transform* c = card->transform();
  const float pad = T().padding;
  // Three paddings are taken off: left, between the columns and right. With a padding of 20 and
  // the default width, (1240 - 60) / 2 = 590.
  const float colW = (m_CardSize.x - 3 * pad) / 2;

  m_Title = MakeLabel(c, "Title", T().titleSize, static_cast<int>(bg::TextAlign::MiddleCenter));
  m_Title->settings.bold = true;
  bg::RectOf(m_Title.get())->Place({0.5f, 1}, {m_CardSize.x - 2 * pad, 70}, {0, -pad}, glm::vec2(0.5f, 1));

  // Builds one column and hands its row parent and total label back through the two references.
  auto column = [&](const std::string& name, const char* headingKey, float x, bg::Ref<bg::Transform>& rows,
                    bg::Ref<bg::Label>& total) {
    bg::UiImage* col = Box(c, name, T().raised, T().radius * 0.6f);
    // What is left after the paddings, the 70 title, the 24 gap and 200 kept below for the change,
    // the money and the button. With a padding of 20 that is 900 - 40 - 70 - 24 - 200 = 566.
    const float colH = m_CardSize.y - 2 * pad - 70 - 24 - 200;
    bg::RectOf(col)->Place({0, 1}, {colW, colH}, {x, -pad - 70 - 24}, glm::vec2(0, 1));
    bg::Label* heading = MakeLabel(col->transform(), "Heading", T().fontSize, static_cast<int>(bg::TextAlign::MiddleLeft));
    KT_LocalizedText::Bind(heading, headingKey, "<b>{}</b>");
    heading->color = T().textDim;
    bg::RectOf(heading)->Place({0, 1}, {colW - 2 * pad, 50}, {pad, -12}, glm::vec2(0, 1));
    bg::GameObject* list = Child(col->transform(), "Rows");
    auto* stack = list->AddComponent<bg::StackLayout>();
    stack->spacing = 4;
    stack->padding = {pad, 0, pad, 0};
    stack->fitContent = false;
    bg::RectOf(stack)->SetAnchors({0, 0}, {1, 1});
    bg::RectOf(stack)->SetPivot({0.5f, 1});
    // The anchors span the column, so the delta takes off 62 above for the heading (12 + 50) and
    // 70 below for the total (10 + 56, and a little air). The pivot at the top and the -62
    // position put the whole heading share above; change these numbers together with the two
    // labels' boxes.
    bg::RectOf(stack)->SetSizeDelta({0, -(62 + 70)});
    bg::RectOf(stack)->SetAnchoredPosition({0, -62});
    rows = list->transform();
    // Named by its column, so the two totals read apart.
    total = MakeLabel(col->transform(), name + " Total", T().fontSize, static_cast<int>(bg::TextAlign::MiddleRight));
    total->settings.bold = true;
    bg::RectOf(total.get())->Place({0, 0}, {colW - 2 * pad, 56}, {pad, 10}, glm::vec2(0, 0));
  };
  column("Income", "REPORT_INCOME", pad, m_IncomeParent, m_InconTotalValue);
  // Starts after the left padding, the first column and the gap: with a padding of 20, 40 + 590 =
  // 630, ending at 1220 of 1240.
  column("Cost", "REPORT_COST", 2 * pad + colW, m_CostParent, m_CostTotalValue);

  m_DailyChange = MakeLabel(c, "DailyChange", T().titleSize * 0.8f, static_cast<int>(bg::TextAlign::MiddleLeft));
  m_DailyChange->settings.bold = true;
  bg::RectOf(m_DailyChange.get())->Place({0, 0}, {colW, 60}, {pad, pad + 96}, glm::vec2(0, 0));
  m_MoneyAfter = MakeLabel(c, "MoneyAfter", T().fontSize, static_cast<int>(bg::TextAlign::MiddleLeft));
  bg::RectOf(m_MoneyAfter.get())->Place({0, 0}, {colW, 56}, {pad, pad + 30}, glm::vec2(0, 0));

  bg::UiImage* btn = Box(c, "ReportContinue", T().accent, 14);
  bg::RectOf(btn)->Place({1, 0}, {320, 96}, {-pad, pad + 24}, glm::vec2(1, 0));
  m_ContinueBtn = btn->gameObject()->AddComponent<bg::Button>();
  bg::Label* caption = MakeLabel(btn->transform(), "Caption", T().fontSize, static_cast<int>(bg::TextAlign::MiddleCenter));
  KT_LocalizedText::Bind(caption, "REPORT_CONTINUE");
  caption->color = T().accentText;
  caption->settings.bold = true;
  bg::RectOf(caption)->Stretch(8);
  m_ContinueBtn->AddListener([this] { OnContinue(); });

  // Hidden through the group and not through SetActive(false), which would also send HudShown and
  // switch the background sound.
  m_CG->SetVisible(false);
}

// The item holds only references; the row object itself lives under parent, so returning and
// storing the item by value copies no widgets.
KT_DailyReportItem KT_DailyReportPanel::MakeItem(bg::Transform* parent) {
  KT_DailyReportItem item;
  bg::GameObject* row = Child(parent, "Row");
  bg::RectOf(row->AddComponent<bg::UiImage>())->SetSizeDelta({0, m_RowHeight});
  row->GetComponent<bg::UiImage>()->color = {1, 1, 1, 0.04f};
  row->GetComponent<bg::UiImage>()->cornerRadius = 8;
  row->GetComponent<bg::UiImage>()->raycastTarget = false;
  item.m_Root = row;
  // Gives a label a share of the row's width, less 12. In a row 600 wide the name gets 372 - 12 =
  // 360, the count 72 - 12 = 60 and the money 156 - 12 = 144.
  auto place = [](bg::Label* l, float from, float to) {
    bg::RectTransform* r = bg::RectOf(l);
    r->SetAnchors({from, 0}, {to, 1});
    r->SetSizeDelta({-12, 0});
  };
  // Named apart from the HUD's purse and day, which the screen shows by the same words.
  item.m_ReportNameTxt = MakeLabel(row->transform(), "Row Name", m_RowFont, static_cast<int>(bg::TextAlign::MiddleLeft));
  place(item.m_ReportNameTxt.get(), 0.0f, 0.62f);
  item.m_CountTxt = MakeLabel(row->transform(), "Row Count", m_RowFont, static_cast<int>(bg::TextAlign::MiddleCenter));
  place(item.m_CountTxt.get(), 0.62f, 0.74f);
  item.m_MoneyTxt = MakeLabel(row->transform(), "Row Money", m_RowFont, static_cast<int>(bg::TextAlign::MiddleRight));
  place(item.m_MoneyTxt.get(), 0.74f, 1.0f);
  return item;
}

void KT_DailyReportPanel::SetActive(bool isActive) {
  m_Shown = isActive;
  if (m_CG) m_CG->SetVisible(isActive);
  if (GameManager* game = GameManager::Instance()) game->SetPlayBgSound(!isActive);
  // The controls give way to the report and come back with it gone.
  GameEvents::Get().HudShown.Invoke(!isActive);
  // Closing stops here: rows, sums and texts keep their last values until the next opening, and
  // the getters still return them.
  if (!isActive) return;
  SetData();
  // The card rises into place as the report comes up.
  if (m_CG && m_OpenSeconds > 0) {
    m_CG->SetAlpha(0);
    m_CG->FadeTo(1, m_OpenSeconds);
    if (m_Card) {
      m_Card->SetScale({0.92f, 0.92f});
      m_Card->ScaleTo({1, 1}, m_OpenSeconds).SetEase(bg::Ease::OutSine);
    }
  }
  Play("DayReport");
}

// Rows are made on demand and kept, so the list only grows. After a day with five entries, a day
// with three rewrites rows 0 to 2 and hides 3 and 4. shown and sum are overwritten, not added to.
void KT_DailyReportPanel::Fill(const std::vector<DailySettlement>& rows, std::vector<KT_DailyReportItem>& items,
                               bg::Transform* parent, int& shown, int& sum) {
  sum = 0;
  for (size_t i = 0; i < rows.size(); ++i) {
    if (items.size() < i + 1) items.push_back(MakeItem(parent));
    // A reused row may have been hidden by a shorter day before.
    items[i].SetShown(true);
    items[i].SetItem(rows[i]);
    sum += rows[i].Money;
  }
  // The surplus rows stay in the list with their old texts, so readers of the items must stop at
  // the shown count.
  for (size_t i = rows.size(); i < items.size(); ++i) items[i].SetShown(false);
  shown = static_cast<int>(rows.size());
}

// The sign goes before the dollar, so the figure itself is printed without one: -50 gives
// <color=red>[-$50]</color> and 0 a grey [$0]. Widening before llabs keeps the lowest int from
// overflowing.
std::string KT_DailyReportPanel::DailyChangeFormat(int net) {
  const char* colour = net == 0 ? "grey" : net > 0 ? "green" : "red";
  return std::string("<color=") + colour + ">[" + (net < 0 ? "-" : "") + "$" +
         std::to_string(std::llabs(static_cast<long long>(net))) + "]</color>";
}

// Without a GameManager both lists are empty: all rows are hidden, the totals read $0 and -$0, and
// the money label keeps its text.
void KT_DailyReportPanel::SetData() {
  GameManager* game = GameManager::Instance();
  const std::vector<DailySettlement> income = game ? game->GetIncome() : std::vector<DailySettlement>{};
  const std::vector<DailySettlement> cost = game ? game->GetCost() : std::vector<DailySettlement>{};
  Fill(income, m_IncomeList, m_IncomeParent.get(), m_ShownIncome, m_IncomeSum);
  Fill(cost, m_CostList, m_CostParent.get(), m_ShownCost, m_CostSum);
  if (m_InconTotalValue) m_InconTotalValue->text = "$" + std::to_string(m_IncomeSum);
  if (m_CostTotalValue) m_CostTotalValue->text = "-$" + std::to_string(std::llabs(static_cast<long long>(m_CostSum)));
  // Costs are summed as negative money, so the net is a plain addition: 300 and -120 give a green
  // [$180], while the cost total above reads -$120.
  if (m_DailyChange) m_DailyChange->text = DailyChangeFormat(m_IncomeSum + m_CostSum);
  if (m_MoneyAfter && game)
    m_MoneyAfter->text = Hole(KT_GameHelper::GetLocalizedText("REPORT_MONEY_AFTER"), KT_GameHelper::MoneyFormat(game->Money()));
  DayManager* days = DayManager::Instance();
  if (m_Title)
    m_Title->text = Hole(KT_GameHelper::GetLocalizedText("REPORT_TITLE"), std::to_string(days ? days->Day() : 1));
  bg::log::Info("Daily report: %d income rows $%d, %d cost rows -$%lld, money %d", m_ShownIncome, m_IncomeSum,
                m_ShownCost, std::llabs(static_cast<long long>(m_CostSum)), game ? game->Money() : 0);
}

// These four return the label's text as last written, colour tags included, or an empty string
// without a label.
std::string KT_DailyReportPanel::IncomeTotalText() const { return m_InconTotalValue ? m_InconTotalValue->text : ""; }
std::string KT_DailyReportPanel::CostTotalText() const { return m_CostTotalValue ? m_CostTotalValue->text : ""; }
std::string KT_DailyReportPanel::DailyChangeText() const { return m_DailyChange ? m_DailyChange->text : ""; }
std::string KT_DailyReportPanel::MoneyAfterText() const { return m_MoneyAfter ? m_MoneyAfter->text : ""; }

void KT_DailyReportPanel::OnContinue() {
  if (!m_Shown) return;
  // The tap's click comes from the button itself.
  bg::KillPoint("report: Continue pressed");
  DayManager* days = DayManager::Instance();
  GameEvents& events = GameEvents::Get();
  // Closed before the next step is chosen, because closing sends HudShown(true); sent later, it
  // could bring the HUD back over whatever the next step puts up.
  SetActive(false);
  if (days && days->IsCorpseTide()) {
    days->Advance(GuideTrigger::DailyReportClosed);
    // The tide is fought from the drone console; a base without one goes on to the next day.
    if (KT_ConnectDrone* console = KT_ConnectDrone::StoredInstance()) {
      console->SetInteractable(true);
      events.DroneConsoleArmed.Invoke();
      if (AudioManager* audio = AudioManager::Instance()) audio->PlaySound("Alarm", true);
      // Leaving here keeps NewDay from running, so the day stays open for the tide.
      return;
    }
  } else if (days && days->IsEvacuationDay() && events.DefencePurchaseShown.listenerCount() > 0) {
    events.DefencePurchaseShown.Invoke();
    return;
  }
  // Reached on ordinary days, on a tide without a console and on an evacuation day without a
  // purchase listener.
  if (GameManager* game = GameManager::Instance()) game->NewDay(true);
}

BG_REGISTER_COMPONENT(KT_DailyReportPanel);

}  // namespace KT
