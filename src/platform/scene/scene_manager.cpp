/*
 * Runs at most one background scene load, kept as a job that goes through three phases: read the
 * file, build its objects on a stage of its own, then wait to be swapped in. Tick advances that
 * job a step per call, while LoadSceneNow runs the same Parse and Build in one go without a
 * budget. The live world is cleared and refilled only in Swap, so a load that fails before it
 * leaves the active scene in place and ends in Fail. Apart from the fixed-frame flag, the shared
 * state sits in the one object that S() returns.
 */
#include "platform/scene/scene_manager.h"

#include <chrono>

#include "platform/app/app.h"
#include "platform/content/content.h"
#include "platform/log/log.h"
#include "platform/scene/prefab.h"
#include "platform/scene/scene_builder.h"
#include "platform/scene/world.h"

namespace bg {
namespace {

// content/scenes/scenes.json: the start-up scene, the scene order and the loading pace.
// With a fixed frame time (headless runs, the bot, the tests) a load takes a set number of frames
// rather than a slice of the wall clock, so the same seed plays the same game on a busy machine.
bool g_fixedFrames = false;

// These values apply whenever scenes.json cannot be read, or leaves a key out or gives it the
// wrong type.
struct Settings {
  std::string startup = "Init";
  std::vector<std::string> order;
  int objectsPerFrame = 250;
  double msPerFrame = 6;
};

// Member order matters. The builder holds a reference to stage and its queue holds pointers into
// doc, so it is declared after both and destroyed before them. The job lives on the heap, so those
// addresses stay put when ownership moves.
struct Job {
  enum class Phase { Parse, Build, Ready };
  std::string name, path;
  Json doc;
  Stage stage;
  std::unique_ptr<SceneBuilder> builder;
  int total = 1;
  Phase phase = Phase::Parse;
  bool forceActivation = false;  // LoadSceneNow from a callback: swap at the next safe point
};

// A null job means idle. lastError is set by Fail and cleared by the next swap, not by starting a
// load.
struct State {
  Scene active;
  std::unique_ptr<Job> job;
  bool allowActivation = true;
  std::string lastError;
  Settings settings;
  ContentStamp settingsStamp;
};

State& S() {
  // Never destroyed: a load under way at exit holds staged components.
  static State* state = new State();
  return *state;
}

// Rereads the file only when the stamp is stale. The result refers to shared state, which a later
// call may rewrite in place.
const Settings& CurrentSettings() {
  State& s = S();
  if (!s.settingsStamp.Stale()) return s.settings;
  // Marked before the read, so the early returns below leave the stamp marked too.
  s.settingsStamp.Mark();
  // Back to the defaults first: a key removed from the file loses its old value, and order does
  // not grow with each reread.
  s.settings = Settings();
  const std::string path = ContentPath("scenes/scenes.json");
  Json doc;
  std::string error;
  if (!ReadJsonFile(path, doc, error)) {
    log::Debug("%s", error.c_str());
    return s.settings;
  }
  if (!doc.is_object()) {
    log::Warn("%s: expected an object", path.c_str());
    return s.settings;
  }
  Settings& out = s.settings;
  if (auto v = doc.find("startup"); v != doc.end() && v->is_string()) out.startup = v->get<std::string>();
  if (auto v = doc.find("order"); v != doc.end() && v->is_array())
    for (const Json& n : *v)
      if (n.is_string()) out.order.push_back(n.get<std::string>());
  if (auto l = doc.find("loading"); l != doc.end() && l->is_object()) {
    // Out of range or not a number keeps the default: these only pace the loading screen.
    if (auto v = l->find("objectsPerFrame"); v != l->end() && v->is_number() && v->get<double>() >= 1 &&
                                               v->get<double>() <= 100000)
      out.objectsPerFrame = static_cast<int>(v->get<double>());
    if (auto v = l->find("msPerFrame"); v != l->end() && v->is_number() && v->get<double>() >= 0.5 &&
                                          v->get<double>() <= 1000)
      out.msPerFrame = v->get<double>();
  }
  return out;
}

// A name listed twice gets its first position; a name not in the order gets -1.
int BuildIndex(const std::string& name) {
  const auto& order = CurrentSettings().order;
  for (size_t i = 0; i < order.size(); ++i)
    if (order[i] == name) return static_cast<int>(i);
  return -1;
}

void Fail(const std::string& name, const std::string& error) {
  log::Error("scene \"%s\" not loaded: %s", name.c_str(), error.c_str());
  // Stored before the event, so a listener that asks for lastError() gets this failure.
  S().lastError = error;
  SceneManager::onSceneLoadFailed.Invoke(name, error);
}

// Reads the file and gets the builder ready. False (error set) when the file is missing or broken.
bool Parse(Job& job, std::string& error) {
  job.path = SceneManager::ContentPath("scenes", job.name, &error);
  if (job.path.empty()) return false;
  if (!ReadJsonFile(job.path, job.doc, error)) return false;
  // A document that is not an object also yields end(), so the next test covers both that and a
  // missing "objects" key.
  const auto objects = job.doc.is_object() ? job.doc.find("objects") : job.doc.end();
  if (objects == job.doc.end() || !objects->is_array()) {
    error = job.path + ": a scene file is {\"objects\": [...]}";
    return false;
  }
  for (auto it = job.doc.begin(); it != job.doc.end(); ++it)
    if (it.key() != "objects") log::Warn("%s: unknown key \"%s\"", job.path.c_str(), it.key().c_str());
  // An empty scene counts 0 objects, but progress() divides by this, so it is at least 1.
  job.total = std::max(1, SceneBuilder::CountObjects(*objects));
  job.builder = std::make_unique<SceneBuilder>(job.stage, job.path);
  job.builder->Add(*objects);
  job.phase = Job::Phase::Build;
  return true;
}

// Builds for one frame's budget (or everything when unlimited). False on error.
bool Build(Job& job, bool unlimited, std::string& error) {
  const Settings& settings = CurrentSettings();
  const auto start = std::chrono::steady_clock::now();
  // Small chunks let the clock be checked often. With 250 objects per frame the chunk is 32 and
  // the loop stops after 8 chunks, at 256; with 10 per frame it is a single chunk of 10.
  const int chunk = std::max(1, std::min(settings.objectsPerFrame, 32));
  int made = 0;
  while (!job.builder->done()) {
    if (!job.builder->Step(unlimited ? 0 : chunk)) {
      error = job.builder->error();
      return false;
    }
    if (unlimited) continue;
    made += chunk;
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // Tested after a chunk, so each call makes some headway even when the time budget is tiny.
    // With fixed frames only the count decides.
    if (made >= settings.objectsPerFrame || (!g_fixedFrames && ms >= settings.msPerFrame)) break;
  }
  // Out of budget, not an error: the phase stays Build and the next Tick carries on from the
  // queue.
  if (!job.builder->done()) return true;
  // References may point at objects built in later chunks, so they are resolved only once the
  // queue is empty.
  if (!job.builder->Finish()) {
    error = job.builder->error();
    return false;
  }
  for (const std::string& w : job.builder->warnings()) log::Warn("%s", w.c_str());
  job.phase = Job::Phase::Ready;
  return true;
}

// The old scene is cleared before the new objects go in, and active is set before Commit, so code
// running during Commit already reads the new scene's name.
void Swap(Job& job) {
  World& world = World::Get();
  world.ClearScene();
  State& s = S();
  s.active = Scene{job.name, job.path, BuildIndex(job.name)};
  s.lastError.clear();
  // Counted before the stage is handed over, so the log line does not depend on what Commit leaves
  // in it.
  const int count = static_cast<int>(job.stage.objects().size());
  world.Commit(job.stage);
  log::Info("scene \"%s\" loaded (%d objects)", job.name.c_str(), count);
  const Scene loaded = s.active;  // listeners may start another load
  SceneManager::onSceneLoaded.Invoke(loaded);
}

}  // namespace

void SceneManager::SetContentRoot(std::string root) {
  Cancel();
  // The bg:: is needed: the bare name would find this member function, which would call itself.
  bg::SetContentRoot(std::move(root));
  Prefabs::Clear();
}

const std::string& SceneManager::ContentRoot() { return bg::ContentRoot(); }

std::string SceneManager::ContentPath(std::string_view folder, std::string_view name, std::string* error) {
  // Names come from content and code, but a name must never reach outside the content folder.
  bool ok = !name.empty() && name.front() != '/' && name.find('\\') == std::string_view::npos &&
            name.find('\0') == std::string_view::npos;
  // Checks each part between slashes: "city/north" gives "city" and "north". The <= lets a
  // trailing slash produce one last empty part, so "city/" is refused like "a//b".
  for (size_t start = 0; ok && start <= name.size();) {
    const size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") ok = false;
    start = slash + 1;
  }
  if (!ok) {
    if (error) *error = "\"" + std::string(name) + "\" is not a valid name";
    return "";
  }
  return bg::ContentRoot() + "/" + std::string(folder) + "/" + std::string(name) + ".json";
}

std::string SceneManager::StartupScene() { return CurrentSettings().startup; }

// Only records the name; the file is first read by a later Tick. A dropped load raises no failure
// event.
void SceneManager::LoadScene(const std::string& name) {
  State& s = S();
  if (s.job) {
    log::Info("scene \"%s\" is no longer loaded: \"%s\" was asked for", s.job->name.c_str(), name.c_str());
    s.job.reset();
  }
  s.job = std::make_unique<Job>();
  s.job->name = name;
}

void SceneManager::SetAllowActivation(bool allow) { S().allowActivation = allow; }
bool SceneManager::allowActivation() { return S().allowActivation; }

float SceneManager::progress() {
  const Job* job = S().job.get();
  if (!job) return 1.0f;
  switch (job->phase) {
    case Job::Phase::Parse: return 0.0f;
    case Job::Phase::Build:
      // With 50 of 100 objects built this gives 0.45. The min keeps the value at 0.9 if more
      // objects exist than were counted.
      return 0.9f * std::min(1.0f, static_cast<float>(job->builder->builtObjects()) / static_cast<float>(job->total));
    case Job::Phase::Ready: return 0.9f;
  }
  return 0.0f;
}

bool SceneManager::isLoading() { return S().job != nullptr; }

// The reference points into the job and is valid only as long as that job; when idle it is a
// static empty string.
const std::string& SceneManager::loadingScene() {
  static const std::string none;
  return S().job ? S().job->name : none;
}

const Scene& SceneManager::activeScene() { return S().active; }
const std::string& SceneManager::lastError() { return S().lastError; }

bool SceneManager::Init(App& app) {
  g_fixedFrames = app.options().EffectiveDt() > 0;
  return true;
}

// In the switch, return means the job goes on or has been swapped in, and break means it failed
// and falls to the code at the end.
void SceneManager::Tick() {
  State& s = S();
  if (!s.job) return;
  Job& job = *s.job;
  std::string error;
  switch (job.phase) {
    case Job::Phase::Parse:
      if (!Parse(job, error)) break;
      return;
    case Job::Phase::Build:
      if (!Build(job, false, error)) break;
      return;
    case Job::Phase::Ready:
      if (!s.allowActivation && !job.forceActivation) return;
      // A swap destroys the old scene's objects, so it waits for a Tick outside any component
      // callback.
      if (World::Get().inCallback()) return;
      {
        // Taken out of the state before the swap: a listener that calls LoadScene then fills an
        // empty slot instead of destroying the job being swapped.
        std::unique_ptr<Job> done = std::move(s.job);
        Swap(*done);
      }
      return;
  }
  // Copied because the reset destroys the job. The reset comes before Fail so that a listener can
  // start a new load and keep it.
  const std::string name = job.name;
  s.job.reset();
  Fail(name, error);
}

bool SceneManager::LoadSceneNow(const std::string& name) {
  State& s = S();
  if (s.job) {
    log::Info("scene \"%s\" is no longer loaded: \"%s\" was loaded at once", s.job->name.c_str(), name.c_str());
    // The background load is dropped before the new file is read, so it is gone even if this load
    // fails.
    s.job.reset();
  }
  auto job = std::make_unique<Job>();
  job->name = name;
  std::string error;
  if (!Parse(*job, error) || !Build(*job, true, error)) {
    Fail(name, error);
    return false;
  }
  if (World::Get().inCallback()) {
    // The job is already in phase Ready, so the next Tick outside a callback swaps it, even while
    // activation is held back. Until then activeScene() is still the old one, although this
    // returns true.
    job->forceActivation = true;
    s.job = std::move(job);
    return true;
  }
  Swap(*job);
  return true;
}

bool SceneManager::LoadFirstScene(const std::string& requested) {
  const std::string name = requested.empty() ? StartupScene() : requested;
  return LoadSceneNow(name);
}

void SceneManager::Cancel() { S().job.reset(); }

}  // namespace bg
