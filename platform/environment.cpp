#include "environment.h"

#include <cstdlib>

namespace tonalis {

void ReadEnvironmentVariable(const std::string& name, std::string& value) {
    const char* v = std::getenv(name.c_str());
    value = v ? v : "";
}

} // namespace tonalis
