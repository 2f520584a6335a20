#pragma once
// The interface languages live with the settings, so that the other programs
// read the one Verbolo shows.

#include "core/interfacelanguages.h"
