// The lane reduction for AVX2, without fused multiply-add: four matrices to a register, and
// eight as two registers side by side.
#include "reduction/lanes/triangular_reduction_lanes.h"

void ReduceToTriangularAvx2X4(const TriangularLane* lanes) {
  lanes::ReduceToTriangular<4>(lanes);
}

void ReduceToTriangularAvx2X8(const TriangularLane* lanes) {
  lanes::ReduceToTriangular<8>(lanes);
}
