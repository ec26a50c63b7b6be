// The status-bar prompts and tooltips of the main window's menu items and
// toolbar buttons ("prompt\ntooltip"), as string resources under the
// commands' ids.
#pragma once

#include "platform/base/windef.h"

#include <span>

void RegisterMainCommandStrings();

// The ids whose texts the table above holds (for the check that every menu
// item and toolbar button has one).
std::span<const UINT> MainCommandStringIds();
