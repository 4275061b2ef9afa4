/*
 * Runs HTTPS GETs on one shared curl multi handle, driven from Poll without blocking. HttpsGet
 * puts a State in the shared list, and that list keeps it alive while the caller's HttpRequest
 * holds only a weak reference, so dropping the handle does not stop a transfer. Poll advances
 * curl, turns finished transfers into results, takes them off the list and then runs their
 * callbacks. Nothing here is locked, so requests, cancels and polls must all come from the same
 * thread.
 */
#include "platform/net/https.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <vector>

#include "platform/log/log.h"
#include "platform/scene/object.h"

namespace bg {

struct HttpRequest::State {
  CURL* easy = nullptr;
  std::function<void(const HttpResult&)> done;
  const Object* owner = nullptr;
  std::weak_ptr<char> life;
  std::string body;
  size_t maxBody = 0;
  bool tooLarge = false;
  char errorText[CURL_ERROR_SIZE] = {0};
  std::optional<HttpResult> refused;  // answered without a transfer
  bool cancelled = false;

  // The life token is tested before the owner pointer is touched, since that pointer dangles once
  // the object is gone. A request without an owner always counts as alive.
  bool OwnerAlive() const { return !owner || (!life.expired() && !owner->destroyRequested()); }
};

namespace {

struct Transfers {
  CURLM* multi = nullptr;
  std::vector<std::shared_ptr<HttpRequest::State>> list;
};

Transfers& T() {
  static Transfers* t = new Transfers;  // never deleted: curl may not be torn down at exit
  return *t;
}

CURLM* Multi() {
  Transfers& t = T();
  if (!t.multi) {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    t.multi = curl_multi_init();
  }
  return t.multi;
}

// Returning fewer bytes than curl offered aborts the transfer. A body of exactly maxBody bytes
// still passes: with a limit of 100 and 90 held, a chunk of 10 is kept and one of 11 is refused
// whole.
size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* s = static_cast<HttpRequest::State*>(user);
  const size_t n = size * count;
  if (s->body.size() + n > s->maxBody) {
    s->tooLarge = true;
    return 0;  // curl stops the transfer with a write error
  }
  s->body.append(data, n);
  return n;
}

// Does nothing on a second call, because easy is nulled. The handle must leave the multi before it
// is cleaned up.
void Release(HttpRequest::State& s) {
  if (!s.easy) return;
  curl_multi_remove_handle(Multi(), s.easy);
  curl_easy_cleanup(s.easy);
  s.easy = nullptr;
}

// Needs the easy handle still open to read the status, so it runs before Release. tooLarge is
// checked first because curl would report that abort only as a write error.
HttpResult Finish(HttpRequest::State& s, CURLcode code) {
  HttpResult r;
  if (code == CURLE_OK) {
    curl_easy_getinfo(s.easy, CURLINFO_RESPONSE_CODE, &r.status);
    r.body = std::move(s.body);
    if (r.status >= 200 && r.status < 300) {
      r.kind = HttpResult::Ok;
    } else {
      r.kind = HttpResult::HttpError;
      r.error = "HTTP status " + std::to_string(r.status);
    }
  } else {
    r.kind = HttpResult::NetworkError;
    r.error = s.tooLarge ? "response larger than allowed" : s.errorText[0] ? s.errorText : curl_easy_strerror(code);
  }
  return r;
}

void Deliver(HttpRequest::State& s, const HttpResult& r) {
  if (s.cancelled || !s.OwnerAlive() || !s.done) return;
  // Moved out before the call, so it runs at most once, pending() is already false inside it, and
  // a callback that cancels its own request does not destroy the function being executed.
  auto done = std::move(s.done);
  s.done = nullptr;
  try {
    done(r);
  } catch (const std::exception& ex) {
    log::Error("an HTTPS callback threw: %s", ex.what());
  }
}

}  // namespace

void HttpRequest::Cancel() {
  if (auto s = m_state.lock()) {
    s->cancelled = true;
    s->done = nullptr;
    Release(*s);
    std::erase(T().list, s);
  }
  m_state.reset();
}

