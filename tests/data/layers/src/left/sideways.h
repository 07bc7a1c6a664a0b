#pragma once
// Planted fault: a sideways include between siblings.
#include "right/right.h"
