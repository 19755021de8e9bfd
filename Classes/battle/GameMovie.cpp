#include "battle/GameMovie.h"
