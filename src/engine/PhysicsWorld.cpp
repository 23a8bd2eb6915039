/*
 * Gives the physics world's members empty bodies, so stepping it changes nothing.
 */
#include "engine/PhysicsWorld.h"

namespace engine {

PhysicsWorld::PhysicsWorld() = default;
PhysicsWorld::~PhysicsWorld() = default;
void PhysicsWorld::Step(float) {}
void PhysicsWorld::DeliverEvents() {}

}  // namespace engine
