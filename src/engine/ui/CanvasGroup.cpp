#include "engine/ui/CanvasGroup.h"

// CanvasGroup is plain data read by the draw builder and the event system.
