/*
 * Sorts the device into performance tiers by looking for known parts in its model and graphics
 * names. Awake gathers the facts with ThisDevice, runs them through Classify and copies the result
 * into public flags that other components read. Classify is static and depends on its arguments
 * alone, so it can be run for any described device. The tier flags are not exclusive: several
 * rules may fire for one device, and the reader decides which flag wins.
 */
#include "services/DeviceManager.h"

#include <initializer_list>
#include <string_view>

#include "platform/log/log.h"
#include "platform/render/renderer.h"
#include "platform/scene/fields.h"
#include "platform/scene/gameobject.h"
#include "platform/scene/registry.h"

namespace KT {
namespace {

bool HasAny(const std::string& name, std::initializer_list<std::string_view> parts) {
  for (std::string_view p : parts)
    if (name.find(p) != std::string::npos) return true;
  return false;
}

// Empty parts are skipped because an empty string is found in every name and would put each
// desktop in that family.
bool HasAny(const std::string& name, const std::vector<std::string>& parts) {
  for (const std::string& p : parts)
    if (!p.empty() && name.find(p) != std::string::npos) return true;
  return false;
}

}  // namespace

void DeviceManager::VisitFields(bg::FieldVisitor& v) {
  v.Field("m_DesktopOldAndCheap", m_Desktop.oldAndCheap);
  v.Field("m_DesktopMidEnd", m_Desktop.midEnd);
  v.Field("m_DesktopHighEnd", m_Desktop.highEnd);
}

// Rules add flags and never clear one, so an Adreno 650 without instancing ends up both high-end
// and old and cheap.
DeviceTier DeviceManager::Classify(const DeviceInfo& d, const DesktopFamilies& desktop) {
  DeviceTier t;
  const std::string& model = d.model;
  const std::string& gpu = d.graphicsName;
  if (d.platform == DevicePlatform::IPhone) t.HighEndModels = true;
  if (HasAny(model, {"iPhone10", "iPhone11", "iPhone12", "iPhone13", "iPhone14", "iPhone15", "iPhone16", "iPhone17",
                     "iPhone18", "iPhone19", "iPad7", "iPad8", "iPad9", "iPad10", "iPad11", "iPad12", "iPad13",
                     "iPad14", "iPad15"}))
    t.HighEndModels = true;
  // Lack of instancing marks a device old and cheap on every platform, whatever its name.
  if (HasAny(model, {"iPhone5", "iPhone4"}) || !d.supportsInstancing) t.isOldAndCheapDevice = true;
  if (HasAny(gpu, {"Adreno"})) {
    if (HasAny(gpu, {"750", "740", "730", "680", "660", "650", "640", "630", "540", "530"})) t.HighEndModels = true;
    if (HasAny(gpu, {"612", "610", "506", "505", "504", "405", "320", "308", "306", "305", "304", "302", "205", "225",
                     "203", "200"}) ||
        !d.supportsInstancing)
      t.isOldAndCheapDevice = true;
  }
  if (HasAny(gpu, {"Mali"})) {
    // The order matters as parts match anywhere: "Mali-G710" also contains "G71" from the middle
    // list, so the high-end list must be tried first. A Mali in neither list counts as old and
    // cheap, while an unlisted Adreno with instancing gets no flag here.
    if (HasAny(gpu, {"G610", "G710", "G78", "G77"}))
      t.HighEndModels = true;
    else if (HasAny(gpu, {"G76", "G75", "G74", "G73", "G72", "G71", "G68", "G57"}))
      t.MidEndModels = true;
    else
      t.isOldAndCheapDevice = true;
  }
  if (d.platform == DevicePlatform::Android && HasAny(gpu, {"PowerVR"})) t.isOldAndCheapDevice = true;
  if (HasAny(gpu, {"Xclipse"})) t.HighEndModels = true;

  // The desktop: a software rasteriser or a weak family is old and cheap; the first list that
  // names the renderer decides, the cheapest tried first (an "Intel UHD" is not an "Intel Arc").
  if (d.platform == DevicePlatform::Desktop) {
    if (HasAny(gpu, desktop.oldAndCheap))
      t.isOldAndCheapDevice = true;
    else if (HasAny(gpu, desktop.highEnd))
      t.HighEndModels = true;
    else if (HasAny(gpu, desktop.midEnd))
      t.MidEndModels = true;
  }
  return t;
}

DeviceInfo DeviceManager::ThisDevice() {
  // Platform and model keep their defaults, desktop and empty. Without a renderer the GPU name
  // stays empty too, which matches no list.
  DeviceInfo d;
  if (bg::Renderer* r = bg::Renderer::Current()) {
    d.graphicsName = r->graphicsDeviceName();
    d.supportsInstancing = r->supportsInstancing();
  }
  return d;
}

void DeviceManager::Awake() {
  if (Instance && Instance != this) {
    bg::Destroy(gameObject());
    return;
  }
  Instance = this;
  // Only a root object is kept across scene loads by itself; a child is left to its parent's
  // lifetime.
  if (!transform()->parent()) bg::DontDestroyOnLoad(gameObject());
  const DeviceInfo device = ThisDevice();
  const DeviceTier tier = Classify(device, m_Desktop);
  isOldAndCheapDevice = tier.isOldAndCheapDevice;
  HighEndModels = tier.HighEndModels;
  MidEndModels = tier.MidEndModels;
  bg::log::Info("device: \"%s\" is%s%s%s%s", device.graphicsName.c_str(), HighEndModels ? " high-end" : "",
                MidEndModels ? " mid-tier" : "", isOldAndCheapDevice ? " old and cheap" : "",
                HighEndModels || MidEndModels || isOldAndCheapDevice ? "" : " in no tier");
}

void DeviceManager::OnDestroy() {
  // A duplicate destroyed by Awake must not clear the pointer to the first manager.
  if (Instance == this) Instance = nullptr;
}

BG_REGISTER_COMPONENT(DeviceManager);

}  // namespace KT
