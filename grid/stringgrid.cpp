#include "grid/stringgrid.h"
