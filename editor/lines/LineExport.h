// A line's coloured runs handed to a script, and the test painting and export
// share for whether a line's colours are stale.
#pragma once

#include "platform/base/CString.h"

class CLineData;
class ILineView;

// Whether the line must be re-coloured before its colours are used: it lies
// beyond the highest coloured line or in the pending range.
bool LineNeedsRecolor(const CLineData* line, const ILineView* view);
// Calls the script's OnExport with each non-empty run's element name and
// text, re-colouring the line first when needed.
void ExportLineRuns(const CString& scriptPath, CLineData* line, ILineView* view);
