#include "high/high.h"
#include "low/low.h"
#include <vector>
#include "not_in_the_table.h"
