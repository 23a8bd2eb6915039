#include "core/AppLanguage.h"

// AppLanguage is a plain enum; its name conversions live in LocalizeManager.
