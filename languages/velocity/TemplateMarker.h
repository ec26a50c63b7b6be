#pragma once

#include "languages/tags/CLangTag.h"

// A Velocity directive or reference at one of the tag's special characters.
void ScanTemplateMarker(CLangTag* tag, ScanContext& context);
