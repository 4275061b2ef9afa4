// The day's end in the real city, played through the controls: day 1 at the checkpoint with one
// survivor each to the Quarantine and the Block and the rest to Liquidation, the walk to the bed,
// the daily report with the day's rows, Continue, and day 2 saved at its start. The game process
// then ends, and a new process continues from the save on disk and finds the same money, day,
// Block and Quarantine.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <csignal>

#include "core/KT_GameHelper.h"
#include "dayend_flow.h"
#include "platform/storage/data_folder.h"
#include "platform/ui/widgets/label.h"
#include "platform/text/json.h"

namespace {

using namespace dayend_test;
using KT::KT_Survivor;
using play::PlayDriver;
using play::PlayResult;

struct Saved {
  int money = 0;
  int day = 0;
  std::string base;  // the base's record in the save
};

void Write(const std::string& path, const Saved& s) {
  std::ofstream out(path);
  out << s.money << "\n" << s.day << "\n" << s.base << "\n";
}

Saved Read(const std::string& path) {
  Saved s;
  std::ifstream in(path);
  std::string line;
  if (std::getline(in, line)) s.money = std::stoi(line);
  if (std::getline(in, line)) s.day = std::stoi(line);
  std::getline(in, s.base);
  return s;
}

// The record without its place, which is compared with a tolerance (the body settles on the mesh).
std::string WithoutPlace(KT::SurvivorSaveData d) {
  d.Pos = KT::SaveVector3();
  d.Rot = KT::SaveQuaternion();
  return bg::ToJsonText(d);
}

// What the report shows is the ledger: each listed row, the totals and the money after.
void ReportMatchesTheLedger() {
  KT::GameManager* game = KT::GameManager::Instance();
  KT::KT_DailyReportPanel* report = KT::KT_DailyReportPanel::Instance();
  const auto income = game->GetIncome(), cost = game->GetCost();
  ASSERT_EQ(report->ShownIncomeRows(), static_cast<int>(income.size()));
  ASSERT_EQ(report->ShownCostRows(), static_cast<int>(cost.size()));
  int in = 0, out = 0;
  for (size_t i = 0; i < income.size(); ++i) {
    in += income[i].Money;
    EXPECT_EQ(report->IncomeItems()[i].m_MoneyTxt->text, KT::KT_GameHelper::MoneyFormat(income[i].Money));
    EXPECT_EQ(report->IncomeItems()[i].m_ReportNameTxt->text, KT::KT_GameHelper::GetLocalizedText(income[i].SettlementName));
  }
  for (size_t i = 0; i < cost.size(); ++i) {
    out += cost[i].Money;
    EXPECT_EQ(report->CostItems()[i].m_MoneyTxt->text, KT::KT_GameHelper::MoneyFormat(cost[i].Money));
  }
  EXPECT_EQ(report->IncomeTotalText(), "$" + std::to_string(in));
  EXPECT_EQ(report->CostTotalText(), "-$" + std::to_string(-out));
  EXPECT_EQ(report->DailyChangeText(), KT::KT_DailyReportPanel::DailyChangeFormat(in + out));
  EXPECT_NE(report->MoneyAfterText().find(KT::KT_GameHelper::MoneyFormat(game->Money())), std::string::npos);
}

// Day 1 to the bed, the report, Continue, and day 2 begun and saved; what was saved goes to `out`.
void PlayDayOne(const std::string& folder, const std::string& out) {
  play::PlayOptions o;
  o.folder = folder;
  PlayDriver play(o);
  ASSERT_TRUE(play.Start()) << play.error();
  ASSERT_NO_FATAL_FAILURE(TakeThePost(play));
  ASSERT_NO_FATAL_FAILURE(PlayTheDay(play, {Call::Quarantine, Call::Block, Call::Liquidation}));
  ASSERT_NO_FATAL_FAILURE(WaitForTheWalks(play));
  // The day's last survivor has left the checkpoint; the guide points at the bed once its steps
  // of the tablet have been gone through.
  PlayResult r = play.WaitUntil([] { return KT::SurvivorManager::Instance()->CurrentSurvivor() == nullptr; },
                                20 * kSeconds, "the checkpoint to be empty");
  ASSERT_TRUE(r) << r.message;
  play.Step(6 * kSeconds);
  KT::GameManager* game = KT::GameManager::Instance();
  KT::BaseManager* base = KT::BaseManager::Instance();
  const int blocked = base->BlockSurvivorCount(), held = base->QuarantineSurvivorCount();
  ASSERT_GE(blocked, 1);
  ASSERT_EQ(held, 1);
  const int before = game->Money();
  ASSERT_NO_FATAL_FAILURE(GoToBed(play));
  // The day's upkeep was booked before the report came up.
  EXPECT_EQ(game->Money(), before - 150 - 100 * blocked - 300 * held);
  ASSERT_NO_FATAL_FAILURE(ReportMatchesTheLedger());
  EXPECT_GE(KT::KT_DailyReportPanel::Instance()->ShownCostRows(), 3);
  EXPECT_FALSE(game->PlayBgSound()) << "the dog is quiet while the report is up";
  EXPECT_FALSE(bg::DataFolder::Exists(KT::GameManager::SaveFileName)) << "day 1 is never saved";

  play.Step(kSeconds / 2);  // the report fades in
  r = play.TapControl("ReportContinue");
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([] { return Days()->Day() == 2; }, 5 * kSeconds, "day 2 to begin");
  ASSERT_TRUE(r) << r.message;
  EXPECT_FALSE(KT::KT_DailyReportPanel::Instance()->isShown());
  ASSERT_TRUE(bg::DataFolder::Exists(KT::GameManager::SaveFileName)) << "day 2 is saved at its start";
  EXPECT_EQ(base->QuarantineSurvivors().front()->StandQuarantineDay(), 1) << "a night in the Quarantine";
  Write(out, {game->Money(), Days()->Day(), game->GetSaveData(base->SaveKey())});
  play.Step(30);
}

// A new process continues the saved game and finds it as it was saved.
void ContinueDayTwo(const std::string& folder, const std::string& in) {
  const Saved saved = Read(in);
  ASSERT_FALSE(saved.base.empty());
  const auto record = bg::FromJsonText<KT::BaseManager::BaseMgrData>(saved.base);
  ASSERT_TRUE(record.has_value());
  play::PlayOptions o;
  o.folder = folder;
  o.start = "continue";
  PlayDriver play(o);
  ASSERT_TRUE(play.Start()) << play.error();
  KT::BaseManager* base = KT::BaseManager::Instance();
  PlayResult r = play.WaitUntil([&] {
    if (!Days() || Days()->Day() != 2) return false;
    const auto block = base->BlockSurvivors(), held = base->QuarantineSurvivors();
    if (block.size() != record->BlockSurvivorData.size() || held.size() != record->QuarantineSurvivorData.size())
      return false;
    for (auto* list : {&block, &held})
      for (KT_Survivor* s : *list)
        if (!s->LoadFinish) return false;
    return true;
  }, 10 * kSeconds, "the saved day 2 with its Block and Quarantine");
  ASSERT_TRUE(r) << r.message;
  EXPECT_EQ(KT::GameManager::Instance()->Money(), saved.money);
  EXPECT_EQ(Days()->Day(), saved.day);
  auto same = [](const std::vector<KT_Survivor*>& now, const std::vector<KT::SurvivorSaveData>& then) {
    ASSERT_EQ(now.size(), then.size());
    for (size_t i = 0; i < now.size(); ++i) {
      const KT::SurvivorSaveData d = now[i]->Save();
      EXPECT_EQ(WithoutPlace(d), WithoutPlace(then[i])) << then[i].SurvivorData.Name;
      EXPECT_LT(glm::distance(glm::vec3(d.Pos), glm::vec3(then[i].Pos)), 0.05f) << then[i].SurvivorData.Name << " stands where it was saved";
    }
  };
  same(base->BlockSurvivors(), record->BlockSurvivorData);
  same(base->QuarantineSurvivors(), record->QuarantineSurvivorData);
  EXPECT_EQ(base->QuarantineSurvivors().front()->StandQuarantineDay(), 1) << "the continue counts no extra night";
}

// Day 2 continued from the save in `folder`, ended at once, and day 3 begun with Continue.
// With `killAt` above 0 the process is killed at that point of the day's end and the save;
// the points reached are logged to `log` when it is given. The money of day 3 goes to `out`.
void EndDayTwo(const std::string& folder, int killAt, const std::string& log, const std::string& out) {
  play::PlayOptions o;
  o.folder = folder;
  o.start = "continue";
  PlayDriver play(o);
  ASSERT_TRUE(play.Start()) << play.error();
  PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() == 2; }, 10 * kSeconds, "the saved day 2");
  ASSERT_TRUE(r) << r.message;
  play.Step(kSeconds);
  if (killAt > 0) ::setenv("BG_KILL_AT", std::to_string(killAt).c_str(), 1);
  if (!log.empty()) ::setenv("BG_KILL_LOG", log.c_str(), 1);
  ASSERT_NO_FATAL_FAILURE(EndTheDayNow(play));
  play.Step(kSeconds / 2);
  r = play.TapControl("ReportContinue");
  ASSERT_TRUE(r) << r.message;
  r = play.WaitUntil([] { return Days()->Day() == 3; }, 5 * kSeconds, "day 3 to begin");
  ASSERT_TRUE(r) << r.message;
  ::unsetenv("BG_KILL_AT");
  ::unsetenv("BG_KILL_LOG");
  if (!out.empty()) Write(out, {KT::GameManager::Instance()->Money(), 3, ""});
}

