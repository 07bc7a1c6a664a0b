#include "high/high.h"
#include "low/low.h"
#include "not_in_the_table.h"
#include <vector>
