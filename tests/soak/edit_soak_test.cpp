// A long session of random host operations on each controller class: edits, key drags, undo
// and redo inside holds, cancelled holds, save and load. The session checks its invariants
// after every step; at the end a replay of the edits still in effect, without undo, must
// reach the very same state.
#include <gtest/gtest.h>

#include "fuzz/edit_session.h"
#include "fuzz/host_state.h"

namespace {

constexpr long kEdits = 100000;

struct SoakCase {
  ControllerClass cls;
  uint64_t seed;
};

class EditSoak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(EditSoak, UndoAndRedoAgreeWithAReplayWithoutUndo) {
  ResetHostState();
  EditSession::Limits limits;
  // Few keys keep each edit cheap; ordinary numbers keep the animation meaningful to the end.
  limits.decode.maxKeys = 8;
  limits.decode.adversarial = false;
  limits.checks = Checks::kLighter;
  RandomSource random(GetParam().seed);
  long steps = 0;
  {
    EditSession session(GetParam().cls, limits);
    while (session.EditCount() < kEdits) {
      session.Step(random);
      ++steps;
    }
    session.CheckReplay();
  }
  ResetHostState();
  RecordProperty("steps", std::to_string(steps));
}

INSTANTIATE_TEST_SUITE_P(BothClasses, EditSoak,
                         ::testing::Values(SoakCase{ControllerClass::kLinear, 0x5eed0001},
                                           SoakCase{ControllerClass::kSmooth, 0x5eed0002}),
                         [](const auto& info) {
                           return info.param.cls == ControllerClass::kLinear ? "Linear" : "Smooth";
                         });

}  // namespace
