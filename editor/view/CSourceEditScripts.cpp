// The source editor view's event scripts for the mouse, its Help and Smart
// Keys commands, and the Ctrl chord it offers to its document type.
#include "editor/view/CSourceEdit.h"

#include "app/shared/CXRange.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MacroLines.h"
#include "app/shell/AppSettings.h"
#include "editor/lines/CLineData.h"
#include "editor/seams/EditorAppHooks.h"

#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CDocTemplate.h"

#include <cwctype>

namespace {

// Each chord string starts with this character, so a chord with keys in it is at least two
// characters long; OnKeyUp tests for that.
constexpr TCHAR kChordLead = 0x11;

// OnNotify(editor) of the type's own script, when it exists.
void NotifyTypeScript(CSourceEdit* view, LPCTSTR scriptName)
{
    CDocument* doc = view->GetDocument();
    if (!doc || !doc->GetDocTemplate()) return;
    const CString path = FindTypeEventScript(doc, scriptName);
    if (path.IsEmpty()) return;
    VARIANT editor;
    VariantInit(&editor);
    // vt becomes VT_DISPATCH only for a non-null pointer. Without an editor object the script is
    // not run, and VariantClear finds an empty variant with nothing to release.
    if ((editor.pdispVal = view->GetScriptEditor())) {
        editor.vt = VT_DISPATCH;
        RunNotifyScriptArg(path, &editor);
    }
    VariantClear(&editor);
}

} // namespace

void CSourceEdit::RunDoubleClickScript() { NotifyTypeScript(this, u"onDoubleClick.script"); }

bool CSourceEdit::RunMouseDownScript(TextPosition rowPos, bool leftOfText)
{
    CDocument* doc = GetDocument();
    if (!doc || !doc->GetDocTemplate()) return false;
    const CString path = FindDocumentEventScript(doc, u"onMouseDown.script");
    if (path.IsEmpty()) return false;
    const int lineNumber = RowLineNumber(rowPos.line);
    const int character = leftOfText ? -1 : rowPos.character;
    VARIANT range, editor;
    VariantInit(&editor);
    range.vt = VT_DISPATCH;
    // FALSE asks for the pointer without another reference. The one that came with new is what the
    // Release below gives up, so a script that keeps the range must hold its own.
    range.pdispVal = (new CXRange(lineNumber, character, lineNumber, character))->GetIDispatch(FALSE);
    if ((editor.pdispVal = GetScriptEditor())) editor.vt = VT_DISPATCH;
    // A script that fails or throws answers false: the click goes on as usual.
    const bool taken = RunEventScriptBool(path, &range, &editor, nullptr);
    range.pdispVal->Release();
    VariantClear(&editor);
    return taken;
}

void CSourceEdit::FindMouseMoveScript()
{
    CDocument* doc = GetDocument();
    // The path is looked up here and kept, so that RunMouseMoveScript does no search when the
    // mouse moves. An empty path means that there is no script to run.
    m_strMouseMoveScript = doc && doc->GetDocTemplate() ? FindTypeEventScript(doc, u"onMouseMove.script") : CString();
}

void CSourceEdit::RunMouseMoveScript()
{
    if (m_strMouseMoveScript.IsEmpty() || IsMacroRecording()) return;
    const int lineNumber = RowLineNumber(m_hoverPos.line);
    VARIANT range, editor;
    VariantInit(&editor);
    if ((editor.pdispVal = GetScriptEditor())) editor.vt = VT_DISPATCH;
    range.vt = VT_DISPATCH;
    range.pdispVal =
        (new CXRange(lineNumber, m_hoverPos.character, lineNumber, m_hoverPos.character))->GetIDispatch(FALSE);
    // The editor comes first here and the range second, the reverse of the mouse-down script's
    // arguments.
    RunNotifyScriptArgs(m_strMouseMoveScript, &editor, &range, nullptr);
    range.pdispVal->Release();
    VariantClear(&editor);
}

void CSourceEdit::RunSelectionChangeScript() { NotifyTypeScript(this, u"onSelectionChange.script"); }

// --- Help and Smart Keys ------------------------------------------------------------------------

void CSourceEdit::OnEditorHelp()
{
    const CString script = ResolveEventScriptPath(u"/Help/textContextHelp.script");
    // The help page is the fallback for three cases: no script found, no hook set, or a hook that
    // answers false.
    if (!script.IsEmpty() && g_pfnEditorRunDoCommand && g_pfnEditorRunDoCommand(script)) return;
    ShowHelpTopic(u"contents.html");
}

LRESULT CSourceEdit::OnHelpMessage(WPARAM, LPARAM) { return 0; }

void CSourceEdit::OnSmartKeysPreferences()
{
    CDocument* doc = GetDocument();
    CDocTemplate* tpl = doc ? doc->GetDocTemplate() : nullptr;
    if (!tpl) return;
    CString filterExt;
    tpl->GetDocString(filterExt, CDocTemplate::filterExt);
    RunNotifyScriptString(u"/EventHandlers/Preferences/onSmartKeys.script", filterExt);
}

void CSourceEdit::OnUpdateSmartKeysPreferences(CCmdUI* pCmdUI) { pCmdUI->Enable(g_bSmartKeys != 0); }

// --- The Ctrl chord ---------------------------------------------------------------------------------

void CSourceEdit::AddToCtrlChord(UINT nChar, UINT nFlags)
{
    // Only the first press of a letter or digit, not its repeats.
    constexpr UINT kRepeat = 0x4000;
    if (::GetKeyState(VK_CONTROL) >= 0 || (nFlags & kRepeat) || !std::iswalnum(static_cast<wint_t>(nChar))) return;
    // The lead goes in with the first key only. Ctrl held while K and then B are pressed gives
    // lead, K, B, a length of 3.
    if (m_strCtrlChord.IsEmpty()) m_strCtrlChord = CString(kChordLead, 1);
    m_strCtrlChord += static_cast<TCHAR>(nChar);
}

void CSourceEdit::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_CONTROL) {
        // The chord ends with Ctrl, offered or not. It is emptied first: the
        // smart key's script may press keys itself.
        const CString chord = m_strCtrlChord;
        m_strCtrlChord.Empty();
        // A Ctrl press with no letter or digit leaves the chord empty, so tpl stays null and no
        // smart key is sought.
        CEditorMultiDocTemplate* tpl = g_bSmartKeys && chord.GetLength() > 1 ? GetEditorTemplate() : nullptr;
        if (tpl && tpl->HasSmartKey(chord)) {
            const CLineData* line = GetRowData(m_selStart.line);
            // The line's text is copied by its stored length. A row without data or text offers an
            // empty string.
            const CString text = line && line->m_pText ? CString(line->m_pText, line->m_nLength) : CString();
            tpl->RunSmartKey(static_cast<TCHAR>(-1), m_selStart.line, m_selStart.character, chord, text,
                             GetAutomationDispatch(FALSE), false);
        }
    }
    // The base class gets each key release, also when a smart key has run.
    CEditorsView::OnKeyUp(nChar, nRepCnt, nFlags);
}
