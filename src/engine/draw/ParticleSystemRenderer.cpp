#include "engine/draw/ParticleSystemRenderer.h"
