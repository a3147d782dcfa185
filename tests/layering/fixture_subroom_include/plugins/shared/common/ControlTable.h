// Code for every family reaching into the level family: refused.

#include "LevelWindow.h"
