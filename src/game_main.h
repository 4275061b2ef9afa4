#pragma once
// Starts the game with parsed options: picks the backends, loads the first scene, runs the loop.
#include "platform/app/options.h"

int RunGame(const bg::AppOptions& options);
