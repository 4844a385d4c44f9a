#pragma once
// The default error box: an error that no handler catches ends that handler and is shown in
// an error box captioned with the application title; the program goes on.

#include <functional>
#include <string>

namespace tonalis {

inline constexpr const char* kApplicationTitle = "Dravel's Tonalis V2 2022";

// Where uncaught handler errors go. The default shows a modal error box; tests record them.
using ErrorSink = std::function<void(const std::string& text)>;
void setDefaultErrorSink(ErrorSink sink);

// Runs an event handler; a std::exception escaping it goes to the default error sink.
void guarded(const std::function<void()>& handler);

} // namespace tonalis
