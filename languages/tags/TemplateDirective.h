// "<#" directives of Dash types: a "<##" comment or a "#>"-terminated block.
#pragma once

#include "languages/tags/CLangTag.h"

// The directive at the cursor (which stands at "<#"), not yet linked.
CLangTag* MakeTemplateDirective(CLangTag* owner, ScanContext& context);
