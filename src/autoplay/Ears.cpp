/*
 * Keeps a short memory of known sounds. Listen goes over the playing sources, matches clip names
 * against the learnt prefixes and refreshes or adds entries in m_heard, which HeardFrom then
 * filters by place and time. Learn has to come first, since Listen adds nothing while no signs are
 * known. Listen also has to run often, because a gap of half a second makes one sound count as
 * two.
 */
#include "autoplay/Ears.h"

#include <algorithm>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_device.h"
#include "platform/audio/audio_source.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"

namespace KT::autoplay {
namespace {

// Sounds older than this are forgotten; a check never takes longer.
constexpr double kMemorySeconds = 120;

}  // namespace

void Ears::Learn(std::vector<SoundSign> known, float quietest) {
  m_known = std::move(known);
  m_quietest = quietest;
}

bool Ears::Recognise(const std::string& clip, PossibleInfector& sign) const {
  // The first matching prefix wins, so a longer prefix has to stand before a shorter one that it
  // starts with.
  for (const SoundSign& k : m_known)
    if (!k.clipPrefix.empty() && clip.rfind(k.clipPrefix, 0) == 0) {
      sign = k.sign;
      return true;
    }
  return false;
}

void Ears::Listen() {
  const double now = bg::Time::time;
  // Entries dated later than now go too, so a game clock that has been set back leaves none
  // behind. This runs before the early return, so memories fade even with nothing known.
  std::erase_if(m_heard, [now](const Heard& h) { return now - h.at > kMemorySeconds || h.at > now; });
  if (m_known.empty()) return;
  for (const bg::AudioSource* source : bg::AudioDevice::Sources()) {
    if (!source || !source->gameObject() || source->currentGain() < m_quietest) continue;
    for (const bg::AudioClip* clip : source->SoundingClips()) {
      PossibleInfector sign;
      if (!clip || !Recognise(clip->name(), sign)) continue;
      const glm::vec3 from = source->transform()->position();
      // The same sound still going on is one sound, heard until now.
      auto same = std::find_if(m_heard.begin(), m_heard.end(), [&](const Heard& h) {
        // Heard at 10.0 and again at 10.4, the entry is refreshed; heard next at 10.6 instead, it
        // becomes a second entry. The source pointer serves only as an identity and is not
        // followed.
        return h.source == source && h.clip == clip->name() && now - h.at < 0.5;
      });
      if (same != m_heard.end()) {
        same->at = now;
        same->from = from;
      } else {
        m_heard.push_back({sign, clip->name(), from, now, source});
      }
    }
  }
}

std::vector<PossibleInfector> Ears::HeardFrom(glm::vec3 where, float radius, double since) const {
  std::vector<PossibleInfector> out;
  for (const Heard& h : m_heard) {
    // A sound that began before `since` still counts if it was going on at that time, because `at`
    // moves along with it.
    if (h.at < since || glm::length(glm::vec2(h.from.x - where.x, h.from.z - where.z)) > radius) continue;
    if (std::find(out.begin(), out.end(), h.sign) == out.end()) out.push_back(h.sign);
  }
  return out;
}

}  // namespace KT::autoplay
