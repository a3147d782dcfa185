// The remote-control link reaching into the shell that serves it: the
// layering check must refuse it.
#include "ShellDelegate.h"
