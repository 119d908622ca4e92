#pragma once

// The main window lives in window/; programs built against this header keep working.
#include "window/CacheFind.h"
