#pragma once
// The audio subsystem: opens the output (the null one when headless), loads the mixer and the
// generated clips at start, and steps every sound source once per frame after LateUpdate.
#include "platform/app/subsystem.h"

namespace bg {

class Audio : public Subsystem {
 public:
  const char* name() const override { return "Audio"; }
  bool Init(App& app) override;
  void Shutdown() override;
  void PostLateUpdate() override;
};

}  // namespace bg
