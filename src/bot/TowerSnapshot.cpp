#include "bot/TowerSnapshot.h"

#include <algorithm>
#include <map>
#include <type_traits>
#include <unordered_map>
#include <utility>

#include "engine/time/Time.h"

namespace {

TowerSnapshot::Shape ShapeOf(const b2Shape& shape) {
  switch (shape.GetType()) {
    case b2Shape::e_circle:
      return static_cast<const b2CircleShape&>(shape);
    case b2Shape::e_edge:
      return static_cast<const b2EdgeShape&>(shape);
    case b2Shape::e_chain: {
      const auto& chain = static_cast<const b2ChainShape&>(shape);
      return TowerSnapshot::Chain{{chain.m_vertices, chain.m_vertices + chain.m_count},
                                  chain.m_prevVertex, chain.m_nextVertex};
    }
    default:
      return static_cast<const b2PolygonShape&>(shape);
  }
}

b2Fixture* AddFixture(b2Body& body, const TowerSnapshot::Fixture& f) {
  b2FixtureDef fd;
  fd.density = f.density;
  fd.friction = f.friction;
  fd.restitution = f.restitution;
  fd.restitutionThreshold = f.restitutionThreshold;
  fd.filter = f.filter;
  b2ChainShape chain;  // lives until the fixture has taken its own copy
  fd.shape = std::visit(
      [&chain](const auto& shape) -> const b2Shape* {
        if constexpr (std::is_same_v<std::decay_t<decltype(shape)>, TowerSnapshot::Chain>) {
          chain.CreateChain(shape.vertices.data(), static_cast<int32>(shape.vertices.size()), shape.prev, shape.next);
          return &chain;
        } else {
          return &shape;
        }
      },
      f.shape);
  return body.CreateFixture(&fd);
}

}  // namespace

TowerSnapshot TowerSnapshot::Take(b2World& world, const std::function<bool(b2Fixture&)>& takesPart) {
  TowerSnapshot snapshot;
  snapshot.gravity_ = world.GetGravity();
  std::unordered_map<const b2Fixture*, size_t> numbers;
  std::vector<b2Body*> sources;
  for (b2Body* body = world.GetBodyList(); body; body = body->GetNext()) {
    if (!body->IsEnabled()) continue;
    bool any = false;
    for (b2Fixture* f = body->GetFixtureList(); f && !any; f = f->GetNext()) any = takesPart(*f);
    if (any) sources.push_back(body);
  }
  // Box2D puts a new body or fixture first in its list: oldest first, a rebuild keeps the order.
  std::reverse(sources.begin(), sources.end());
  size_t number = 0;
  for (b2Body* source : sources) {
    Body body;
    b2BodyDef& def = body.def;
    def.type = source->GetType();
    def.position = source->GetPosition();
    def.angle = source->GetAngle();
    def.linearVelocity = source->GetLinearVelocity();
    def.angularVelocity = source->GetAngularVelocity();
    def.linearDamping = source->GetLinearDamping();
    def.angularDamping = source->GetAngularDamping();
    def.gravityScale = source->GetGravityScale();
    def.fixedRotation = source->IsFixedRotation();
    def.bullet = source->IsBullet();
    body.awake = source->IsAwake();
    // The mass as the source has it (an engine may have set it apart from the shapes).
    source->GetMassData(&body.mass);
    std::vector<b2Fixture*> fixtures;
    for (b2Fixture* f = source->GetFixtureList(); f; f = f->GetNext()) {
      if (takesPart(*f)) fixtures.push_back(f);
    }
    std::reverse(fixtures.begin(), fixtures.end());
    for (b2Fixture* f : fixtures) {
      body.fixtures.push_back({ShapeOf(*f->GetShape()), f->GetDensity(), f->GetFriction(), f->GetRestitution(),
                               f->GetRestitutionThreshold(), f->GetFilterData()});
      numbers[f] = number++;
    }
    snapshot.bodies_.push_back(std::move(body));
  }
  for (b2Contact* c = world.GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching()) continue;
    const auto a = numbers.find(c->GetFixtureA()), b = numbers.find(c->GetFixtureB());
    if (a == numbers.end() || b == numbers.end()) continue;
    Contact contact;
    contact.fixtureA = a->second;
    contact.fixtureB = b->second;
    b2WorldManifold there;
    c->GetWorldManifold(&there);
    const b2Manifold* manifold = c->GetManifold();
    contact.pointCount = manifold->pointCount;
    for (int i = 0; i < manifold->pointCount; ++i) {
      contact.points[i] = there.points[i];
      contact.normalImpulses[i] = manifold->points[i].normalImpulse;
      contact.tangentImpulses[i] = manifold->points[i].tangentImpulse;
    }
    snapshot.contacts_.push_back(contact);
  }
  return snapshot;
}

