#include "core/KT_SpeakData.h"

#include "platform/audio/audio_clip.h"

namespace KT {

float KT_SpeakData::MaleClipLength() const { return SpeakClip_Male ? SpeakClip_Male->length() : 0.0f; }

}  // namespace KT
