// The language switched in the settings during play reaches every panel of the city at once: the
// HUD, the corner panel, the tablet with its tabs, the speech, the notices (those put together from
// several texts too), the day-end panels and the fights' panels (the evacuation's sorting, the
// convoy's purchase, the drone's controls, the defeat), shown or hidden. Played on a saved day 2
// and on day 5's evacuation through the settings' own buttons; the pictures of the HUD, the tablet,
// the sorting and the purchase in German are saved for a person to look at.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/BaseManager.h"
#include "core/GameEvents.h"
#include "core/GameManager.h"
#include "core/KT_ComposedText.h"
#include "core/KT_GameHelper.h"
#include "defence_play_flow.h"
#include "gl_test_env.h"
#include "platform/render/renderer.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/storage/prefs.h"
#include "platform/text/string_table.h"
#include "platform/ui/canvas.h"
#include "platform/ui/widgets/label.h"
#include "play_driver.h"
#include "saved_day_two.h"
#include "player/KT_CharacterWeapon.h"
#include "player/KT_ConnectEvacuation.h"
#include "survivors/KT_Survivor.h"
#include "survivors/SurvivorManager.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_DefeatPanel.h"
#include "ui/KT_DefencePurchasePanel.h"
#include "ui/KT_DroneControllerPanel.h"
#include "ui/KT_EvacuationPanel.h"
#include "ui/KT_SettingPanel.h"
#include "ui/KT_TabletPanel.h"

namespace {

namespace fs = std::filesystem;
using play::PlayDriver;
using play::PlayResult;

constexpr int kSeconds = 60;  // frames

std::string PathOf(const bg::Transform* t) {
  std::string path;
  for (; t; t = t->parent()) path = "/" + t->gameObject()->name + path;
  return path;
}

// A label's text as it reads, without its colour and weight tags.
std::string Plain(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '<')
      if (const size_t end = text.find('>', i); end != std::string::npos) {
        i = end;
        continue;
      }
    out += text[i];
  }
  while (!out.empty() && (out.back() == ' ' || out.back() == '\n')) out.pop_back();
  while (!out.empty() && out.front() == ' ') out.erase(out.begin());
  return out;
}

// Every key of the string table, in the order of the file.
std::vector<std::string> Keys() {
  std::ifstream in(std::string(BG_SOURCE_DIR) + "/content/strings/Localization.csv");
  std::vector<std::string> keys;
  std::string line;
  std::getline(in, line);  // the header
  while (std::getline(in, line)) {
    const size_t comma = line.find(',');
    if (comma != std::string::npos && comma > 0) keys.push_back(line.substr(0, comma));
  }
  return keys;
}

std::map<std::string, std::string> TextsNow(const std::vector<std::string>& keys) {
  std::map<std::string, std::string> out;
  for (const std::string& k : keys) out[k] = KT::KT_GameHelper::GetLocalizedText(k);
  return out;
}

// Every label on the live canvases, shown or hidden, by its path.
std::map<std::string, std::string> Labels() {
  std::map<std::string, std::string> out;
  for (bg::Canvas* canvas : bg::Canvas::enabledCanvases()) {
    std::vector<bg::Transform*> open{canvas->transform()};
    while (!open.empty()) {
      bg::Transform* t = open.back();
      open.pop_back();
      for (bg::Transform* c : t->children()) open.push_back(c);
      if (auto* label = t->gameObject()->GetComponent<bg::Label>(); label && !label->text.empty())
        out[PathOf(t)] = label->text;
    }
  }
  return out;
}

