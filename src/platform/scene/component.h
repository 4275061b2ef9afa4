#pragma once
// A behaviour attached to a GameObject, with the usual lifecycle:
// Awake once (on creation, or on first activation when created inactive), OnEnable/OnDisable on
// every activation change, Start before its first Update, then Update/FixedUpdate/LateUpdate each
// frame while active and enabled, and OnDestroy when destroyed (at the end of the frame).
#include <string>

#include "platform/scene/object.h"
#include "platform/time/routine.h"

namespace bg {

class GameObject;
class Transform;
class Collider;
class FieldVisitor;

class Component : public Object {
 public:
  ~Component() override = default;

  GameObject* gameObject() const { return m_gameObject; }
  Transform* transform() const;
  const std::string& name() const;

  bool enabled() const { return m_enabled; }
  void SetEnabled(bool enabled);
  bool isActiveAndEnabled() const;

  // The registered type name ("KT_Survivor"); falls back to the C++ class name without namespace.
  const std::string& TypeName() const;

  // Scene-authored fields: one declaration per component serves scene loading and copying.
  virtual void VisitFields(FieldVisitor&) {}

  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void Update() {}
  virtual void FixedUpdate() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider*) {}
  virtual void OnTriggerExit(Collider*) {}

  // Frame-stepped routines owned by this component: they stop when it is destroyed or its object
  // is deactivated (disabling the component alone keeps them running).
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle& handle);
  void StopAllRoutines();

  // Runs when the component first goes active-and-enabled, before its first Update. Engine internal.
  bool started() const { return m_started; }
  bool awoken() const { return m_awoken; }

 private:
  friend class GameObject;
  friend class World;
  GameObject* m_gameObject = nullptr;
  bool m_enabled = true;
  bool m_awoken = false;
  bool m_started = false;
  bool m_enableNotified = false;  // OnEnable ran without a matching OnDisable yet
};

}  // namespace bg
