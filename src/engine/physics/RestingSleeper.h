#pragma once

#include <cstddef>
#include <vector>

class b2World;
class b2Body;

namespace engine {

// Box2D only lets a body sleep after half a second below 1 cm/s and 2 deg/s, and those limits are
// compiled into the library. A tall stack creeps above them for a long time while looking still,
// so a settle drags on. This rule puts a whole touching group to sleep once every body in it has
// stayed below gentler limits for a short time. A group is what Box2D would wake together: bodies
// joined by touching contacts, never through a static body.
class RestingSleeper {
 public:
  struct Limits {
    float linearSpeed = 0.0f;   // metres per second; 0 turns the rule off
    float angularSpeed = 0.0f;  // degrees per second
    float seconds = 0.0f;       // how long every body of a group must stay below both
  };

  // Runs after a world step of `dt` seconds.
  void AfterStep(b2World& world, const Limits& limits, float dt);

  // How long a body has been calm so far (0 for an unknown body).
  float CalmSeconds(const b2Body* body) const;

 private:
  struct Entry {
    b2Body* body;
    float seconds;
  };
  float Lookup(const b2Body* body, std::size_t& cursor) const;
  // Position of the body in visited_, or -1.
  std::ptrdiff_t VisitedAt(const b2Body* body) const;
  // Walks the touching group of a calm body into group_, stopping early once it cannot sleep.
  bool WalkGroupAllCalm(b2Body* seed, float seconds);

  // Awake dynamic bodies in the world's order, with how long each has been calm.
  std::vector<Entry> calm_;
  std::vector<Entry> next_;
  std::vector<b2Body*> stack_;
  std::vector<b2Body*> group_;
  std::vector<const b2Body*> visited_;
};

}  // namespace engine
