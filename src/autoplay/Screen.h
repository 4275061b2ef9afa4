#pragma once
// What the bot reads off the screen, as a person reads it: the texts of labels and whether a
// control is shown, usable and free to take a finger. Controls are named as the hands name them;
// a path "Parent/Child" picks a label by its own name and its parent's.
#include <string>
#include <string_view>

namespace KT::autoplay::screen {

// The text (colour tags stripped) of the first shown label at `path`; empty when none is shown.
std::string Text(std::string_view path);
// Whether an element at `path` is laid out and drawn (active, not faded out).
bool Shown(std::string_view path);
// Whether a control of that name takes a finger at its centre and is not greyed out.
bool Usable(std::string_view name);
// The first number in a label such as "Day 3", "-$1,250" or "1/4" (a minus before it counts);
// `fallback` when the label shows none.
int Number(std::string_view path, int fallback = 0);
// The day the HUD's corner shows, 0 when it shows none.
int Day();

}  // namespace KT::autoplay::screen
