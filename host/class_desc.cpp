/*
 * Defines ClassDesc's destructor out of line, with the defaulted body.
 */
#include "hostapi/class_desc.h"

ClassDesc::~ClassDesc() = default;
