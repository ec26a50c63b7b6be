// The places Find in Files and Replace in Files offer to search (folders,
// "@Name" paths, "$" document sets or "<edit>") and the current one. They
// live in the settings file, section "Search Places", so that they outlast
// the run.
#pragma once

#include "platform/base/CString.h"

#include <vector>

std::vector<CString> GetSearchPlaces();
CString GetCurrentSearchPlace();
// Replaces the list (in order) and the current place, and writes both.
void SetSearchPlaces(const std::vector<CString>& places, const CString& current);
