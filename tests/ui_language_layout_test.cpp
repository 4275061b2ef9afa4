// Every text of every panel fits its rectangle in every language the game speaks: the main menu
// with its settings and loading screen, and the city with every panel it holds (whatever panels
// the game has by now: the walk finds them on the live canvases, shown or hidden).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_ComposedText.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/storage/prefs.h"
#include "platform/text/string_table.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets/label.h"
#include "play_driver.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_DefencePurchasePanel.h"
#include "ui/KT_DroneControllerPanel.h"
#include "ui/KT_EvacuationPanel.h"
#include "ui/KT_SettingPanel.h"
#include "ui/KT_TabletPanel.h"

namespace {

namespace fs = std::filesystem;
using play::PlayDriver;

constexpr float kSlack = 1.0f;  // canvas units: rounding of glyph edges
const char* const kLanguages[] = {"en", "de"};

std::string PathOf(const bg::Transform* t) {
  std::string path;
  for (; t; t = t->parent()) path = "/" + t->gameObject()->name + path;
  return path;
}

// Every laid-out label on the live canvases whose text does not fit its rectangle, one line each.
std::vector<std::string> Overflows(const std::string& language, int& checked) {
  std::vector<std::string> out;
  for (bg::Canvas* canvas : bg::Canvas::enabledCanvases()) {
    std::vector<bg::Transform*> open{canvas->transform()};
    while (!open.empty()) {
      bg::Transform* t = open.back();
      open.pop_back();
      for (bg::Transform* c : t->children()) open.push_back(c);
      auto* label = t->gameObject()->GetComponent<bg::Label>();
      auto* rect = t->gameObject()->GetComponent<bg::RectTransform>();
      if (!label || !rect || !rect->laidOut() || label->text.empty()) continue;
      ++checked;
      const glm::vec2 box = rect->rect().size;
      const bg::TextLayout& layout = label->layout();
      const bool wide = box.x > 0 && layout.size.x > box.x + kSlack;
      const bool tall = box.y > 0 && layout.size.y > box.y + kSlack;
      if (!layout.clipped && !wide && !tall) continue;
      std::ostringstream line;
      line << language << " " << PathOf(t) << ": \"" << label->text << "\" needs " << layout.size.x << " x "
           << layout.size.y << " in " << box.x << " x " << box.y << (layout.clipped ? " (clipped)" : "");
      out.push_back(line.str());
    }
  }
  return out;
}

// The longest line of one of the name lists the survivors' papers are written from.
std::string Longest(const char* list) {
  std::ifstream in(std::string(BG_SOURCE_DIR) + "/content/names/" + list);
  std::string longest;
  for (std::string line; std::getline(in, line);)
    if (line.size() > longest.size()) longest = line;
  return longest;
}

// A survivor whose papers read the longest names, city and street of the lists, with every sign of
// every category marked: the most the sorting panel's page ever shows.
void LongestPapers(KT::KT_Survivor& s) {
  const std::string female = Longest("FemaleName.txt"), male = Longest("MaleName.txt");
  s.SetSex(female.size() >= male.size() ? KT::Sex::Female : KT::Sex::Male);
  s.Data().Name = female.size() >= male.size() ? female : male;
  s.Data().Surname = Longest("Surname.txt");
  s.Data().City = Longest("City.txt");
  s.Data().Street = Longest("Street.txt");
  for (int i = 0; i < KT::NotInfectorCount; ++i) s.AddNotInfector(static_cast<KT::NotInfector>(i));
  for (int i = 0; i < KT::PossibleInfectorCount; ++i) s.AddPossibleInfector(static_cast<KT::PossibleInfector>(i));
  for (int i = 0; i < KT::DefiniteInfectorCount; ++i) s.AddDefiniteInfector(static_cast<KT::DefiniteInfector>(i));
}

void ExpectFits(const std::string& language, const std::string& where) {
  int checked = 0;
  const std::vector<std::string> bad = Overflows(language, checked);
  EXPECT_GT(checked, 5) << where << ": the walk found no texts";
  std::string all;
  for (const std::string& b : bad) all += "\n  " + b;
  EXPECT_TRUE(bad.empty()) << where << ": " << bad.size() << " texts do not fit" << all;
}

class LanguageLayout : public ::testing::Test {
 protected:
  void TearDown() override {
    if (!m_dir.empty()) fs::remove_all(m_dir);
    bg::StringTables::ForgetLanguage();
  }
  // A data folder whose settings speak `language`, with a save, so the menu shows Continue too.
  fs::path Folder(const std::string& language) {
    if (!m_dir.empty()) fs::remove_all(m_dir);
    m_dir = fs::temp_directory_path() / ("bg_layout_" + std::to_string(::getpid()));
    fs::create_directories(m_dir / "data");
    fs::create_directories(m_dir / "prefs");
    std::ofstream(m_dir / "data" / KT::GameManager::SaveFileName)
        << R"({"m_SaveDic":{"GameManager":"{\"SaveMoney\":10}","DayManager":"{\"Day\":2}"}})";
    bg::Prefs::UseFolder((m_dir / "prefs").string());
    bg::Prefs::SetInt(KT::KT_GameHelper::GameSaveKey, 1);
    bg::Prefs::SetString("Language", language);
    return m_dir;
  }
  fs::path m_dir;
};

