#pragma once

// The malloc.h of a C library other than glibc: the allocator's standard calls, none of glibc's own.
#include <stdlib.h>