// Gives each touching contact of the rebuild the impulses its source contact held, so the first
// step pushes where the source's would (a fresh contact starts from nothing and lets a stacked
// tower sag for a step). Points are matched by where they are: the rebuild may have made the pair
// the other way round, which leaves the impulses as they are.
void TowerSnapshot::CarryImpulses(b2World& scratch, const std::vector<b2Fixture*>& fixtures) const {
  std::unordered_map<const b2Fixture*, size_t> numbers;
  for (size_t i = 0; i < fixtures.size(); ++i) numbers[fixtures[i]] = i;
  // Both ways round; a later contact of the same pair wins.
  std::map<std::pair<size_t, size_t>, const Contact*> sources;
  for (const Contact& c : contacts_) {
    sources[{c.fixtureA, c.fixtureB}] = &c;
    sources[{c.fixtureB, c.fixtureA}] = &c;
  }
  for (b2Contact* c = scratch.GetContactList(); c; c = c->GetNext()) {
    if (!c->IsTouching()) continue;
    const auto a = numbers.find(c->GetFixtureA()), b = numbers.find(c->GetFixtureB());
    if (a == numbers.end() || b == numbers.end()) continue;
    const auto found = sources.find({a->second, b->second});
    if (found == sources.end()) continue;
    const Contact& from = *found->second;
    b2WorldManifold here;
    c->GetWorldManifold(&here);
    b2Manifold* manifold = c->GetManifold();
    for (int i = 0; i < manifold->pointCount; ++i) {
      int nearest = -1;
      float best = 0.01f * 0.01f;
      for (int j = 0; j < from.pointCount; ++j) {
        const float d = (here.points[i] - from.points[j]).LengthSquared();
        if (d <= best) {
          best = d;
          nearest = j;
        }
      }
      if (nearest < 0) continue;
      manifold->points[i].normalImpulse = from.normalImpulses[nearest];
      manifold->points[i].tangentImpulse = from.tangentImpulses[nearest];
    }
  }
}

std::vector<b2Body*> TowerSnapshot::BuildInto(b2World& scratch) const {
  std::vector<b2Body*> built;
  std::vector<b2Fixture*> fixtures;
  for (const Body& body : bodies_) {
    b2BodyDef def = body.def;
    // Asleep until the contacts are in place (below).
    def.awake = false;
    b2Body* copy = scratch.CreateBody(&def);
    for (const Fixture& f : body.fixtures) fixtures.push_back(AddFixture(*copy, f));
    if (def.type == b2_dynamicBody) copy->SetMassData(&body.mass);
    built.push_back(copy);
  }
  // A step with everything asleep moves nothing; it creates the contacts and lets the next step
  // carry impulses over (Box2D scales them by the ratio of a step to the one before).
  scratch.Step(engine::Time::kFixedStep, 1, 1);
  // A step of no time with everything awake gives each contact its manifold and touching state.
  for (b2Body* copy : built) copy->SetAwake(true);
  scratch.Step(0.0f, 1, 1);
  CarryImpulses(scratch, fixtures);
  for (size_t i = 0; i < built.size(); ++i) {
    if (!bodies_[i].awake) built[i]->SetAwake(false);
  }
  for (size_t i = 0; i < built.size(); ++i) {
    if (!bodies_[i].awake || built[i]->GetType() == b2_staticBody) continue;
    built[i]->SetLinearVelocity(bodies_[i].def.linearVelocity);
    built[i]->SetAngularVelocity(bodies_[i].def.angularVelocity);
  }
  return built;
}

std::unique_ptr<b2World> TowerSnapshot::Build() const {
  auto world = std::make_unique<b2World>(gravity_);
  BuildInto(*world);
  return world;
}
