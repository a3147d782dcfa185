// A model header that reaches up into the window room: the layering check
// must refuse it.
#include "ToolWindow.h"
