// Planted fault: a lower layer reaching up.
#include "high/high.h"
