// The Java smart indentation, computed from the tags in effect at a line.
#pragma once

#include "platform/base/windef.h"

class CLangTag;
class CLineData;
class ITagView;

// The Java indentation level of a line in a context tag (absolute or
// relative by the view's AutoIndentOption).
int ComputeJavaIndent(CLangTag* context, ITagView* view, CLineData* line);
int GetJavaNestingLevel(CLangTag* tag);
