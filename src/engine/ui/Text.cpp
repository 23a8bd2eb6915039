#include "engine/ui/Text.h"

// Text adds nothing to TextBase; it is its own type so a plain label and a styled label can be
// told apart on an object.