// The texts of both languages (read while each was chosen), and the English ones that no German
// label would ever show.
struct Tables {
  Tables(std::map<std::string, std::string> en, std::map<std::string, std::string> de)
      : english(std::move(en)), german(std::move(de)) {
    std::set<std::string> germanTexts;
    for (const auto& [k, t] : german) germanTexts.insert(Plain(t));
    for (const auto& [k, t] : english) {
      const std::string plain = Plain(t);
      if (plain.size() >= 3 && german.at(k) != t && !germanTexts.count(plain)) englishOnly[plain] = k;
    }
  }
  // Every label that reads an English-only text, whole or on one of its lines (texts put together
  // from several keys), one per line.
  std::string Stale(const std::map<std::string, std::string>& labels) const {
    std::string stale;
    for (const auto& [path, text] : labels) {
      std::vector<std::string> lines{Plain(text)};
      std::istringstream in(text);
      for (std::string line; std::getline(in, line);) lines.push_back(Plain(line));
      for (const std::string& line : lines)
        if (auto it = englishOnly.find(line); it != englishOnly.end()) {
          stale += "\n  " + path + ": \"" + text + "\" (" + it->second + ")";
          break;
        }
    }
    return stale;
  }
  std::map<std::string, std::string> english, german, englishOnly;
};

std::string LabelAt(const std::string& place) {
  bg::Transform* t = PlayDriver::Place(place);
  auto* label = t ? t->gameObject()->GetComponent<bg::Label>() : nullptr;
  return label ? label->text : "(no label at " + place + ")";
}

// The HUD's notice line as it reads now.
std::string NoticeText() {
  bg::Transform* t = PlayDriver::Place("Notice");
  auto* label = t ? t->gameObject()->GetComponentInChildren<bg::Label>(true) : nullptr;
  return label ? label->text : "(no notice)";
}

// The tablet's own notice line as it reads now.
std::string TabletNoticeText() {
  bg::Transform* t = PlayDriver::Place("TabletNotice");
  auto* label = t ? t->gameObject()->GetComponentInChildren<bg::Label>(true) : nullptr;
  return label ? label->text : "(no tablet notice)";
}

// A table's text with {0} filled in, as the panels fill it.
std::string With(std::string text, const std::string& value) {
  if (const size_t at = text.find("{0}"); at != std::string::npos) text.replace(at, 3, value);
  return text;
}

// The labels that differ between two readings of the canvases, one per line.
std::string Differences(const std::map<std::string, std::string>& was, const std::map<std::string, std::string>& now) {
  std::string out;
  for (const auto& [path, text] : was)
    if (auto it = now.find(path); it == now.end() || it->second != text)
      out += "\n  " + path + ": \"" + text + "\" now \"" + (it == now.end() ? "(gone)" : it->second) + "\"";
  for (const auto& [path, text] : now)
    if (!was.count(path)) out += "\n  " + path + ": new \"" + text + "\"";
  return out;
}

// German chosen in the settings over the panels as they stand, `checkGerman` run at once (no frame
// passes after the tap), then English chosen again: after the first tap no label on any canvas
// reads an English-only text, after the second every label reads exactly as it did. The settings
// are shut again at the end.
void GermanAndBack(PlayDriver& play, const std::string& where, const std::function<void(const Tables&)>& checkGerman) {
  const std::vector<std::string> keys = Keys();
  const std::map<std::string, std::string> english = TextsNow(keys);
  play.Press("Settings");
  ASSERT_TRUE(KT::KT_SettingPanel::Instance()->isShown()) << where << ": the settings open";
  const std::map<std::string, std::string> before = Labels();
  PlayResult r = play.TapControl("Language de");
  ASSERT_TRUE(r) << where << ": " << r.message;
  ASSERT_EQ(bg::StringTables::language(), "de");
  const Tables tables(english, TextsNow(keys));
  const std::string stale = tables.Stale(Labels());
  EXPECT_TRUE(stale.empty()) << where << ": labels still in English after the switch:" << stale;
  checkGerman(tables);
  r = play.TapControl("Language en");
  ASSERT_TRUE(r) << where << ": " << r.message;
  const std::string differ = Differences(before, Labels());
  EXPECT_TRUE(differ.empty()) << where << ": English again does not read as it did:" << differ;
  r = play.TapControl("Settings Close");
  ASSERT_TRUE(r) << where << ": " << r.message;
}

