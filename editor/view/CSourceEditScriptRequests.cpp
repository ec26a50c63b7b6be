// The requests of the view's Editor script objects. They arrive as sent
// messages, so they run on the user-interface thread that owns the view,
// whatever thread the script runs on.
#include "editor/view/CSourceEdit.h"

#include "app/templates/CEditorMultiDocTemplate.h"

#include "editor/commands/CGroupCommand.h"
#include "editor/commands/CXDeleteCommand.h"
#include "editor/commands/CXDemoteCommand.h"
#include "editor/commands/CXFoldCommand.h"
#include "editor/commands/CXPromoteAllCommand.h"
#include "editor/commands/CXPromoteCommand.h"
#include "editor/commands/CXUnfoldCommand.h"
#include "editor/commands/CXReplaceCommand.h"
#include "editor/commands/CXSetLineIndentCommand.h"
#include "editor/document/CSourceDoc.h"
#include "editor/lines/CLineData.h"
#include "editor/search/CRegexInfo.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/ScriptEditRequest.h"
#include "platform/base/collections.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CException.h"

#include <algorithm>
#include <memory>

IDispatch* (*CSourceEdit::s_makeScriptEditor)(CSourceEdit* view) = nullptr;

IDispatch* CSourceEdit::AttachedClients::GetAt(int index) const
{
    if (!m_pClients || index < 0 || index >= m_pClients->GetSize()) return nullptr;
    return static_cast<IDispatch*>(m_pClients->GetAt(index));
}

LRESULT CSourceEdit::OnMsgGetScriptEditor(WPARAM, LPARAM lParam)
{
    auto* out = reinterpret_cast<IDispatch**>(lParam);
    if (!out) return 0;
    *out = nullptr;
    if (!m_pScriptEditor && s_makeScriptEditor) m_pScriptEditor = s_makeScriptEditor(this);
    if (!m_pScriptEditor) return 0;
    m_pScriptEditor->AddRef();
    *out = m_pScriptEditor;
    return 1;
}

namespace {

// Calls the client's "ReleaseEditor" with the path, as a script would.
void CallReleaseEditor(IDispatch* client, const CString& path)
{
    LPOLESTR name = const_cast<LPOLESTR>(u"ReleaseEditor");
    DISPID id = DISPID_UNKNOWN;
    if (FAILED(client->GetIDsOfNames(IID_NULL, &name, 1, 0, &id))) return;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_BSTR;
    arg.bstrVal = SysAllocString(path.GetString());
    DISPPARAMS params{&arg, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    client->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &params, &result, nullptr, nullptr);
    VariantClear(&result);
    VariantClear(&arg);
}

} // namespace

void CSourceEdit::ReleaseScriptClients()
{
    CDocument* doc = GetDocument();
    const CString path = doc ? doc->GetPathName() : CString();
    // Each client is told before any reference goes, so that none acts on
    // the window from here on.
    for (IDispatch* client = m_attachedClients.GetAt(0); client; client = m_attachedClients.GetAt(0)) {
        client->AddRef();
        CallReleaseEditor(client, path);
        m_attachedClients.Detach(client);
        client->Release();
    }
    if (IDispatch* own = m_pScriptEditor) {
        m_pScriptEditor = nullptr;
        own->Release();
    }
}

