#pragma once

#include <cstdint>
#include <vector>

#include "controller/matrix_key_control.h"

// Everything a same-class copy carries, field by field: the flag words, both matrices, the
// cache and its validity, every key (without its padding words) and the segment table.
std::vector<uint8_t> StateBytes(MatrixKeyControl& c);

// The controller's own chunks, as Save writes them into a memory stream (header included).
std::vector<uint8_t> SavedBytes(MatrixKeyControl& c);

// Entries of the scheme's segment table; -1 for a class this program does not know.
int SegmentCount(MatrixKeyControl& c);

// Times worth evaluating a controller at, found through the host interface: the times of the
// first and last few keys, points inside the segments between them, times just and far
// outside the key range, and the ends of time.
std::vector<TimeValue> ProbeTimes(Control& c);

// The absolute values at `times`, in order. Evaluation moves the cache, so two controllers
// agree only when probed from equal states.
std::vector<Matrix3> Probe(Control& c, const std::vector<TimeValue>& times);
