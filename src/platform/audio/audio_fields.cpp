// Scene-file fields of the audio components.
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_mixer.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/rolloff_curve.h"
#include "platform/scene/fields.h"

namespace bg {

// Ties each mode's number to its name; both must stay in step with the enum and with existing
// scene files.
BG_ENUM_VALUES(AudioRolloffMode, {0, "Logarithmic"}, {1, "Linear"}, {2, "Custom"});

void RolloffKey::VisitFields(FieldVisitor& v) {
  v.Field("time", time);
  v.Field("value", value);
}

void RolloffCurve::VisitFields(FieldVisitor& v) { v.Field("keys", m_keys); }

// The strings are the keys used in scene data, so renaming one breaks its link to saved values.
// "clip" reaches m_clip directly, without the stop that SetClip performs.
void AudioSource::VisitFields(FieldVisitor& v) {
  v.Field("clip", m_clip);
  v.Field("output", output);
  v.Field("loop", loop);
  v.Field("playOnAwake", playOnAwake);
  v.Field("mute", mute);
  v.Field("volume", volume);
  v.Field("pitch", pitch);
  v.Field("spatialBlend", spatialBlend);
  v.Field("minDistance", minDistance);
  v.Field("maxDistance", maxDistance);
  v.Field("rolloffMode", rolloffMode);
  v.Field("customRolloff", customRolloff);
}

}  // namespace bg
