#pragma once
// Where the game's files are. One content root holds scenes, prefabs, string tables, name lists and
// tuning values; a second folder holds the sounds and voices the build generates. Every loader
// builds its paths here, so an installed game runs from anywhere.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/time/event.h"

namespace bg {

// The content root in use. Until one is set: <exe dir>/../share/bastion-gate/content when that
// folder exists (an installed game), else the source tree of a developer build.
const std::string& ContentRoot();
// A file or folder under the root: ContentPath("strings/Localization.csv").
std::string ContentPath(std::string_view relative);
// Reads content from another folder from now on (--content, tests, tools); "" goes back to the
// default. Caches of content load again from the new root on their next use.
void SetContentRoot(std::string root);
// Why a folder cannot be the content root, in one line naming it ("content folder not found: /x");
// "" when it is a folder the game can read.
std::string ContentRootProblem(const std::string& root);

// Counts root changes (never 0), so a cache can tell it was filled from another root.
uint64_t ContentGeneration();
// Raised after the root changed, for content built up front rather than read through a stamp.
Event<>& onContentRootChanged();

// What a cache of content remembers about the root it was filled from.
class ContentStamp {
 public:
  // True until Mark(), and again once the root changes.
  bool Stale() const { return m_generation != ContentGeneration(); }
  void Mark() { m_generation = ContentGeneration(); }
  void Forget() { m_generation = 0; }

 private:
  uint64_t m_generation = 0;
};

// The generated sounds and voices: the folder given to SetSoundsFolder, else $BG_SOUNDS_DIR, else
// <exe dir>/../share/bastion-gate/sounds when it exists, else the developer build's "sounds".
std::string SoundsFolder();
// "" goes back to the search above.
void SetSoundsFolder(std::string folder);

// The folders used when none is given, for an executable in exeDir: the installed share folder
// (<exeDir>/../share/bastion-gate/content or .../sounds) when it exists, else the developer build's.
std::string DefaultContentRoot(const std::string& exeDir);
std::string DefaultSoundsFolder(const std::string& exeDir);
// The folder of the running executable, "" when the platform cannot tell.
std::string ExecutableDir();

}  // namespace bg