// A folder holding a game saved at the start of day 2, the tablet and the checks open.
fs::path SavedDayTwo(const std::string& name) {
  const fs::path dir = bg_test::SavedDayTwo("bg_language_", name);
  bg::Prefs::SetString("Language", "en");
  return dir;
}

class LanguageInPlay : public ::testing::Test {
 protected:
  void TearDown() override {
    bg::StringTables::ForgetLanguage();
    for (const fs::path& d : m_dirs) fs::remove_all(d);
  }
  play::PlayOptions Options(const std::string& name) {
    play::PlayOptions o;
    o.start = "continue";
    o.folder = SavedDayTwo(name);
    m_dirs.push_back(o.folder);
    return o;
  }
  std::vector<fs::path> m_dirs;
};

TEST_F(LanguageInPlay, SwitchedInTheSettingsEveryPanelFollowsAtOnce) {
  PlayDriver play(Options("switch"));
  ASSERT_TRUE(play.Start()) << play.error();
  ASSERT_EQ(bg::StringTables::language(), "en");
  play.Step(2 * kSeconds);
  // The tablet opened once, so its tabs have built their pages.
  PlayResult r = play.TapControl("TabletButton");
  ASSERT_TRUE(r) << r.message;
  play.Step(kSeconds);
  ASSERT_TRUE(KT::KT_TabletPanel::Instance()->IsOpen());
  // Send with nobody at the check: the refusal's notice is up on the HUD when the language changes.
  r = play.TapControl("SendButton");
  ASSERT_TRUE(r) << r.message;
  play.Press("TabletBack");
  play.Step(kSeconds / 2);
  const std::string noticeBefore = NoticeText();
  ASSERT_EQ(Plain(noticeBefore), KT::KT_GameHelper::GetLocalizedText("TABLET_NO_SURVIVOR"));

  const std::vector<std::string> keys = Keys();
  ASSERT_GT(keys.size(), 50u);
  const std::map<std::string, std::string> english = TextsNow(keys);
  const std::map<std::string, std::string> before = Labels();
  const std::string dayBefore = LabelAt("Status/Day");

  play.Press("Settings");
  ASSERT_TRUE(KT::KT_SettingPanel::Instance()->isShown());
  r = play.TapControl("Language de");
  ASSERT_TRUE(r) << r.message;
  ASSERT_EQ(bg::StringTables::language(), "de");
  const std::map<std::string, std::string> german = TextsNow(keys);
  const Tables tables(english, german);

  // No frame passes: the tap itself rewrote every label, the fights' panels' hidden ones too.
  const std::map<std::string, std::string> after = Labels();
  int changed = 0;
  for (const auto& [path, text] : after)
    if (auto b = before.find(path); b != before.end() && b->second != text) ++changed;
  const std::string stale = tables.Stale(after);
  EXPECT_TRUE(stale.empty()) << "labels still in English after the switch:" << stale;
  EXPECT_GT(changed, 40) << "the city's panels were rewritten";

  // A few a player looks at first, read as the German table has them.
  const auto bold = [&](const char* key) { return "<b>" + german.at(key) + "</b>"; };
  EXPECT_EQ(LabelAt("NextOne/Caption"), bold("HUD_NEXT_BUTTON"));
  EXPECT_EQ(LabelAt("InfoPanel/TabletButton/Caption"), german.at("HUD_TABLET"));
  EXPECT_EQ(LabelAt("InfoPanel/SettingButton/Caption"), german.at("HUD_SETTINGS"));
  EXPECT_EQ(LabelAt("SendButton/Caption"), german.at("INSPECTION_SEND"));
  EXPECT_EQ(LabelAt("Status/Day"), german.at("HUD_DAY") + " 2");
  EXPECT_NE(LabelAt("Status/Day"), dayBefore);
  EXPECT_EQ(LabelAt("ReportContinue/Caption"), german.at("REPORT_CONTINUE")) << "the day's report, hidden, follows too";
  EXPECT_EQ(Plain(NoticeText()), german.at("TABLET_NO_SURVIVOR")) << "the notice up now, too";

  // And back, for the run after this one.
  r = play.TapControl("Language en");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(LabelAt("NextOne/Caption"), "<b>" + english.at("HUD_NEXT_BUTTON") + "</b>");
  EXPECT_EQ(Labels(), before) << "English again reads exactly as it did";
  ASSERT_TRUE(play.TapControl("Settings Close"));
}

