// The keyword tokens of a document: every coloured word of a keyword kind
// that a script's map holds, as Token objects in the script's list.
#include "editor/view/CSourceEdit.h"

#include "app/shared/CXList.h"
#include "app/shared/CXToken.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"

#include "platform/base/collections.h"

namespace {
// The kinds of colour element that count as keywords.
constexpr DWORD kKeywordKinds = 0x3F;
// Longer ranges are no words.
constexpr int kLongestWord = 510;
} // namespace

LRESULT CSourceEdit::OnMsgGetKeywordList(WPARAM wParam, LPARAM lParam)
{
    const auto* keywords = reinterpret_cast<const CMapStringToPtr*>(wParam);
    auto* list = reinterpret_cast<CXList*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!keywords || !list || !doc) return 0;
    int index = 0;
    for (CLineData* line = doc->m_lines.GetLine(0); line; line = line->NextInDocument(), ++index) {
        if (line->m_nLineNumber > doc->GetHighestColoredLine() || doc->IsRecolorPending(line->m_nLineNumber))
            ColorLine(line, 0);
        int start = 0;
        for (const ColorRange* range = line->ColorRanges(); range; range = range->pNext) {
            const int length = range->nLength;
            const int at = start;
            if (length > 0) start += length;
            if (length <= 0 || length > kLongestWord || at + length > line->m_nLength) continue;
            if (!range->pColor || !(range->pColor->m_dwTypeBits & kKeywordKinds)) continue;
            const CString word(line->m_pText + at, length);
            void* value = nullptr;
            if (!keywords->Lookup(word, value)) continue;
            auto* token = new CXToken;
            token->Init(word, CString(line->m_pText, line->m_nLength), index, at, u"");
            list->AddObject(token->GetIDispatch(FALSE), false);
        }
    }
    return 0;
}
