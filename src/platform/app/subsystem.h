#pragma once
// A piece of the engine the main loop drives (window and input, physics, audio, renderer, UI...).
// Each phase is called on every subsystem in the order they were added.

namespace bg {

class App;

class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual const char* name() const = 0;
  // False stops the app before its first frame; the subsystem logs why.
  virtual bool Init(App&) { return true; }
  virtual void Shutdown() {}

  virtual void PollEvents(bool& /*quitRequested*/) {}  // input, window events
  virtual void FixedStep(float /*dt*/) {}             // after the components' FixedUpdate
  virtual void PreUpdate() {}                          // before the components' Update
  virtual void PostUpdate() {}                         // after Update: routines, timers, tweens
  virtual void PostLateUpdate() {}                     // after LateUpdate: audio, animation poses
  virtual void Render() {}                             // draw the frame
  virtual void EndFrame() {}                           // present, screenshots
  // After the last frame, before shutdown: an exit code above 0 when the run could not do what it
  // was asked (the subsystem logs one line saying what), else 0.
  virtual int FinishRun() { return 0; }
};

}  // namespace bg
