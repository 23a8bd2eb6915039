/*
 * Compares code_, and not extendedCode_, with SQLite's constant for constraint violations.
 */
#include "server/SqliteError.h"

#include <sqlite3.h>

namespace critter_server {

bool SqliteError::IsConstraint() const { return code_ == SQLITE_CONSTRAINT; }

}  // namespace critter_server
