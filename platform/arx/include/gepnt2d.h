// Points in the plane (declared with the points in space).
#pragma once

#include "gepnt3d.h"
