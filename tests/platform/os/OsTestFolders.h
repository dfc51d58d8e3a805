#pragma once
// The os tests use the shared fresh folders and scoped environment variables.
#include "tests/support/TestFolders.h"

namespace ostest {
using testsupport::freshFolder;
using testsupport::ScopedVariable;
}  // namespace ostest
