// The line-based VBScript indentation rules of the statement-keyword map.
#pragma once

#include "platform/base/windef.h"

class CLangTag;
class CLineData;
class ITagView;

struct VBLineRule {
    int adjust;
    int next;
};

VBLineRule VBScriptLineRule(LPCTSTR text, int length, ITagView* view, CLineData* line);
int ComputeVBScriptIndent(CLangTag* tag, CLineData* line, int indentOption, ITagView* view);
