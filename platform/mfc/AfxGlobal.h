// Global memory blocks handed between data sources, takers and the
// clipboard (framework-internal).
#pragma once

#include "platform/base/globalmem.h"

namespace vesk::afx {
// A new moveable block with the same bytes; NULL when out of memory.
HGLOBAL CopyGlobal(HGLOBAL src);
} // namespace vesk::afx
