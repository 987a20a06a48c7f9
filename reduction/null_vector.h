#pragma once

#include "complex/complex_matrix4.h"

// For the m x m block (m = 2..4) in B's top-left corner, the right singular vector of the
// smallest singular value, scaled so that its largest component is 1; `pivot` is that
// component's index. B is overwritten; v[m..3] are not written.
void NullVector(ComplexMatrix4& B, int m, int& pivot, Complex v[4]);
