/*
 * Passes a type-erased value through its FieldCodec to or from JSON text, for the templates in
 * json.h.
 */
#include "platform/text/json.h"

#include "platform/text/json_internal.h"

namespace bg::detail {

bool ReadJsonText(std::string_view text, void* value, const FieldCodec& codec, bool record) {
  const Json j = Json::parse(text.begin(), text.end(), nullptr, false);
  // Only records need an object at the top; for other types the codec judges the shape.
  if (j.is_discarded() || (record && !j.is_object())) return false;
  FieldReadContext ctx;
  ctx.lenient = true;
  ctx.allowRefs = false;
  return codec.read(View(j), value, ctx);
}

std::string WriteJsonText(const void* value, const FieldCodec& codec) {
  FieldWriteContext ctx;
  ctx.enumsAsNumbers = true;
  return codec.write(value, ctx).dump();
}

}  // namespace bg::detail
