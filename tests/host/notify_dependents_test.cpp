/*
 * Follows a change message from a ReferenceTarget to the objects that registered with DependOn.
 * Each dependent receives it in NotifyRefChanged, whose default passes it on to ReferenceChanged.
 * Recorder replaces the first method to see the raw notification, and ChangeListener replaces the
 * second to see the default route. The filter, the propagate flag and the dependency graph decide
 * who hears a message, and registrations must end when either side is destroyed.
 */
#include <gtest/gtest.h>

#include <vector>

#include "hostapi/reference_target.h"

namespace {

// A dependent that keeps every notification it hears.
template <class Base>
class Recorder : public Base {
 public:
  // The id is what a notification filter is compared with; 0 serves the tests that leave the
  // filter open.
  explicit Recorder(SClass_ID superClass = 0) : superClass_(superClass) {}
  SClass_ID SuperClassID() override { return superClass_; }
  RefResult NotifyRefChanged(const RefNotification& n) override {
    // Stores a copy, since the notification is only lent for the call. Nothing is forwarded here,
    // so a message that reaches a dependent's own dependents was passed on by the host code.
    heard.push_back(n);
    return REF_SUCCEED;
  }

  std::vector<RefNotification> heard;

 private:
  SClass_ID superClass_;
};

using Listener = Recorder<ReferenceMaker>;
// A dependent that others can depend on in turn.
using Relay = Recorder<ReferenceTarget>;

TEST(NotifyDependents, DeliversEveryArgumentAndTheSender) {
  // A second object stands as the target so that target and sender cannot be mistaken for each
  // other.
  ReferenceTarget source, named;
  Listener dependent(0x9008);
  dependent.DependOn(&source);
  // The filter has to equal the superclass id of the dependent, or it would hear nothing.
  source.NotifyDependents(Interval(10, 20), 0x7, 0x123, 0x9008, false, &named);
  ASSERT_EQ(dependent.heard.size(), 1u);
  const RefNotification& n = dependent.heard[0];
  EXPECT_EQ(n.changeInterval, Interval(10, 20));
  EXPECT_EQ(n.partMask, 0x7u);
  EXPECT_EQ(n.message, 0x123);
  EXPECT_EQ(n.filter, 0x9008u);
  EXPECT_FALSE(n.propagate);
  EXPECT_EQ(n.target, &named);
  EXPECT_EQ(n.sender, &source);

  // The short call pins the defaults: open filter, propagation on and a null target.
  source.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  ASSERT_EQ(dependent.heard.size(), 2u);
  const RefNotification& defaults = dependent.heard[1];
  EXPECT_EQ(defaults.changeInterval, FOREVER);
  EXPECT_EQ(defaults.partMask, 0xfffu);
  EXPECT_EQ(defaults.message, 0x50);
  EXPECT_EQ(defaults.filter, 0xfffffff0u);
  EXPECT_TRUE(defaults.propagate);
  EXPECT_EQ(defaults.target, nullptr);
  EXPECT_EQ(defaults.sender, &source);
}

// A dependent that keeps the host's default delivery, as the controllers do.
class ChangeListener : public ReferenceMaker {
 public:
  RefResult ReferenceChanged(Interval changeInterval, ReferenceTarget* target, PartID& part,
                             RefMessage message) override {
    heardInterval = changeInterval;
    heardTarget = target;
    heardPart = part;
    heardMessage = message;
    ++calls;
    return REF_SUCCEED;
  }

