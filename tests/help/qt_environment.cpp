/*
 * Registers the Qt environment during static initialisation, before googletest runs any test;
 * googletest then owns and deletes it.
 */
#include "qt_environment.h"

namespace {

[[maybe_unused]] ::testing::Environment* const kQt =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
