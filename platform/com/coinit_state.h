// Whether the calling thread has called CoInitialize(Ex) (layer-internal).
#pragma once

namespace vesk::com {
bool ThreadInitialized();
}  // namespace vesk::com
