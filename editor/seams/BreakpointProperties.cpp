/*
 * Holds one process-wide handler pointer and forwards to it; a missing handler or null breakpoint
 * gives false.
 */
#include "editor/seams/BreakpointProperties.h"

namespace {
BreakpointPropertiesHandler g_handler = nullptr;
}

void SetBreakpointPropertiesHandler(BreakpointPropertiesHandler handler) { g_handler = handler; }

bool ShowBreakpointProperties(IDispatch* breakpoint) { return g_handler && breakpoint && g_handler(breakpoint); }