// The morning's notice, put together from several texts and counts, is up on the HUD and repeated
// on the open tablet when the language changes: both are written again whole, line by line, and a
// plain notice after it is no longer taken for it.
TEST_F(LanguageInPlay, ANoticePutTogetherFromSeveralTextsIsWrittenAgainWhole) {
  PlayDriver play(Options("composed"));
  ASSERT_TRUE(play.Start()) << play.error();
  play.Step(2 * kSeconds);
  PlayResult r = play.TapControl("TabletButton");
  ASSERT_TRUE(r) << r.message;
  play.Step(kSeconds);
  ASSERT_TRUE(KT::KT_TabletPanel::Instance()->IsOpen());
  // Raised as the base raises the morning's: the keys and their counts.
  KT::KT_ComposedText morning;
  morning.Line("BASE_MORNING_DIED", {"3"}).Line("BASE_MORNING_FELL_SICK", {"12"}).Line("BASE_MORNING_BLACKOUT");
  KT::GameEvents::Get().ComposedNotice.Invoke(morning, 30.0f);
  play.Step(2);
  const std::string english = morning.Text();
  ASSERT_EQ(english,
            "3 starving survivors died in the Block overnight\n12 hungry survivors fell sick\n"
            "The generators ran out of fuel: the base has no power");
  ASSERT_EQ(Plain(NoticeText()), english);
  ASSERT_EQ(Plain(TabletNoticeText()), english);

  GermanAndBack(play, "the morning's notice", [&](const Tables& t) {
    const std::string german = With(t.german.at("BASE_MORNING_DIED"), "3") + "\n" +
                               With(t.german.at("BASE_MORNING_FELL_SICK"), "12") + "\n" + t.german.at("BASE_MORNING_BLACKOUT");
    EXPECT_EQ(Plain(NoticeText()), german) << "the HUD's notice";
    EXPECT_EQ(Plain(TabletNoticeText()), german) << "the tablet's notice";
  });
  EXPECT_EQ(Plain(NoticeText()), english);

  // A notice of one key after it follows on its own, not as the morning's lines.
  KT::GameEvents::Get().Notice.Invoke(KT::KT_GameHelper::GetLocalizedText("TABLET_NO_SURVIVOR"), 30.0f);
  play.Step(2);
  GermanAndBack(play, "a plain notice after it", [&](const Tables& t) {
    EXPECT_EQ(Plain(NoticeText()), t.german.at("TABLET_NO_SURVIVOR"));
    EXPECT_EQ(Plain(TabletNoticeText()), t.german.at("TABLET_NO_SURVIVOR"));
  });
}

// Days 4 and 5 at the checkpoint with everyone sent to the Block, as the evacuation scenarios play
// them (the calendar jumped to day 4 from the saved day 2): day 5's last survivor lights the
// evacuation console.
void PlayToTheEvacuationConsole(PlayDriver& play) {
  using namespace defence_play;
  PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() >= 1; }, 10 * kSeconds, "the saved day");
  ASSERT_TRUE(r) << r.message;
  ASSERT_NO_FATAL_FAILURE(JumpToDay(play, 4));
  auto block = [](const KT::KT_Survivor&) { return std::string("DestBlock"); };
  ASSERT_NO_FATAL_FAILURE(PlayTheQueue(play, block, nullptr, 4));
  ASSERT_NO_FATAL_FAILURE(SleepAndContinue(play));
  r = play.WaitUntil([] { return Days()->Day() == 5; }, 5 * kSeconds, "day 5");
  ASSERT_TRUE(r) << r.message;
  ASSERT_NO_FATAL_FAILURE(PlayTheQueue(play, block, nullptr, 4));
  r = play.WaitUntil([] { return KT::KT_ConnectEvacuation::StoredInstance()->Interactable(); }, 10 * kSeconds,
                     "the evacuation console to light up");
  ASSERT_TRUE(r) << r.message;
}

