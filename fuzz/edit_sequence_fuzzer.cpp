// Bytes decoded into a host's session with one controller: values set in and out of animate
// mode, keys added, copied, removed, selected, dragged and duplicated in mouse cycles,
// reparenting, undo and redo inside holds, save and load. The session checks the key table
// and the undo stack after every step, and at the end that a replay of the edits still in
// effect, without undo, ends in the same state.
#include <cstddef>
#include <cstdint>

#include "fuzz/edit_session.h"
#include "fuzz/host_state.h"

namespace {

// Enough steps for long histories; more would only make single inputs slow.
constexpr int kMostSteps = 300;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ResetHostState();
  ByteSource in(data, size);
  const ControllerClass cls = in.Byte() & 1 ? ControllerClass::kSmooth : ControllerClass::kLinear;
  {
    EditSession::Limits limits;
    limits.decode.maxKeys = 16;
    EditSession session(cls, limits);
    for (int step = 0; step < kMostSteps && !in.Exhausted(); ++step) session.Step(in);
    session.CheckReplay();
  }
  ResetHostState();
  return 0;
}
