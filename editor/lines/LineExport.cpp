/*
 * Hands a line's coloured runs in order to a script through a replaceable function pointer, whose
 * default answers false and does nothing. ExportLineRuns asks LineNeedsRecolor first, so that
 * stale ranges are rebuilt before it walks them.
 */
#include "editor/lines/LineExport.h"

#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "editor/seams/EditorAppHooks.h"
#include "editor/seams/ILineView.h"

#include <algorithm>

namespace {
bool NoFunction(const CString&, LPCTSTR, const CString&, const CString&) { return false; }
} // namespace

bool (*g_pfnEditorCallScriptFunction)(const CString& scriptPath, LPCTSTR function, const CString& first,
                                      const CString& second) = NoFunction;

bool LineNeedsRecolor(const CLineData* line, const ILineView* view)
{
    const ILineDocument* document = view ? view->GetLineDocument() : nullptr;
    // A null view or document answers false, which also keeps ExportLineRuns from calling
    // ColorLine through a null view.
    if (!line || !document) return false;
    return line->m_nLineNumber > document->GetHighestColoredLine() || document->IsRecolorPending(line->m_nLineNumber);
}

void ExportLineRuns(const CString& scriptPath, CLineData* line, ILineView* view)
{
    if (!line) return;
    if (LineNeedsRecolor(line, view)) view->ColorLine(line, 0);
    int start = 0;
    for (const ColorRange* range = line->ColorRanges(); range && start < line->m_nLength; range = range->pNext) {
        // Ranges never reach past the text; a stale one is cut at its end.
        const int length = std::min(range->nLength, line->m_nLength - start);
        if (length > 0) {
            const CString name = range->pColor ? range->pColor->m_strName : CString();
            g_pfnEditorCallScriptFunction(scriptPath, u"OnExport", name, CString(line->m_pText + start, length));
        }
        // Advances by the uncut length: in a line of 10 characters, a range of 8 at start 5 passes
        // on 5 and moves start to 13, which ends the loop.
        start += std::max(range->nLength, 0);
    }
}
