// Every text of every panel fits its rectangle in every language the game speaks: the main menu
// with its settings and loading screen, and the city with every panel it holds (whatever panels
// the game has by now: the walk finds them on the live canvases, shown or hidden).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/storage/prefs.h"
#include "platform/text/string_table.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/widgets/label.h"
#include "play_driver.h"
#include "ui/KT_SettingPanel.h"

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

}  // namespace
