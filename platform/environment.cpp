#include "environment.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace tonalis {

#ifdef _WIN32

namespace {

std::wstring widen(const std::string& utf8) {
    if (utf8.empty())
        return {};
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), nullptr, 0);
    std::wstring out(n, L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), (int)utf8.size(), out.data(), n);
    return out;
}

std::string narrow(const std::wstring& wide) {
    if (wide.empty())
        return {};
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), nullptr, 0,
                                      nullptr, nullptr);
    std::string out(n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), (int)wide.size(), out.data(), n, nullptr, nullptr);
    return out;
}

} // namespace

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
