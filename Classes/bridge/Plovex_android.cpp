#include "bridge/Plovex_android.h"
