/*
 * Holds one program-wide list per kind of component, filled and emptied through Add and Remove.
 * The lists store raw pointers and own nothing, so a component must be removed before it is
 * destroyed.
 */
#pragma once
// What the renderer draws: components add themselves while they are active and enabled.
#include <algorithm>
#include <vector>

namespace bg {

class RendererBase;
class Camera;
class Light;
class LineRenderer;
class TrailRenderer;
class ColorAdjustments;
class RenderSettings;

struct RenderRegistry {
  static inline std::vector<RendererBase*> renderers;
  static inline std::vector<Camera*> cameras;
  static inline std::vector<Light*> lights;
  static inline std::vector<LineRenderer*> lines;
  static inline std::vector<TrailRenderer*> trails;
  static inline std::vector<ColorAdjustments*> colorAdjustments;
  static inline std::vector<RenderSettings*> settings;

  // Adding twice has no effect, so one Remove is enough.
  template <class T>
  static void Add(std::vector<T*>& list, T* item) {
    if (std::find(list.begin(), list.end(), item) == list.end()) list.push_back(item);
  }
  template <class T>
  static void Remove(std::vector<T*>& list, T* item) {
    list.erase(std::remove(list.begin(), list.end(), item), list.end());
  }
};

}  // namespace bg