// The evacuation's panels follow a switch made over them in play: the sorting panel with a
// survivor's page and a truck's question open, the convoy's purchase, and the drone's controls
// over the convoy.
TEST_F(LanguageInPlay, TheEvacuationsSortingPurchaseAndConvoyFollowTheSwitch) {
  PlayDriver play(Options("evacuation"));
  ASSERT_TRUE(play.Start()) << play.error();
  defence_play::Bot bot(play);
  ASSERT_NO_FATAL_FAILURE(PlayToTheEvacuationConsole(play));
  PlayResult r = KT::autoplay::UseEvacuationConsole(bot.context);
  ASSERT_TRUE(r) << r.message;
  KT::KT_EvacuationPanel* sorting = KT::KT_EvacuationPanel::Instance();
  ASSERT_TRUE(sorting->IsShown());
  ASSERT_NE(sorting->CurrentSurvivor(), nullptr);
  ASSERT_NO_FATAL_FAILURE(defence_play::Tap(play, "BlueTruck"));
  ASSERT_TRUE(sorting->DialogShown());
  KT::KT_Survivor* shown = sorting->CurrentSurvivor();
  const std::string name = "<color=orange>" + shown->GetFullName() + "</color>";
  const bool female = shown->Sex() == KT::Sex::Female;
  GermanAndBack(play, "the sorting", [&](const Tables& t) {
    const auto bold = [&](const char* key) { return "<b>" + t.german.at(key) + "</b>"; };
    EXPECT_EQ(LabelAt("EvacuationFinish/Caption"), bold("EVACUATION_FINISH"));
    EXPECT_EQ(LabelAt("BlueTruck/Caption"), bold("BLUE_TRUCK"));
    EXPECT_EQ(LabelAt("RedTruck/Caption"), bold("RED_TRUCK"));
    EXPECT_EQ(LabelAt("EvacuationAccept/Caption"), bold("EVACUATION_ACCEPT"));
    EXPECT_EQ(LabelAt("EvacuationPapers/Tips"), With(t.german.at("BASE_EVACUATION_CHOISE"), name)) << "the page's question";
    EXPECT_EQ(LabelAt("SelectTruck/TruckName"), t.german.at("BLUE_TRUCK"));
    EXPECT_EQ(LabelAt("SelectTruck/Allow"), t.german.at("BASE_EVACUATION_SORT_ANY"));
    EXPECT_EQ(LabelAt("SelectTruck/Allocation"), With(t.german.at("BASE_EVACUATION_NPC_DISTRIBUTE"), name));
    const std::string papers = LabelAt("EvacuationPapers/Papers");
    EXPECT_NE(papers.find("\n" + t.german.at(female ? "PAPERS_FEMALE" : "PAPERS_MALE") + "\n"), std::string::npos) << papers;
    EXPECT_NE(papers.find(t.german.at("PAPERS_TEMPERATURE") + " "), std::string::npos) << papers;
    EXPECT_EQ(LabelAt("Signs/NotInfector").rfind(t.german.at("SIGNS_NOT_INFECTOR_TITLE"), 0), 0u);
  });
  ASSERT_NO_FATAL_FAILURE(defence_play::Tap(play, "EvacuationClose"));

  // Sorted, the bed, and the report's Continue opens the convoy's purchase.
  KT::autoplay::SortReport sorted;
  r = KT::autoplay::SortOntoTrucks(bot.context, &sorted);
  ASSERT_TRUE(r) << r.message;
  ASSERT_NO_FATAL_FAILURE(dayend_test::GoToBed(play));
  play.Step(kSeconds / 2);
  ASSERT_NO_FATAL_FAILURE(defence_play::Tap(play, "ReportContinue"));
  r = play.WaitUntil([] { return KT::KT_DefencePurchasePanel::Instance()->IsShown(); }, 2 * kSeconds, "the purchase");
  ASSERT_TRUE(r) << r.message;
  GermanAndBack(play, "the purchase", [&](const Tables& t) {
    EXPECT_EQ(LabelAt("DefencePurchase/Title"), "<b>" + t.german.at("DEFENCE_BUY_TITLE") + "</b>");
    EXPECT_EQ(LabelAt("DefenceNext/Caption"), "<b>" + t.german.at("DEFENCE_BUY_START") + "</b>");
    EXPECT_EQ(LabelAt("BombRow/Name"), t.german.at("DEFENCE_BUY_BOMB"));
    EXPECT_EQ(LabelAt("BombLock/Caption"), t.german.at("DEFENCE_BUY_LOCKED"));
  });

  // The order, and the drone over the convoy.
  r = KT::autoplay::OrderDefence(bot.context, KT::autoplay::DefenceOrder{0, 0, 0});
  ASSERT_TRUE(r) << r.message;
  ASSERT_TRUE(KT::KT_DroneControllerPanel::Instance()->IsShown());
  // The second gun: the first one's name reads the same in both languages.
  const std::string gun = "DroneWeapon" + std::to_string(KT::KT_CharacterWeapon::FirstDroneSlot + 1) + "/Caption";
  GermanAndBack(play, "the convoy's drone", [&](const Tables& t) {
    EXPECT_EQ(LabelAt("DroneHP/Caption"), t.german.at("DRONE_CONVOY_HP"));
    EXPECT_EQ(LabelAt("Fire/Caption"), "<b>" + t.german.at("DRONE_FIRE") + "</b>");
    EXPECT_EQ(LabelAt(gun), t.german.at("DRONE_CANNON")) << "the gun's name";
  });

  // The convoy lost (a set-up through the game: the trucks battered, then left to their chasers),
  // the defeat's revive price over it, and after the retry the purchase with the defeat hidden.
  KT::BaseManager* base = KT::BaseManager::Instance();
  base->SetTruckHPValue(std::min(base->TruckHP(), 0.01f * base->TruckMaxHP()));
  bg::Time::timeScale = 4;
  r = play.WaitUntil([] { return KT::KT_DefeatPanel::Instance()->isShown(); }, 240 * kSeconds, "the convoy lost");
  bg::Time::timeScale = 1;
  ASSERT_TRUE(r) << r.message;
  play.Step(kSeconds);
  const std::string price = LabelAt("Defeat/Card/Price");
  GermanAndBack(play, "the defeat", [&](const Tables& t) {
    EXPECT_EQ(LabelAt("DefeatRevive/Caption"), With(t.german.at("DEFEAT_REVIVE"), price));
    EXPECT_EQ(LabelAt("DefeatGiveUp/Caption"), t.german.at("DEFEAT_GIVEUP"));
  });
  ASSERT_NO_FATAL_FAILURE(defence_play::Tap(play, "DefeatRetry"));
  r = play.WaitUntil([] { return KT::KT_DefencePurchasePanel::Instance()->IsShown(); }, 2 * kSeconds, "the order again");
  ASSERT_TRUE(r) << r.message;
  GermanAndBack(play, "the purchase after the retry", [&](const Tables& t) {
    EXPECT_EQ(LabelAt("DefeatRevive/Caption"), With(t.german.at("DEFEAT_REVIVE"), price)) << "the hidden defeat's too";
  });
}

