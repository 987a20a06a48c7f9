#include <memory>

#include "controller/controller_fixture.h"
#include "hostapi/hold.h"

namespace {

using namespace fixture;

// Taking over the constant value of a controller of the other class, then undoing that, gives
// back the keys' values, also at time 0, where the constant was sampled.
TEST(ResampleUndo, UndoOfAConstantTakenOverGivesTheKeysValuesBack) {
  for (TimeValue t : {0, 2400, 6000}) {
    SCOPED_TRACE(t);
    LinearTransform c(0);
    AddKey(c, 0, Translation(1));
    AddKey(c, 4800, Translation(2));
    std::unique_ptr<MatrixKeyControl> before(static_cast<MatrixKeyControl*>(c.Clone(NoRemap())));
    SmoothTransform constant(0);
    constant.cachedValue = Translation(9);
    theHold.Begin();
    c.CopyFrom(&constant);
    theHold.Accept("paste");
    ASSERT_TRUE(theHold.Undo());
    EXPECT_EQ(c.cacheValidity, before->cacheValidity);
    EXPECT_EQ(EvaluateAbsolute(c, t), EvaluateAbsolute(*before, t));
    theHold.Reset();
  }
}

}  // namespace
