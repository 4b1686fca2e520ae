#include "services/shortstr.h"
