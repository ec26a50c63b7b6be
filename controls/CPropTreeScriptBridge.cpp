/*
 * Holds the one bridge pointer shared by all rows; Install swaps it without deleting the previous
 * bridge, which the caller gets back.
 */
#include "controls/CPropTreeScriptBridge.h"

namespace {
CPropTreeScriptBridge* g_bridge = nullptr;
} // namespace

CPropTreeScriptBridge* CPropTreeScriptBridge::Installed() { return g_bridge; }

CPropTreeScriptBridge* CPropTreeScriptBridge::Install(CPropTreeScriptBridge* bridge)
{
    CPropTreeScriptBridge* previous = g_bridge;
    g_bridge = bridge;
    return previous;
}
