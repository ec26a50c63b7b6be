// The JavaScript smart indentation, which re-reads the text.
#pragma once

#include "platform/base/windef.h"

class CLangTag;
class CLineData;
class ITagView;

// The level of a line of script code (never below 0).
int ComputeJavaScriptIndent(CLangTag* tag, int targetLine, CLineData* line, ITagView* view, int indentMode, int indentOption, int* bracketCounter);
// Empties the global indent stack before a computation.
void ResetJavaScriptIndentStack();
