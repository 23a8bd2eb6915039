#include "engine/ParticleSystemRenderer.h"
