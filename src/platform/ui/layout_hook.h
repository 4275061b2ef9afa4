#pragma once
// Components that take part in layout: arrange their children before those are laid out (stacks),
// or clip what their children draw and where they take touches (scroll lists).
namespace bg {

class RectTransform;

class LayoutHook {
 public:
  virtual ~LayoutHook() = default;
  // Called with this element's rectangle already computed, before its children are laid out.
  virtual void ArrangeChildren(RectTransform&) {}
  virtual bool ClipsChildren() const { return false; }
};

}  // namespace bg
