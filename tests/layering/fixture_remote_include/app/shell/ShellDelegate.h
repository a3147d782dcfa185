// The shell serves the link as its delegate.
#include "RemoteLink.h"
