// The GL base reaching into the trace view above it: refused.

#include "TraceView.h"
