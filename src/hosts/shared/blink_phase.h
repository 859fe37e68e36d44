#pragma once
// The blink phase moved to the render layer with the pacer that turns it;
// this name stays until the terminal and the page include it from there.

#include "render/blink_phase.h"
