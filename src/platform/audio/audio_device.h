#pragma once
// The OpenAL device and context, and the per-frame pass over every sound source.
// With no device every call still keeps the sources' logical state (time, is-playing), so the game
// and the tests behave the same with or without speakers.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <vector>

namespace bg {

class AudioClip;
class AudioSource;
class AudioListener;

struct ListenerPose {
  glm::vec3 position{0.0f};
  glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class AudioDevice {
 public:
  // Opens the default output; headless runs use OpenAL Soft's null output. False when no device
  // could be opened: the game then runs silently (logged once).
  static bool Open(bool headless);
  static void Close();
  static bool isOpen();

  // Advances every playing source by dt seconds and pushes volumes and positions to OpenAL.
  static void Step(float dt);

  // Where the ears are: the active listener's object, else the origin facing +Z.
  static ListenerPose CurrentListener();

  // Every source the last step advanced, for reading what the scene sounds like (read only).
  static std::vector<const AudioSource*> Sources();

  // Engine internal bookkeeping.
  static void Register(AudioSource* source);
  static void Unregister(AudioSource* source);
  static void SetListener(AudioListener* listener);
  static void ClearListener(AudioListener* listener);
  static void TrackClip(AudioClip* clip);
  static void UntrackClip(AudioClip* clip);
  // New OpenAL source, or 0 when there is no device or OpenAL ran out of them.
  static unsigned NewAlSource();
  static void DeleteAlSource(unsigned& source);
};

}  // namespace bg
