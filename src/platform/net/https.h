#pragma once
// One HTTPS GET at a time or many, answered on the main loop: the Net subsystem polls the
// transfers after Update and runs each callback in the frame its request completes. TLS is always
// verified (peer and host name); only https:// URLs are fetched, redirects included.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "platform/app/subsystem.h"

namespace bg {

class Object;

struct HttpResult {
  enum Kind { Ok, HttpError, NetworkError };
  Kind kind = NetworkError;
  long status = 0;    // the HTTP status when a response came (Ok: 2xx, HttpError: anything else)
  std::string body;
  std::string error;  // what went wrong, for the log (HttpError and NetworkError)
};

struct HttpOptions {
  std::string caFile;            // trust this PEM bundle instead of the system's (tests)
  float timeoutSeconds = 10;     // the whole transfer, connection included
  size_t maxBodyBytes = 4 << 20; // a longer response is cut off as a NetworkError
  const Object* owner = nullptr; // when it dies first, the callback is dropped
};

class HttpRequest {
 public:
  HttpRequest() = default;
  struct State;
  explicit HttpRequest(std::weak_ptr<State> s) : m_state(std::move(s)) {}
  // Abandons the transfer; its callback never runs.
  void Cancel();
  bool pending() const;

 private:
  std::weak_ptr<State> m_state;
};

// Starts a GET. done runs exactly once on the main loop (unless cancelled or its owner died),
// also for a URL refused outright (NetworkError, in the next poll).
HttpRequest HttpsGet(const std::string& url, std::function<void(const HttpResult&)> done, HttpOptions opts = {});

class Net : public Subsystem {
 public:
  const char* name() const override { return "Net"; }
  void PostUpdate() override { Poll(); }
  void Shutdown() override { CancelAll(); }

  // Moves every transfer along without blocking and runs the callbacks of those that finished.
  static void Poll();
  static void CancelAll();
  static int pendingCount();
};

}  // namespace bg
