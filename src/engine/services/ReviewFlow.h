#pragma once

#include <functional>
#include <memory>
#include <string>

namespace engine {

// The store's in-app review flow, in two steps: a request that yields a ticket for one review
// card, and the launch of that card. Both answer on the game thread; an empty error means
// success. Whether the player wrote a review is never told.
class ReviewFlow {
 public:
  struct Ticket {
    std::string id;
  };
  using RequestDone = std::function<void(std::shared_ptr<Ticket> ticket, const std::string& error)>;
  using LaunchDone = std::function<void(const std::string& error)>;

  virtual ~ReviewFlow() = default;
  virtual void RequestReview(RequestDone done);
  virtual void LaunchReview(std::shared_ptr<Ticket> ticket, LaunchDone done);

  // The flow in use; one that always fails when the platform installed none.
  static ReviewFlow& Current();
  static void SetCurrent(ReviewFlow* flow);
};

}  // namespace engine
