#pragma once
// Starts the game with parsed options: picks the backends, loads the first scene, runs the loop.
// Returns 2, with one line on stderr, when the content folder is missing or cannot be read.
#include "platform/app/options.h"

int RunGame(const bg::AppOptions& options);
