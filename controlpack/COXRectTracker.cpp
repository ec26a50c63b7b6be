#include "controlpack/COXRectTracker.h"

COXRectTracker::COXRectTracker() = default;
COXRectTracker::~COXRectTracker() = default;
