#pragma once
// Sorts the device into performance tiers from its model name and its graphics processor's name,
// once, when it is created: phones by model and GPU family, desktops by the GL renderer's name
// (software rasterisers are old and cheap; the desktop families are scene settings).
// AutoQualitySettingsManager picks the quality level from the tiers.
#include <string>
#include <vector>

#include "platform/scene/component.h"

namespace KT {

enum class DevicePlatform { Desktop, Android, IPhone };

// What the sorting reads of the device.
struct DeviceInfo {
  DevicePlatform platform = DevicePlatform::Desktop;
  std::string model;          // "iPhone14,2"; empty on the desktop
  std::string graphicsName;   // the GL renderer's name ("llvmpipe (LLVM 15.0.6, 256 bits)")
  bool supportsInstancing = true;
};

struct DeviceTier {
  bool isOldAndCheapDevice = false;
  bool HighEndModels = false;
  bool MidEndModels = false;
};

// Name lists of the desktop's graphics families (case-sensitive parts of the renderer's name).
struct DesktopFamilies {
  std::vector<std::string> oldAndCheap, midEnd, highEnd;
};

class DeviceManager : public bg::Component {
 public:
  static inline DeviceManager* Instance = nullptr;

  void VisitFields(bg::FieldVisitor& v) override;
  void Awake() override;
  void OnDestroy() override;

  // The phone rules, then the desktop families (an unnamed desktop GPU is in no tier).
  static DeviceTier Classify(const DeviceInfo& device, const DesktopFamilies& desktop);
  // What this machine says of itself (the renderer's GPU name; headless: "Null").
  static DeviceInfo ThisDevice();

  bool isOldAndCheapDevice = false;
  bool HighEndModels = false;
  bool MidEndModels = false;

  DesktopFamilies m_Desktop;
};

}  // namespace KT