TEST_F(LanguageLayout, TheMainMenuItsSettingsAndTheLoadingScreenFitInEveryLanguage) {
  for (const char* language : kLanguages) {
    play::PlayOptions o;
    o.start = "menu";
    o.folder = Folder(language);
    PlayDriver play(o);
    ASSERT_TRUE(play.Start()) << play.error();
    ASSERT_EQ(bg::StringTables::language(), language);
    ASSERT_TRUE(play.TapControl("Settings"));
    play.Step(2);
    // The confirmation before a new game over the save is laid out (hidden) with the menu.
    ExpectFits(language, "main menu");
    // Switched while the menu is up: the menu's texts follow and still fit.
    for (const char* other : kLanguages) {
      bg::StringTables::SetLanguage(other);
      play.Step(2);
      ExpectFits(other, std::string("main menu switched from ") + language);
    }
  }
}

// Each language from the start of a run, so every panel builds its texts in it.
TEST_F(LanguageLayout, EveryPanelOfTheCityFitsInEveryLanguage) {
  for (const char* language : kLanguages) {
    play::PlayOptions o;
    o.folder = Folder(language);
    o.start = "continue";
    PlayDriver play(o);
    ASSERT_TRUE(play.Start()) << play.error();
    ASSERT_EQ(bg::StringTables::language(), language);
    play.Step(60);
    // The settings with their in-game buttons.
    play.Press("Settings");
    ASSERT_TRUE(KT::KT_SettingPanel::Instance()->isShown());
    ExpectFits(language, "city");
  }
}

// The fights' panels and the notices put together from several texts, filled with the most they
// show: the sorting panel's page for the longest papers with every sign marked and both trucks'
// questions, the convoy's purchase, the drone's controls, and the morning's notice with all its
// lines on the HUD and on the open tablet. Each language from the start of a run, and each panel
// again after a switch to the other while it is up.
TEST_F(LanguageLayout, TheFightsPanelsAndTheComposedNoticesFitInEveryLanguage) {
  for (const char* language : kLanguages) {
    play::PlayOptions o;
    o.folder = Folder(language);
    o.start = "continue";
    PlayDriver play(o);
    ASSERT_TRUE(play.Start()) << play.error();
    ASSERT_EQ(bg::StringTables::language(), language);
    KT::SurvivorManager* manager = KT::SurvivorManager::Instance();
    const play::PlayResult r =
        play.WaitUntil([manager] { return manager && manager->SurvivorCount() > 0; }, 90 * 60, "the day's queue");
    ASSERT_TRUE(r) << r.message;
    KT::KT_Survivor* survivor = manager->Queue().front();
    ASSERT_NE(survivor, nullptr);
    LongestPapers(*survivor);
    KT::GameEvents& events = KT::GameEvents::Get();
    // Each panel in the run's language, then in the other one chosen over it, then back.
    auto fits = [&](const std::string& where) {
      play.Step(2);
      ExpectFits(language, where);
      for (const char* other : kLanguages) {
        if (std::string(other) == language) continue;
        bg::StringTables::SetLanguage(other);
        play.Step(2);
        ExpectFits(other, where + " switched from " + language);
      }
      bg::StringTables::SetLanguage(language);
      play.Step(2);
    };

    // The sorting: the page of the twelfth of twelve, and each truck's question over it.
    KT::KT_EvacuationPanel* sorting = KT::KT_EvacuationPanel::Instance();
    events.EvacuationShown.Invoke(true);
    events.EvacuationSurvivorShown.Invoke(survivor, 11, 12);
    ASSERT_TRUE(sorting->IsShown());
    for (const bool blue : {true, false}) {
      sorting->SetTruck(blue);
      fits(std::string("the sorting with the ") + (blue ? "blue" : "red") + " truck's question");
    }
    events.EvacuationShown.Invoke(false);

    // The convoy's purchase, then the drone's controls.
    events.DefencePurchaseShown.Invoke();
    ASSERT_TRUE(KT::KT_DefencePurchasePanel::Instance()->IsShown());
    fits("the purchase");
    KT::KT_DefencePurchasePanel::Instance()->SetActive(false);
    events.DronePanelShown.Invoke(true);
    ASSERT_TRUE(KT::KT_DroneControllerPanel::Instance()->IsShown());
    fits("the drone's controls");
    events.DronePanelShown.Invoke(false);

    // The morning with every line it can have, on the HUD and then repeated by the open tablet.
    KT::KT_ComposedText morning;
    morning.Line("BASE_MORNING_DIED", {"9999"})
        .Line("BASE_MORNING_FELL_SICK", {"9999"})
        .Line("BASE_MORNING_CURED", {"9999"})
        .Line("BASE_MORNING_BLACKOUT", {"1"});
    events.ComposedNotice.Invoke(morning, 60.0f);
    fits("the morning's notice");
    ASSERT_TRUE(play.TapControl("TabletButton"));
    play.Step(60);
    ASSERT_TRUE(KT::KT_TabletPanel::Instance()->IsOpen());
    events.ComposedNotice.Invoke(morning, 60.0f);
    fits("the morning's notice on the tablet");
  }
}

}  // namespace