bool HttpRequest::pending() const {
  auto s = m_state.lock();
  return s && !s->cancelled && s->done;
}

HttpRequest HttpsGet(const std::string& url, std::function<void(const HttpResult&)> done, HttpOptions opts) {
  auto s = std::make_shared<HttpRequest::State>();
  s->done = std::move(done);
  s->owner = opts.owner;
  if (opts.owner) s->life = opts.owner->lifeToken();
  s->maxBody = opts.maxBodyBytes;
  // Listed before any check, so that a refused request is also found and answered by the next
  // Poll.
  T().list.push_back(s);

  auto refuse = [&](std::string why) {
    log::Warn("HTTPS request refused: %s", why.c_str());
    s->refused = HttpResult{HttpResult::NetworkError, 0, "", std::move(why)};
    return HttpRequest(s);
  };
  if (url.rfind("https://", 0) != 0) return refuse("only https:// addresses are fetched");
  CURLM* multi = Multi();
  s->easy = curl_easy_init();
  if (!multi || !s->easy) return refuse("the HTTP client could not start");

  CURL* e = s->easy;
  // The floor keeps a zero from reaching curl, where it would mean no time limit: 0 seconds
  // becomes 100 ms. Connecting gets at most 10 s of the total, so 30 s gives 30000 and 10000.
  const long timeoutMs = static_cast<long>(std::max(0.1f, opts.timeoutSeconds) * 1000);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (!opts.caFile.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, opts.caFile.c_str());
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, std::min(timeoutMs, 10000L));
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_USERAGENT, "bastion-gate/" BG_VERSION);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, s.get());
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, s->errorText);
  // Lets Poll get from a finished curl handle back to its State.
  curl_easy_setopt(e, CURLOPT_PRIVATE, s.get());
  if (curl_multi_add_handle(multi, e) != CURLM_OK) {
    curl_easy_cleanup(e);
    s->easy = nullptr;
    return refuse("the transfer could not be queued");
  }
  return HttpRequest(s);
}

void Net::Poll() {
  Transfers& t = T();
  if (t.list.empty()) return;
  if (t.multi) {
    int running = 0;
    curl_multi_perform(t.multi, &running);
  }
  // Collect first, call back after: a callback may start or cancel requests.
  std::vector<std::pair<std::shared_ptr<HttpRequest::State>, HttpResult>> finished;
  for (auto& s : t.list)
    if (s->refused) finished.emplace_back(s, *s->refused);
  int left = 0;
  while (CURLMsg* msg = t.multi ? curl_multi_info_read(t.multi, &left) : nullptr) {
    if (msg->msg != CURLMSG_DONE) continue;
    HttpRequest::State* raw = nullptr;
    curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
    auto it = std::find_if(t.list.begin(), t.list.end(), [&](auto& s) { return s.get() == raw; });
    if (it == t.list.end()) continue;
    // The result is copied out of msg now, as removing the handle from the multi invalidates the
    // message.
    finished.emplace_back(*it, Finish(**it, msg->data.result));
  }
  for (auto& [s, result] : finished) {
    Release(*s);
    std::erase(t.list, s);
  }
  for (auto& [s, result] : finished) {
    if (result.kind != HttpResult::Ok) log::Warn("HTTPS GET failed: %s", result.error.c_str());
    Deliver(*s, result);
  }
  // Requests whose owner died are dropped without waiting for the network.
  std::vector<std::shared_ptr<HttpRequest::State>> orphans;
  for (auto& s : t.list)
    if (!s->OwnerAlive()) orphans.push_back(s);
  for (auto& s : orphans) {
    Release(*s);
    std::erase(t.list, s);
  }
}

// The list is emptied first, so the loop walks a private copy.
void Net::CancelAll() {
  auto list = std::move(T().list);
  T().list.clear();
  for (auto& s : list) {
    s->cancelled = true;
    s->done = nullptr;
    Release(*s);
  }
}

int Net::pendingCount() { return static_cast<int>(T().list.size()); }

}  // namespace bg