// Whether a saved picture was drawn: not one flat colour.
bool Drawn(const std::string& path) {
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!data) return false;
  int differing = 0;
  const size_t size = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  for (size_t i = 0; i + 4 <= size; i += 4 * 97)
    if (data[i] != data[0] || data[i + 1] != data[1]) ++differing;
  stbi_image_free(data);
  return differing > 20;
}

// The HUD, the tablet, the evacuation's sorting (a page and a truck's question) and the convoy's
// purchase drawn for real after German was chosen in play, saved in the build folder.
TEST(RenderGLLanguageInPlay, TheHudTheTabletTheSortingAndThePurchaseInGermanAfterSwitchingInPlay) {
  if (!bg_test::HasDisplay()) BG_CANNOT_DRAW("no display (ctest runs these under xvfb-run)");
  play::PlayOptions o;
  o.start = "continue";
  o.folder = SavedDayTwo("shots");
  o.windowed = true;
  o.screen = {1280, 720};
  o.quality = "low";
  PlayDriver play(o);
  ASSERT_TRUE(play.Start()) << play.error();
  if (!bg::Renderer::Current() || bg::Renderer::Current()->headless()) BG_CANNOT_DRAW("no OpenGL 3.3 context");
  const std::string dir = std::string(BG_BINARY_DIR) + "/language_shots";
  fs::create_directories(dir);
  auto shot = [&](const std::string& name) {
    const std::string path = dir + "/" + name + ".png";
    const PlayResult r = play.SaveScreen(path);
    EXPECT_TRUE(r) << r.message;
    EXPECT_TRUE(Drawn(path)) << path;
  };
  play.Step(kSeconds);
  shot("hud_en");
  play.Press("Settings");
  PlayResult r = play.TapControl("Language de");
  ASSERT_TRUE(r) << r.message;
  ASSERT_TRUE(play.TapControl("Settings Close"));
  play.Step(2);
  shot("hud_de");
  r = play.TapControl("TabletButton");
  ASSERT_TRUE(r) << r.message;
  play.Step(kSeconds);
  ASSERT_TRUE(KT::KT_TabletPanel::Instance()->IsOpen());
  shot("tablet_de");
  ASSERT_TRUE(play.TapControl("TabletClose"));
  play.Step(kSeconds / 2);
  // The sorting and the purchase raised as an evacuation day raises them, for the checkpoint's first
  // survivor with a few of its signs marked.
  KT::SurvivorManager* manager = KT::SurvivorManager::Instance();
  r = play.WaitUntil([manager] { return manager && manager->SurvivorCount() > 0; }, 90 * kSeconds, "the day's queue");
  ASSERT_TRUE(r) << r.message;
  KT::KT_Survivor* survivor = manager->Queue().front();
  survivor->AddNotInfector(KT::NotInfector::Bruises);
  survivor->AddPossibleInfector(KT::PossibleInfector::Cough);
  survivor->AddPossibleInfector(KT::PossibleInfector::ElevatedTemp);
  survivor->AddDefiniteInfector(KT::DefiniteInfector::BiteMark);
  KT::GameEvents& events = KT::GameEvents::Get();
  events.EvacuationShown.Invoke(true);
  events.EvacuationSurvivorShown.Invoke(survivor, 0, 6);
  ASSERT_TRUE(KT::KT_EvacuationPanel::Instance()->IsShown());
  play.Step(2);
  shot("sorting_de");
  // No seat is free on a day without an evacuation: the red truck's question is opened as its button opens it.
  KT::KT_EvacuationPanel::Instance()->SetTruck(false);
  play.Step(2);
  shot("sorting_truck_de");
  events.EvacuationShown.Invoke(false);
  events.DefencePurchaseShown.Invoke();
  ASSERT_TRUE(KT::KT_DefencePurchasePanel::Instance()->IsShown());
  play.Step(2);
  shot("purchase_de");
  bg::StringTables::ForgetLanguage();
  fs::remove_all(o.folder);
}

}  // namespace
