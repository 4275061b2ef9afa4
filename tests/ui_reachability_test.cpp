// The HUD's network reachability check against a throw-away HTTPS server on 127.0.0.1: a check
// every 15 s, three failures in a row send the player to the main menu with the network notice,
// a success in between starts the count again, and a build without an address never asks.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "https_test_server.h"
#include "platform/log/log.h"
#include "platform/net/https.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/scene_manager.h"
#include "platform/scene/world.h"
#include "platform/time/scheduler.h"
#include "platform/time/time.h"
#include "ui/KT_ControllerPanel.h"
#include "ui/KT_MainMenuPanel.h"

namespace {

namespace fs = std::filesystem;
using KT::KT_ControllerPanel;

// The certificate, server and trusted file are shared by the whole suite, while SetUp makes a new
// HUD panel for each test, so the failure count starts over. Game time is set by hand through
// deltaTime, so no test waits out the 15 s between checks.
class Reachability : public ::testing::Test {
 protected:
  static inline https_test::Certificate* cert = nullptr;
  static inline https_test::Server* server = nullptr;
  static inline fs::path caFile;

  static void SetUpTestSuite() {
    cert = new https_test::Certificate;
    server = new https_test::Server(*cert);
    // mkdtemp writes the chosen name over the six X's, so the template has to be a writable array
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/bg-reach-XXXXXX";
    caFile = fs::path(mkdtemp(tmpl)) / "trusted.pem";
    cert->WritePem(caFile);
  }
  static void TearDownTestSuite() {
    // The server was built from the certificate, so it goes first.
    delete server;
    delete cert;
    fs::remove_all(caFile.parent_path());
  }

  void SetUp() override {
    bg::log::SetQuiet(true);
    bg::SceneManager::SetContentRoot(std::string(BG_SOURCE_DIR) + "/content");
    hud = bg::GameObject::Create("HUD")->AddComponent<KT_ControllerPanel>();
    hud->m_NetCheckCaFile = caFile.string();
    hud->m_NetCheckTimeout = 5;
  }
  void TearDown() override {
    // Requests, scene loads, the world, the scheduler and the time are static state that would
    // carry over into the next test. Requests are cancelled before the world is cleared, so no
    // answer is still due for a panel that is gone.
    bg::Net::CancelAll();
    bg::SceneManager::Cancel();
    bg::World::Get().Clear();
    bg::Scheduler::Clear();
    bg::Time::deltaTime = 0;
    bg::log::SetQuiet(false);
  }

  // One frame of `seconds`, then the answers polled as the main loop does, for a bounded time.
  void Frame(float seconds) {
    bg::Time::deltaTime = seconds;
    hud->Update();
    // The deadline runs on real time, not on deltaTime: a request that never finishes ends the
    // loop after 15 s instead of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (bg::Net::pendingCount() > 0 && std::chrono::steady_clock::now() < deadline) {
      bg::Net::Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // A check of that page, 15 s after the last.
  void CheckAgainst(const std::string& url) {
    // The address has to be in place before the frame, because Update starts the check.
    hud->m_NetCheckUrl = url;
    // A frame of one full period starts one check and Frame then waits for its answer, so callers
    // can read the failure count straight after.
    Frame(KT_ControllerPanel::NetCheckSeconds);
  }
  static std::string Refused() { return "https://127.0.0.1:1/"; }  // nothing listens there

  KT_ControllerPanel* hud = nullptr;
};

TEST_F(Reachability, WithoutAnAddressNothingIsAsked) {
  hud->m_NetCheckUrl.clear();
  for (int i = 0; i < 10; ++i) {
    // A frame of 60 s is four periods long, so a panel with an address would have asked.
    bg::Time::deltaTime = 60;
    hud->Update();
  }
  EXPECT_EQ(bg::Net::pendingCount(), 0);
  EXPECT_EQ(hud->noNetworkCount(), 0);
  EXPECT_FALSE(bg::SceneManager::isLoading());
}

TEST_F(Reachability, AskedEveryFifteenSeconds) {
  hud->m_NetCheckUrl = server->Url("/ok");
  // These frames call Update without polling, so a started request stays pending and can be
  // counted. 14.9 s is short of the period, 14.9 + 0.2 = 15.1 s passes it, and the third frame is
  // just 0.2 s into the next one.
  bg::Time::deltaTime = 14.9f;
  hud->Update();
  EXPECT_EQ(bg::Net::pendingCount(), 0) << "not before 15 s";
  bg::Time::deltaTime = 0.2f;
  hud->Update();
  EXPECT_EQ(bg::Net::pendingCount(), 1) << "one check once 15 s have passed";
  bg::Time::deltaTime = 0.2f;
  hud->Update();
  EXPECT_EQ(bg::Net::pendingCount(), 1) << "the clock starts again with the check";
}

TEST_F(Reachability, ASuccessInBetweenStartsTheCountAgain) {
  struct Row {
    std::string url;
    int count;
  };
  // The rows run in order on one panel and the count carries over. Error pages and a refused
  // connection count alike, and the four failures in total never make three in a row.
  const Row rows[] = {{server->Url("/missing"), 1}, {Refused(), 2}, {server->Url("/ok"), 0},
                      {server->Url("/boom"), 1},    {Refused(), 2}, {server->Url("/ok"), 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.url);
    CheckAgainst(r.url);
    EXPECT_EQ(hud->noNetworkCount(), r.count);
    EXPECT_FALSE(bg::SceneManager::isLoading()) << "two failures in a row keep the game going";
  }
}

TEST_F(Reachability, ThreeFailuresInARowLeaveForTheMainMenuWithTheNetworkNotice) {
  CheckAgainst(server->Url("/missing"));
  CheckAgainst(Refused());
  EXPECT_FALSE(bg::SceneManager::isLoading());
  CheckAgainst(server->Url("/boom"));
  EXPECT_EQ(hud->noNetworkCount(), 3);
  ASSERT_TRUE(bg::SceneManager::isLoading());
  EXPECT_EQ(bg::SceneManager::loadingScene(), "MainMenu");

  // Loading advances by ticks, and the limit of 200 turns a load that never ends into a failed
  // assertion below.
  for (int i = 0; i < 200 && bg::SceneManager::isLoading(); ++i) bg::SceneManager::Tick();
  ASSERT_EQ(bg::SceneManager::activeScene().name, "MainMenu") << bg::SceneManager::lastError();
  // The menu panel belongs to the new scene, so it can be looked up only after the load has
  // finished.
  auto* menu = bg::World::Get().FindObjectOfType<KT::KT_MainMenuPanel>();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->networkTipsShown()) << "the menu tells the player why";
}

}  // namespace