// A continue from `folder` finds day 2 or day 3 whole, as one of them was saved (each with the
// money a continue of that save gives).
void ContinueWhole(const std::string& folder, const Saved& day2, const Saved& day3, const std::string& what) {
  play::PlayOptions o;
  o.folder = folder;
  o.start = "continue";
  PlayDriver play(o);
  ASSERT_TRUE(play.Start()) << play.error();
  PlayResult r = play.WaitUntil([] { return Days() && Days()->Day() >= 2; }, 10 * kSeconds, "a saved day");
  ASSERT_TRUE(r) << what << ": " << r.message;
  const int day = Days()->Day(), money = KT::GameManager::Instance()->Money();
  EXPECT_TRUE((day == 2 && money == day2.money) || (day == 3 && money == day3.money))
      << what << ": continued day " << day << " with $" << money;
  for (const auto& entry : std::filesystem::directory_iterator(folder + "/data"))
    EXPECT_EQ(entry.path().filename().string().rfind("Save.damaged", 0), std::string::npos)
        << what << ": " << entry.path().filename() << " was set aside as damaged";
}

std::vector<std::string> Lines(const std::string& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    if (!line.empty()) out.push_back(line);
  return out;
}

TEST(ScenarioDayEnd, AKillAtEveryPointOfTheDaysEndAndTheSaveLeavesAWholeSave) {
  const std::string base = MakeFolder("bg_kill_base");
  ASSERT_EQ(InChild([&] { PlayDayOne(base, base + "/day2.txt"); }), 0) << "day 1 played and day 2 saved";
  const Saved day2 = Read(base + "/day2.txt");
  std::filesystem::remove(base + "/day2.txt");

  // Once through without a kill: the points the day's end passes, in order, and day 3's money.
  const std::string ref = MakeFolder("bg_kill_ref");
  std::filesystem::copy(base, ref, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  const std::string log = ref + "/points.txt";
  ASSERT_EQ(InChild([&] { EndDayTwo(ref, 0, log, ""); }), 0) << "day 2 ended without a kill";
  // What a continue of that whole day-3 save finds (day 3's own rules run again on a continue).
  ASSERT_EQ(InChild([&] {
              play::PlayOptions o;
              o.folder = ref;
              o.start = "continue";
              PlayDriver play(o);
              ASSERT_TRUE(play.Start()) << play.error();
              ASSERT_TRUE(play.WaitUntil([] { return Days() && Days()->Day() == 3; }, 10 * kSeconds, "day 3"));
              Write(ref + "/day3.txt", {KT::GameManager::Instance()->Money(), 3, ""});
            }),
            0);
  const Saved day3 = Read(ref + "/day3.txt");
  const std::vector<std::string> points = Lines(log);
  ASSERT_GE(points.size(), 15u) << "the day's end and the save pass their points";
  for (const std::string& p : points) std::printf("kill point %s\n", p.c_str());

  for (size_t n = 1; n <= points.size(); ++n) {
    const std::string what = "killed at " + points[n - 1];
    const std::string work = MakeFolder("bg_kill_" + std::to_string(n));
    std::filesystem::copy(base, work, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(InChild([&] { EndDayTwo(work, static_cast<int>(n), "", ""); }), 128 + SIGKILL) << what;
    EXPECT_EQ(InChild([&] { ContinueWhole(work, day2, day3, what); }), 0) << what;
    std::filesystem::remove_all(work);
  }
  std::filesystem::remove_all(base);
  std::filesystem::remove_all(ref);
}

TEST(ScenarioDayEnd, DayOneToTheBedTheReportContinueAndANewProcessContinuesDayTwo) {
  const std::string folder = MakeFolder("bg_dayend");
  const std::string summary = folder + "/saved.txt";
  ASSERT_EQ(InChild([&] { PlayDayOne(folder, summary); }), 0) << "the first game process";
  ASSERT_EQ(InChild([&] { ContinueDayTwo(folder, summary); }), 0) << "the continuing game process";
  std::filesystem::remove_all(folder);
}

}  // namespace
