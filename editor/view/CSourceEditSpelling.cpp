// Spelling in the source editor view: which text is checked, and the Spell
// Check command.
#include "editor/view/CSourceEdit.h"

#include "app/shared/AppServices.h"
#include "editor/dialogs/CSpellingDialog.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/lines/CSyntaxColorItem.h"
#include "editor/lines/ColorRange.h"
#include "editor/view/SpellingEngineBinding.h"

#include "platform/mfc/CCmdUI.h"

bool CSourceEdit::IsSpellCheckedAt(LPCTSTR, CLineData* line, int position)
{
    if (!line) return true;
    // Lines are coloured lazily; the check needs this one's colours now.
    if (CSourceDoc* doc = GetSourceDocument();
        doc && (line->m_nLineNumber > doc->GetHighestColoredLine() || doc->IsRecolorPending(line->m_nLineNumber)))
        ColorLine(line, 0);
    const ColorRange* range = line->FindColorRangeCovering(position, nullptr);
    if (!range || !range->pColor) return true;
    const DWORD type = range->pColor->m_dwTypeBits;
    if (type < 32 || type == 128) return g_spellingOptions.checkCode != 0;
    if (type >= 0x20000 && type <= 0x400000) return g_spellingOptions.checkComments != 0;
    if (type & 0x8000) return g_spellingOptions.checkStrings != 0;
    return true;
}

void CSourceEdit::OnSpellCheck()
{
    if (!LoadSpellingEngine()) {
        AppServices::MessageBox(SpellingEngineProblem(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Unreadable values in Spelling.ini are told once; their defaults stand.
    static bool optionsTold = false;
    if (const CString problem = SpellingOptionsProblem(); !problem.IsEmpty() && !optionsTold) {
        optionsTold = true;
        AppServices::MessageBox(problem, MB_OK | MB_ICONEXCLAMATION);
    }
    CSpellingDialog dialog(this);
    dialog.SetRange(this);
    dialog.DoModal();
}

void CSourceEdit::OnUpdateSpellCheck(CCmdUI* pCmdUI) { pCmdUI->Enable(TRUE); }
