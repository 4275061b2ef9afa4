#pragma once
// Animator controllers: the parameters an animator accepts, its states (each plays one procedural
// clip), the transitions between them and the events clips fire. Authored in
// content/anim/controllers.json and shared by every animator that names them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/tuning.h"
#include "platform/scene/enum_names.h"

namespace bg {

// Parameter kinds, named in controller files as "float", "int", "bool" and "trigger".
enum class AnimatorParameterType { Float, Int, Bool, Trigger };
BG_ENUM_NAMES(AnimatorParameterType, "float", "int", "bool", "trigger");

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultValue = 0;  // floats and ints; bools and triggers read it as != 0
};

struct AnimatorCondition {
  enum class Mode { If, IfNot, Greater, Less };
  int parameter = -1;
  Mode mode = Mode::If;
  float threshold = 0;
};

struct AnimatorTransition {
  int from = -1;  // -1: from any state (never to itself)
  int to = 0;
  float blend = 0.25f;    // cross-fade seconds
  float exitTime = -1;    // >= 0: only once the source state's normalised time reached this
  std::vector<AnimatorCondition> conditions;
};

struct AnimationEventDef {
  std::string name;
  float time = 0;  // normalised time within one pass of the clip, 0..1
};

enum class ClipKind { Locomotion, Blow };

struct ClipDef {
  std::string name;
  ClipKind kind = ClipKind::Locomotion;
  LocomotionTuning locomotion;  // Locomotion, and the standing base of a Blow
  BlowTuning blow;
  int speedParam = -1;          // resolved per controller
};

struct AnimatorStateDef {
  std::string name;
  int clip = 0;
  bool loop = true;
  float speed = 1;
  std::vector<AnimationEventDef> events;
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<ClipDef> clips;
  std::vector<AnimatorStateDef> states;
  std::vector<AnimatorTransition> transitions;
  int entryState = 0;
  std::optional<FaceTuning> face;
  LimpTuning limp;

  // Face parameters resolved to indexes (-1 when the controller does not declare them).
  struct FaceParams {
    int speak = -1, blink = -1, lookHor = -1, lookVer = -1, browHor = -1, browVer = -1, sad = -1, smile = -1;
  } faceParams;

  int ParameterIndex(std::string_view name) const;
  int StateIndex(std::string_view name) const;
};

class AnimatorControllers {
 public:
  // The named controller; loads content/anim/controllers.json on first use and again after the
  // content root changes. Null when unknown.
  static std::shared_ptr<const AnimatorController> Get(std::string_view name);
  // Replaces the known controllers with those of a file or a text, until the content root changes.
  // On a bad file the error is logged, false is returned and the controllers loaded before stay.
  static bool LoadFile(const std::string& path);
  static bool LoadText(std::string_view text, std::string_view origin = "controllers");
  // One controller of a document, read without touching the known ones (tools and tests).
  static std::shared_ptr<const AnimatorController> FromText(std::string_view text, std::string_view controller,
                                                            std::string_view origin = "text");
  static std::vector<std::string> Names();
  // The file Get loads on first use: anim/controllers.json under the content root.
  static std::string DefaultFile();
};

}  // namespace bg
