#include "environment.h"

#ifdef _WIN32
#include "wide_text.h"
#else
#include <cstdlib>
#endif

namespace tonalis {

#ifdef _WIN32

// Through the wide call: the narrow environment is in the ANSI code page, which cannot hold
// every letter of a user's folder name.
void ReadEnvironmentVariable(const std::string& name, std::string& value) {
    value.clear();
    const std::wstring wideName = widen(name);
    std::wstring buffer(64, L'\0');
    for (;;) {
        const DWORD n =
            GetEnvironmentVariableW(wideName.c_str(), buffer.data(), (DWORD)buffer.size());
        if (n == 0)
            return; // not set, or set to nothing
        if (n < buffer.size()) {
            buffer.resize(n);
            value = narrow(buffer);
            return;
        }
        buffer.resize(n); // too small: n is the size needed, with the closing null
    }
}

#else

void ReadEnvironmentVariable(const std::string& name, std::string& value) {
    const char* v = std::getenv(name.c_str());
    value = v ? v : "";
}

#endif

} // namespace tonalis
