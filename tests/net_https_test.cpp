// HTTPS GET against a throw-away server on 127.0.0.1 with a certificate made at test time.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "https_test_server.h"
#include "platform/log/log.h"
#include "platform/net/https.h"
#include "platform/scene/world.h"

namespace {

namespace fs = std::filesystem;
using bg::HttpResult;
using bg::Net;

using https_test::Certificate;
using https_test::Server;

class Https : public ::testing::Test {
 protected:
  // Created once for the suite and shared by its tests; TearDownTestSuite deletes both.
  static inline Certificate* cert = nullptr;
  static inline Server* server = nullptr;
  static inline fs::path caFile;

  static void SetUpTestSuite() {
    cert = new Certificate;
    // The server is handed the certificate, so the certificate is made first and deleted last.
    server = new Server(*cert);
    // This has to be a writable array, since mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/bg-net-XXXXXX";
    caFile = fs::path(mkdtemp(tmpl)) / "trusted.pem";
    cert->WritePem(caFile);
  }
  static void TearDownTestSuite() {
    delete server;
    delete cert;
    fs::remove_all(caFile.parent_path());
  }
  void SetUp() override { bg::log::SetQuiet(true); }
  void TearDown() override {
    // Callbacks hold references to a test's local variables, so no request may outlive the test
    // that started it.
    Net::CancelAll();
    bg::log::SetQuiet(false);
  }

  static bg::HttpOptions Trusting() {
    bg::HttpOptions o;
    o.caFile = caFile.string();
    o.timeoutSeconds = 5;
    return o;
  }
  // Polls as the main loop would, for a bounded time.
  static std::optional<HttpResult> Fetch(const std::string& url, bg::HttpOptions opts) {
    std::optional<HttpResult> got;
    bg::HttpsGet(url, [&](const HttpResult& r) { got = r; }, opts);
    // Even a URL refused on sight must wait for Poll to report it, so callers never see their
    // callback run inside HttpsGet.
    EXPECT_FALSE(got) << "answered outside the main loop's poll";
    // The requests time out after 5 s, so a silent server is reported as a result well before this
    // 15 s limit. Past the limit the caller gets an empty optional.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!got && std::chrono::steady_clock::now() < deadline) {
      Net::Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return got;
  }
};

TEST_F(Https, SuccessAndErrorStatusesArriveWithTheirBody) {
  struct Row {
    // A 404 or 500 is still an answer, so status and body are delivered with HttpError;
    // NetworkError is for requests that got no answer.
    const char* path;
    HttpResult::Kind kind;
    long status;
    const char* body;
  } rows[] = {{"/ok", HttpResult::Ok, 200, "hello from the wall"},
              {"/missing", HttpResult::HttpError, 404, "no such page"},
              {"/boom", HttpResult::HttpError, 500, "broken"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    auto got = Fetch(server->Url(r.path), Trusting());
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, r.kind);
    EXPECT_EQ(got->status, r.status);
    EXPECT_EQ(got->body, r.body);
  }
  EXPECT_EQ(Net::pendingCount(), 0);
}

TEST_F(Https, UnreachableUntrustedAndPlainAddressesAreNetworkErrors) {
  // A port that was just free: nothing listens there.
  const int probe = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The port was left at zero, so the system picks a free one, and getsockname below reads back
  // which.
  bind(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
  socklen_t len = sizeof addr;
  getsockname(probe, reinterpret_cast<sockaddr*>(&addr), &len);
  close(probe);
  // The port is held in network byte order and must be converted before it is printed.
  const std::string closedPort = "https://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/ok";

  bg::HttpOptions systemTrust;  // the system's bundle does not know our throw-away certificate
  systemTrust.timeoutSeconds = 5;
  struct Row {
    const char* name;
    std::string url;
    bg::HttpOptions opts;
    // A fragment to find in the error text. Leaving off the first letter lets "onnect" match both
    // "Connect" and "connect".
    const char* why;
  } rows[] = {{"closed port", closedPort, Trusting(), "onnect"},
              {"untrusted certificate", server->Url("/ok"), systemTrust, "certificate"},
              {"plain http", "http://127.0.0.1:1/ok", Trusting(), "https://"},
              {"not a url", "127.0.0.1/ok", Trusting(), "https://"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    auto got = Fetch(r.url, r.opts);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->kind, HttpResult::NetworkError);
    EXPECT_EQ(got->body, "");
    EXPECT_NE(got->error.find(r.why), std::string::npos) << got->error;
  }
}

TEST_F(Https, ACancelledRequestOrOneWhoseOwnerDiedNeverCallsBack) {
  auto* owner = bg::GameObject::Create("checker");
  int calls = 0;
  bg::HttpOptions opts = Trusting();
  opts.owner = owner;
  bg::HttpsGet(server->Url("/ok"), [&](const HttpResult&) { ++calls; }, opts);
  // Both requests share one counter, so a callback from either would show in the final check.
  bg::HttpRequest cancelled = bg::HttpsGet(server->Url("/ok"), [&](const HttpResult&) { ++calls; }, Trusting());
  cancelled.Cancel();
  EXPECT_FALSE(cancelled.pending());
  bg::Destroy(owner);
  // Completes the destruction now, so the owner is gone before the first Poll could deliver an
  // answer.
  bg::World::Get().FlushDestroyed();
  // Polling matters although no callback is wanted: answers arrive only through Poll, so without
  // it a count of zero would prove nothing. The loop gives up after about 4 s.
  for (int i = 0; i < 2000 && Net::pendingCount() > 0; ++i) {
    Net::Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Net::pendingCount(), 0);
  EXPECT_EQ(calls, 0);
}

}  // namespace