  // Starts as NEVER, so an interval that was not delivered differs from the expected one.
  Interval heardInterval;
  ReferenceTarget* heardTarget = nullptr;
  PartID heardPart = 0;
  RefMessage heardMessage = 0;
  int calls = 0;
};

TEST(NotifyDependents, DefaultDeliveryReachesReferenceChanged) {
  ReferenceTarget source;
  ChangeListener listener;
  listener.DependOn(&source);
  source.NotifyDependents(Interval(-5, 5), 0x30, 0x77);
  EXPECT_EQ(listener.calls, 1);
  EXPECT_EQ(listener.heardInterval, Interval(-5, 5));
  // No target was named in the call, so the default delivery puts the sender in its place.
  EXPECT_EQ(listener.heardTarget, &source);
  EXPECT_EQ(listener.heardPart, 0x30u);
  EXPECT_EQ(listener.heardMessage, 0x77);
}

struct FilterCase {
  SClass_ID filter;
  size_t matrixHears;
  size_t otherHears;
};

TEST(NotifyDependents, FilterAddressesOnlyDependentsOfThatSuperclass) {
  // The last filter matches neither dependent, which must lead to silence and not to a fallback.
  const FilterCase cases[] = {{NOTIFY_ALL, 1, 1}, {0x9008, 1, 0}, {0x9003, 0, 1}, {0x1234, 0, 0}};
  for (const FilterCase& c : cases) {
    // Fresh objects for each case, so the counts start from zero.
    ReferenceTarget source;
    Listener matrix(0x9008), other(0x9003);
    matrix.DependOn(&source);
    other.DependOn(&source);
    source.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE, c.filter);
    EXPECT_EQ(matrix.heard.size(), c.matrixHears) << std::hex << "filter 0x" << c.filter;
    EXPECT_EQ(other.heard.size(), c.otherHears) << std::hex << "filter 0x" << c.filter;
  }
}

TEST(NotifyDependents, PropagateFlagPassesTheNewsDownTheChain) {
  for (bool propagate : {true, false}) {
    ReferenceTarget source, named;
    Relay relay;
    Listener leaf;
    relay.DependOn(&source);
    leaf.DependOn(&relay);
    source.NotifyDependents(Interval(1, 2), 0x3, 0x50, NOTIFY_ALL, propagate, &named);

    ASSERT_EQ(relay.heard.size(), 1u);
    ASSERT_EQ(leaf.heard.size(), propagate ? 1u : 0u) << "propagate " << propagate;
    // The leaf has heard nothing in this case, so there is no entry to look at.
    if (!propagate) continue;
    const RefNotification& passed = leaf.heard[0];
    // Passing a message on renews the sender but keeps the named target: the leaf learns who told
    // it and still what changed.
    EXPECT_EQ(passed.sender, &relay);
    EXPECT_EQ(passed.target, &named);
    EXPECT_EQ(passed.changeInterval, Interval(1, 2));
    EXPECT_EQ(passed.partMask, 0x3u);
    EXPECT_EQ(passed.message, 0x50);
  }
}

TEST(NotifyDependents, DependencyCycleEndsWithEachHearingOnce) {
  Relay a, b;
  a.DependOn(&b);
  b.DependOn(&a);
  // The message goes from a to b and back to a, then has to stop, because b was already told.
  // Without that stop the two would call each other endlessly.
  a.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_EQ(b.heard.size(), 1u);
  EXPECT_EQ(a.heard.size(), 1u);
}

TEST(NotifyDependents, DependentsFollowRegistrationAndDestruction) {
  ReferenceTarget source;
  Listener kept;
  kept.DependOn(&source);
  kept.DependOn(&source);
  // Depending on null is accepted and registers nothing.
  kept.DependOn(nullptr);
  EXPECT_EQ(source.DependentCount(), 1) << "depending twice registers once";
  {
    Listener shortLived;
    shortLived.DependOn(&source);
    EXPECT_EQ(source.DependentCount(), 2);
  }
  EXPECT_EQ(source.DependentCount(), 1) << "a destroyed dependent leaves the list";
  source.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_EQ(kept.heard.size(), 1u);

  // Afterwards the source notifies an empty list, and the count heard stays at 1.
  kept.StopDependingOn(&source);
  EXPECT_EQ(source.DependentCount(), 0);
  source.NotifyDependents(FOREVER, PART_ALL, REFMSG_CHANGE);
  EXPECT_EQ(kept.heard.size(), 1u);

  // A target that goes first must not leave itself behind in its dependents.
  auto* gone = new ReferenceTarget;
  kept.DependOn(gone);
  delete gone;
  // Using kept again, and destroying it at the end of the test, would reach the deleted target if
  // its pointer were still held.
  kept.DependOn(&source);
  EXPECT_EQ(source.DependentCount(), 1);
}

}  // namespace
