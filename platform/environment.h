#pragma once
#include <string>

namespace tonalis {

// The value of an environment variable; empty when it is not set or set to nothing.
void ReadEnvironmentVariable(const std::string& name, std::string& value);

} // namespace tonalis
