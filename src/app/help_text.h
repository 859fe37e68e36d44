#pragma once
// `--help`: the usage, every option, the keys, the key-script items and the
// exit statuses.

#include <string>

namespace kaleidra {

std::string helpText();

}  // namespace kaleidra
