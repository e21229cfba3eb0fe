// Not served yet: the generators of this family land in a later change.
#include "generators.h"