LRESULT CSourceEdit::OnMsgScriptEdit(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<ScriptEditRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    std::unique_ptr<CXSourceEditCommand> unit;
    TextPosition start = request->start;
    TextPosition end = request->end;
    CString text = request->text ? *request->text : CString();
    TextPosition resultStart = start;
    bool lineAddedAfter = false;
    switch (request->kind) {
    case ScriptEditRequest::Insert: {
        const int count = doc->m_lines.GetLineCount();
        if (start.line < 0 || start.line >= count) {
            // A line that does not exist is made, as part of the same undo
            // unit: before the first line or after the last.
            if (start.line < 0 || count == 0) {
                start = {0, 0};
                text += u"\r\n";
                lineAddedAfter = true;
            } else {
                const CLineData* last = doc->m_lines.GetLine(count - 1);
                start = {count - 1, last ? last->m_nLength : 0};
                text = u"\r\n" + text;
                resultStart = {count, 0};
            }
            if (request->start.line < 0) resultStart = {0, 0};
        } else {
            const CLineData* line = doc->m_lines.GetLine(start.line);
            start.character = std::clamp(start.character, 0, line ? line->m_nLength : 0);
            resultStart = start;
        }
        unit = std::make_unique<CXReplaceCommand>(start, start, text.GetString());
        break;
    }
    case ScriptEditRequest::Replace:
        unit = std::make_unique<CXReplaceCommand>(start, end, text.GetString());
        break;
    case ScriptEditRequest::Remove:
        if (!TextPosIsBefore(start, end)) return 0;
        unit = std::make_unique<CXDeleteCommand>(start, end);
        break;
    case ScriptEditRequest::Append:
    case ScriptEditRequest::RemoveAll: {
        const int count = doc->m_lines.GetLineCount();
        const CLineData* last = count > 0 ? doc->m_lines.GetLine(count - 1) : nullptr;
        const TextPosition documentEnd{count > 0 ? count - 1 : 0, last ? last->m_nLength : 0};
        if (request->kind == ScriptEditRequest::Append) {
            start = resultStart = documentEnd;
            unit = std::make_unique<CXReplaceCommand>(start, start, text.GetString());
        } else {
            start = {0, 0};
            // An empty document has nothing to take away: no undo step.
            if (!TextPosIsBefore(start, documentEnd)) return 1;
            unit = std::make_unique<CXDeleteCommand>(start, documentEnd);
        }
        break;
    }
    case ScriptEditRequest::SetIndent:
        unit = std::make_unique<CXSetLineIndentCommand>(start.line, request->level);
        break;
    default:
        return 0;
    }
    if (!unit->Execute(this)) {
        request->readOnly = IsReadOnlyForEdit() != FALSE;
        return 0;
    }
    if (request->kind == ScriptEditRequest::Insert) {
        request->start = resultStart;
        request->newEnd = static_cast<CXReplaceCommand*>(unit.get())->GetResultPosition();
        // The text ends before the line break that made its line.
        if (lineAddedAfter && request->newEnd.line > 0) {
            const CLineData* line = doc->m_lines.GetLine(--request->newEnd.line);
            request->newEnd.character = line ? line->m_nLength : 0;
        }
    } else if (request->kind == ScriptEditRequest::Append) {
        request->start = resultStart;
        request->newEnd = static_cast<CXReplaceCommand*>(unit.get())->GetResultPosition();
    } else if (request->kind == ScriptEditRequest::Replace) {
        request->newEnd = static_cast<CXReplaceCommand*>(unit.get())->GetResultPosition();
    }
    // The view owns the unit from here on; within a script call it joins the
    // call's one undo step.
    PushEditCommand(unit.release(), true);
    return 1;
}

LRESULT CSourceEdit::OnMsgGetLastCommandName(WPARAM, LPARAM lParam)
{
    auto* name = reinterpret_cast<CString*>(lParam);
    if (!name) return 0;
    name->Empty();
    if (!m_pUndoTop) return 1;
    const CString text = m_pUndoTop->GetUndoText();
    // Every undo text starts with "&Undo "; the name is what follows.
    constexpr int kPrefix = 6;
    if (text.GetLength() > kPrefix) *name = text.Mid(kPrefix);
    return 1;
}

LRESULT CSourceEdit::OnMsgScriptEditable(WPARAM wParam, LPARAM lParam)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return -1;
    const LRESULT before = doc->IsEditable() ? 1 : 0;
    if (wParam == 1) doc->SetEditable(lParam != 0);
    return before;
}

