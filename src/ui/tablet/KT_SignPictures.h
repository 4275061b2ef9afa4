#pragma once
// The symptom guide's pictures: small drawings of each sign, made in code from a few authored
// values (what is drawn, its colour and the marks on it), so the guide needs no image files.
#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace bg {
class UiTexture;
}

namespace KT {

struct SignPictureSpec {
  // "skin", "eye", "nose", "mouth", "thermometer", "heart", "breath" or "bag".
  std::string kind = "skin";
  glm::vec4 color{0.85f, 0.65f, 0.52f, 1};  // the main colour (skin tone, iris, mercury...)
  // "none", "spots", "blotch", "bite", "cuts", "rash", "drip", "bruise", "veins", "waves", "cross".
  std::string marks = "none";
  glm::vec4 markColor{0.6f, 0.1f, 0.1f, 1};
  float level = 0.5f;  // how far a gauge reads (thermometer, pulse, breath)
};

// A square RGBA picture (rows from the top), drawn afresh on every call.
std::shared_ptr<bg::UiTexture> DrawSignPicture(const SignPictureSpec& spec, int size = 128);

}  // namespace KT
