#pragma once

#include <cstdint>

// The languages the app knows by name. Only English and Japanese are ever derived from the
// device; the rest exist for widgets that carry more variants and for the name conversions.
enum class AppLanguage : int32_t {
  English = 0,
  Japanese = 1,
  Deutsch = 2,
  Spanish = 3,
  Korean = 4,
  French = 5,
  Hantai = 6,  // traditional Chinese
};