LRESULT CSourceEdit::OnMsgScriptDocumentValue(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<ScriptDocumentValue*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    request->document = static_cast<CDocument*>(doc);
    switch (request->which) {
    case ScriptDocumentValue::CodePage:
        request->old = doc->m_nCodePage;
        if (request->set) doc->m_nCodePage = request->value;
        break;
    case ScriptDocumentValue::LineEndType:
        request->old = doc->GetLineEndType();
        if (request->set) doc->SetLineEndType(request->value);
        break;
    case ScriptDocumentValue::TabWidth:
    case ScriptDocumentValue::IndentWidth: {
        const auto index =
            request->which == ScriptDocumentValue::TabWidth ? EditorTabSettings::tabWidth : EditorTabSettings::indentWidth;
        EditorTabSettings tabs = GetTabSettings();
        request->old = tabs[index];
        if (request->set && request->value != request->old) {
            tabs[index] = request->value;
            SetTabSettings(tabs);
            RefreshAll();
        }
        break;
    }
    }
    return 1;
}

LRESULT CSourceEdit::OnMsgScriptFind(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<FindRequest*>(lParam);
    if (!request || !GetSourceDocument()) return 0;
    if (!request->regex && (!request->key || !*request->key)) return 0;
    const TextPosition start{request->startLine, request->startChar};
    TextPosition matchStart, matchEnd;
    bool found = false;
    try {
        found = request->forward ? SearchForward(request->regex, request->key, request->matchCase != 0,
                                                 request->wholeWord != 0, start, &matchStart, &matchEnd)
                                 : SearchBackward(request->regex, request->key, request->matchCase != 0,
                                                  request->wholeWord != 0, start, &matchStart, &matchEnd);
    } catch (CUserException* e) {
        // The expression layer gave the search up and said so in the output.
        e->Delete();
        found = false;
    }
    if (!found) return 0;
    request->startLine = matchStart.line;
    request->startChar = matchStart.character;
    request->endLine = matchEnd.line;
    request->endChar = matchEnd.character;
    if (request->regex) {
        CString formatted;
        if (request->regex->FormatReplacement(this, matchStart, request->replacement, &formatted))
            request->replacement = formatted;
    }
    return 1;
}

LRESULT CSourceEdit::OnMsgScriptOutline(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<ScriptOutlineRequest*>(lParam);
    if (!request || !request->group || !GetSourceDocument()) return 0;
    std::unique_ptr<CXSourceEditCommand> unit;
    switch (request->kind) {
    case ScriptOutlineRequest::Promote:
        unit = std::make_unique<CXPromoteCommand>(request->line);
        break;
    case ScriptOutlineRequest::PromoteAll:
        unit = std::make_unique<CXPromoteAllCommand>();
        break;
    case ScriptOutlineRequest::Demote:
        unit = std::make_unique<CXDemoteCommand>(request->line, request->lastLine, request->collapse);
        break;
    case ScriptOutlineRequest::Fold:
        unit = std::make_unique<CXFoldCommand>(request->line);
        break;
    case ScriptOutlineRequest::Unfold:
        unit = std::make_unique<CXUnfoldCommand>(request->line);
        break;
    default:
        return 0;
    }
    // The step waits in the script's group; the undo stack sees it only
    // when the script hands the group over.
    if (unit->Execute(this)) request->group->AddCommand(unit.release());
    return 1;
}

LRESULT CSourceEdit::OnMsgScriptLineMetadata(WPARAM wParam, LPARAM lParam)
{
    auto* out = reinterpret_cast<VARIANT*>(lParam);
    if (!out) return 0;
    const auto* kept = reinterpret_cast<const VARIANT*>(OnMsgGetLineMetadata(0, static_cast<LPARAM>(wParam)));
    return kept && SUCCEEDED(VariantCopy(out, kept)) ? 1 : 0;
}
