// The lane reduction for AVX-512, without fused multiply-add: eight matrices to a register,
// and sixteen as two registers side by side.
#include "reduction/lanes/triangular_reduction_lanes.h"

void ReduceToTriangularAvx512X8(const TriangularLane* lanes) {
  lanes::ReduceToTriangular<8>(lanes);
}

void ReduceToTriangularAvx512X16(const TriangularLane* lanes) {
  lanes::ReduceToTriangular<16>(lanes);
}
