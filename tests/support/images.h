#pragma once
// Pictures as tests look at them: PNG files read back, and one comparison
// that names the first differing pixel and how many differ.

#include <gtest/gtest.h>

#include <string>

#include "capture/image.h"

namespace kaleidra::testing {

// An empty image when the file does not decode.
Image readPngImage(const std::string& path);

::testing::AssertionResult sameImage(const Image& actual, const Image& expected);

}  // namespace kaleidra::testing
