// The language switched in the settings during play reaches every panel of the city at once: the
// HUD, the corner panel, the tablet with its tabs, the speech and the day-end panels, shown or
// hidden. Played on a saved day 2 through the settings' own buttons; the pictures of the HUD and the
// tablet in German are saved for a person to look at.
#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "core/GameManager.h"
#include "core/KT_GameHelper.h"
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
#include "ui/KT_ControllerPanel.h"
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
  static const std::regex tags("<[^>]*>");
  std::string out = std::regex_replace(text, tags, "");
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
  std::set<std::string> germanTexts;
  for (const auto& [k, t] : german) germanTexts.insert(Plain(t));
  // An English text that a German label would never show.
  std::map<std::string, std::string> englishOnly;
  for (const auto& [k, t] : english) {
    const std::string plain = Plain(t);
    if (plain.size() >= 3 && german.at(k) != t && !germanTexts.count(plain)) englishOnly[plain] = k;
  }

  // No frame passes: the tap itself rewrote every label.
  const std::map<std::string, std::string> after = Labels();
  std::string stale;
  int changed = 0;
  for (const auto& [path, text] : after) {
    // The fights' panels (the drone, its purchase, the evacuation sorting) are not yet among them.
    if (path.rfind("/Defence Systems/", 0) == 0) continue;
    if (auto it = englishOnly.find(Plain(text)); it != englishOnly.end())
      stale += "\n  " + path + ": \"" + text + "\" (" + it->second + ")";
    if (auto b = before.find(path); b != before.end() && b->second != text) ++changed;
  }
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

// The HUD and the tablet drawn for real after German was chosen in play, saved in the build folder.
TEST(RenderGLLanguageInPlay, TheHudAndTheTabletInGermanAfterSwitchingInPlay) {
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
  bg::StringTables::ForgetLanguage();
  fs::remove_all(o.folder);
}

}  // namespace
