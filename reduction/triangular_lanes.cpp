#include "reduction/triangular_lanes.h"

#include "reduction/triangular_reduction.h"

int TriangularLaneWidth() {
  return 1;
}

bool TriangularLaneWidthSupported(int width) {
  return width == 1;
}

void ReduceToTriangularLanes(int width, const TriangularLane* lanes) {
  for (int k = 0; k < width; ++k)
    ReduceToTriangular(*lanes[k].T, *lanes[k].Pinv, *lanes[k].P, lanes[k].eigenvalues);
}
