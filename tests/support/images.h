#pragma once
// Pictures as tests look at them: frames drawn, PNG files read back, and one
// comparison that names the first differing pixel and how many differ.

#include <gtest/gtest.h>

#include <string>

#include "machine/adapter/frame.h"
#include "render/image.h"

namespace kaleidra::testing {

// The frame drawn at its native size.
Image render(const Frame& frame, bool blinkVisible = true, bool showCursor = false);

// An empty image when the file does not decode.
Image readPngImage(const std::string& path);

::testing::AssertionResult sameImage(const Image& actual, const Image& expected);

}  // namespace kaleidra::testing
