// The requests of the view's Editor script objects. They arrive as sent
// messages, so they run on the user-interface thread that owns the view,
// whatever thread the script runs on.
#include "editor/view/CSourceEdit.h"

#include "app/shared/EventScripts.h"
#include "app/shared/MacroLines.h"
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
#include "editor/lines/LineExport.h"
#include "editor/seams/EditorAppHooks.h"
#include "editor/search/CRegexInfo.h"
#include "editor/view/CallReleaseEditor.h"
#include "editor/view/EditorMessages.h"
#include "editor/view/MarkupElementTree.h"
#include "editor/view/ScriptEditRequest.h"
#include "languages/tags/CLangTag.h"
#include "languages/tags/CTagHost.h"
#include "platform/base/collections.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CFrameWnd.h"

#include <algorithm>
#include <memory>

// Serves what scripts ask of an open view: edits, searches, outline steps, exports, document
// settings and the place of markup elements. A handler typically gets a request structure through
// lParam, checks it and the document, writes its results back into the same structure and reports
// success as 1. Text edits become command objects that are executed first and then handed to the
// undo stack, while outline steps go to a group that the script holds. This pointer makes the
// view's script object; until it is set, no object can be created. The object is made on first
// demand and kept until ReleaseScriptClients, after which none is made again.
IDispatch* (*CSourceEdit::s_makeScriptEditor)(CSourceEdit* view) = nullptr;

IDispatch* CSourceEdit::AttachedClients::GetAt(int index) const
{
    // The pointer is returned without a reference of its own. Null past the end is what stops the
    // loop in ReleaseScriptClients.
    if (!m_pClients || index < 0 || index >= m_pClients->GetSize()) return nullptr;
    return static_cast<IDispatch*>(m_pClients->GetAt(index));
}

LRESULT CSourceEdit::OnMsgGetScriptEditor(WPARAM, LPARAM lParam)
{
    auto* out = reinterpret_cast<IDispatch**>(lParam);
    if (!out) return 0;
    *out = nullptr;
    // The released flag keeps a late request from creating a new object for a view that has
    // already let its clients go.
    if (!m_pScriptEditor && s_makeScriptEditor && !m_bScriptClientsReleased) m_pScriptEditor = s_makeScriptEditor(this);
    if (!m_pScriptEditor) return 0;
    // The caller gets a reference of its own and must release it; the one from the factory stays
    // with the view.
    m_pScriptEditor->AddRef();
    *out = m_pScriptEditor;
    return 1;
}

IDispatch* CSourceEdit::GetScriptEditor() { return GetAutomationDispatch(TRUE); }

IDispatch* CSourceEdit::GetAutomationDispatch(BOOL bAddRef)
{
    // An Editor object attaches to the window: none before it exists.
    IDispatch* editor = nullptr;
    // The handler is called directly rather than sent as a message. When it yields no object, the
    // base class's answer is used instead.
    if (!m_hWnd || !::IsWindow(m_hWnd) || !OnMsgGetScriptEditor(0, reinterpret_cast<LPARAM>(&editor)) || !editor)
        return CEditorsView::GetAutomationDispatch(bAddRef);
    // The view keeps its own reference while it lives.
    if (!bAddRef) editor->Release();
    return editor;
}

bool CSourceEdit::IsOwnAutomation(IDispatch* object) const
{
    // Compares plain pointers, so another interface pointer of the same object does not count as a
    // match.
    return (object && object == m_pScriptEditor) || CEditorsView::IsOwnAutomation(object);
}

void CSourceEdit::ReleaseScriptClients()
{
    CDocument* doc = GetDocument();
    const CString path = doc ? doc->GetPathName() : CString();
    // Each client is told before any reference goes, so that none acts on
    // the window from here on.
    for (IDispatch* client = m_attachedClients.GetAt(0); client; client = m_attachedClients.GetAt(0)) {
        // The list is always read at index 0, because Detach takes the client out and the next one
        // moves up. The extra reference keeps the client alive if Detach gives up the last one
        // held on it.
        client->AddRef();
        CallReleaseEditor(client, path);
        m_attachedClients.Detach(client);
        client->Release();
    }
    // Set before the view's own object goes, so that nothing running during its release can have a
    // new one made.
    m_bScriptClientsReleased = true;
    if (IDispatch* own = m_pScriptEditor) {
        // Cleared before Release, so that a call coming back into the view meanwhile does not find
        // an object that is going away.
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
    // Working copies: the cases below may move the position, while request->start keeps the line
    // asked for, which decides the result of an insert before the first line.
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
            // A character past the line's end is pulled back to it, and a negative one to 0; only
            // the character is corrected, as the line is known to exist.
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
        // An empty or reversed range is refused before any command is made, so it leaves no undo
        // step.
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
    // On failure the command is destroyed here and never reaches the undo stack. The readOnly
    // field lets the caller tell a protected document from other causes.
    if (!unit->Execute(this)) {
        request->readOnly = IsReadOnlyForEdit() != FALSE;
        return 0;
    }
    if (request->kind == ScriptEditRequest::Insert) {
        request->start = resultStart;
        // The cast holds because Insert, Append and Replace each build a CXReplaceCommand. The
        // position has to be read before the command is released to the undo stack.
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
    // With nothing to undo, the name stays empty and the request still succeeds.
    if (!m_pUndoTop) return 1;
    const CString text = m_pUndoTop->GetUndoText();
    // Every undo text starts with "&Undo "; the name is what follows.
    constexpr int kPrefix = 6;
    // "&Undo Typing" gives "Typing". A text with nothing after the prefix leaves the name empty.
    if (text.GetLength() > kPrefix) *name = text.Mid(kPrefix);
    return 1;
}

LRESULT CSourceEdit::OnMsgScriptEditable(WPARAM wParam, LPARAM lParam)
{
    CSourceDoc* doc = GetSourceDocument();
    if (!doc) return -1;
    // The state is read before any change, so a caller that sets it also learns what to restore. A
    // wParam other than 1 only asks; -1 means that there is no document.
    const LRESULT before = doc->IsEditable() ? 1 : 0;
    if (wParam == 1) doc->SetEditable(lParam != 0);
    return before;
}

LRESULT CSourceEdit::OnMsgScriptDocumentValue(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<ScriptDocumentValue*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    // The old value is filled in whether or not a new one is set, and a value of which that is not
    // known here leaves it untouched.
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
        // The settings are changed in a local copy and handed back whole. An unchanged value skips
        // both this and the refresh of the views.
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
    // A search needs either an expression or a non-empty text.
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
    if (IsMacroRecording()) {
        // A script's find is a step of the macro as the user's own finds are,
        // with the replacement the script sent (before the match's groups).
        auto flag = [](bool on) { return on ? CString(_T("true")) : CString(_T("false")); };
        // The recorded call starts from the selection instead of a fixed position, so that
        // replaying it moves on from match to match: its end for a forward search, its start for a
        // backward one. Only a search that found something gets this far.
        CString line = _T("\tFind(\"");
        line += EscapeScriptString(request->key ? request->key : _T(""));
        line += request->forward ? _T("\", GetSelectionEndLineIndex(), GetSelectionEndCharIndex(), ")
                                 : _T("\", GetSelectionStartLineIndex(), GetSelectionStartCharIndex(), ");
        // The flags must keep the order of the recorded function's arguments: forward, match case,
        // whole word, expression.
        line += flag(request->forward != 0) + _T(", ") + flag(request->matchCase != 0) + _T(", ") +
                flag(request->wholeWord != 0) + _T(", ") + flag(request->regex != nullptr) + _T(", \"");
        line += EscapeScriptString(request->replacement) + _T("\");\n");
        RecordMacroLine(line);
    }
    request->startLine = matchStart.line;
    request->startChar = matchStart.character;
    request->endLine = matchEnd.line;
    request->endChar = matchEnd.character;
    if (request->regex) {
        CString formatted;
        // The match's groups are put into the replacement, which goes back in the same field. If
        // the formatting fails, the script's own text stays there.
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
    // The handler returns the address of the line's kept value as a number. VariantCopy clears the
    // target first, so the caller must pass an initialised VARIANT, and it owns the copy
    // afterwards.
    const auto* kept = reinterpret_cast<const VARIANT*>(OnMsgGetLineMetadata(0, static_cast<LPARAM>(wParam)));
    return kept && SUCCEEDED(VariantCopy(out, kept)) ? 1 : 0;
}

LRESULT CSourceEdit::OnMsgGetSmartIndentLevel(WPARAM, LPARAM lParam)
{
    CLineData* line = MessageLine(lParam);
    // -1 stands for a line that does not exist, as 0 is a possible level.
    if (!line) return -1;
    return GetSmartIndentLevel(static_cast<int>(lParam), 0, line, 0, 0);
}

namespace {

bool TextAtNoCase(const CLineData* line, int at, const CString& text)
{
    const int length = text.GetLength();
    // Empty text never matches. The scan below relies on this: an empty mark would match
    // everywhere, and skipping its length would move nowhere.
    if (length == 0 || at + length > line->m_nLength) return false;
    return CString(line->m_pText + at, length).CompareNoCase(text) == 0;
}

bool TextAtExactly(const CLineData* line, int at, const CString& text)
{
    const int length = text.GetLength();
    if (length == 0 || at + length > line->m_nLength) return false;
    // Compared in place without building a string, as the scan tries this for comment marks at
    // nearly every character.
    return std::equal(line->m_pText + at, line->m_pText + at + length, text.GetString());
}

} // namespace

LRESULT CSourceEdit::OnMsgFindNextDelimiters(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<DelimiterScanRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc || !request->open || !*request->open || !request->close || !*request->close) return 0;
    const CString open(request->open);
    const CString close(request->close);
    // The four lists run in parallel: one index describes one opening delimiter and its partner,
    // with -1 for a partner not found. Old results are cleared first, so a request may be used
    // again.
    request->lines.clear();
    request->characters.clear();
    request->closeLines.clear();
    request->closeCharacters.clear();
    // The opening delimiters still waiting for their partner, latest last.
    std::vector<size_t> waiting;
    size_t closedCount = 0;
    // The scan assumes that it starts outside any comment or string. A start inside one would read
    // its text as code.
    bool inComment = false;
    const int first = std::max(0, static_cast<int>(request->line));
    const int last = doc->m_lines.GetLastLineNumber();
    for (int number = first; number <= last; ++number) {
        const CLineData* line = doc->m_lines.GetLine(number);
        if (!line || !line->m_pText) continue;
        // The starting character counts only on the requested line; later lines are read from 0.
        // It may equal the line's length, in which case the line is passed over.
        int i = number == request->line ? std::clamp(static_cast<int>(request->character), 0, line->m_nLength) : 0;
        // Declared inside the loop, so an unclosed quote ends with its line, whereas inComment
        // carries over to the next one.
        TCHAR quote = 0;
        while (i < line->m_nLength) {
            const TCHAR ch = line->m_pText[i];
            if (inComment) {
                if (TextAtExactly(line, i, m_strCommentClose)) {
                    inComment = false;
                    i += m_strCommentClose.GetLength();
                } else {
                    ++i;
                }
                continue;
            }
            if (quote) {
                // The escape character and the one after it are skipped together, so an escaped
                // quote does not end the string. This may step past the line's end, which simply
                // ends the loop.
                if (m_chEscape && ch == m_chEscape) i += 2;
                else {
                    if (ch == quote) quote = 0;
                    ++i;
                }
                continue;
            }
            // The rest of the line is comment. Tested before the block mark and the quotes, so
            // those have no effect after it.
            if (TextAtExactly(line, i, m_strLineComment)) break;
            if (TextAtExactly(line, i, m_strCommentOpen)) {
                inComment = true;
                i += m_strCommentOpen.GetLength();
                continue;
            }
            if (ch == u'"' || ch == u'\'') {
                quote = ch;
                ++i;
                continue;
            }
            // Tested before the closing delimiter, so text that matches both counts as an opening.
            if (TextAtNoCase(line, i, open)) {
                request->lines.push_back(number);
                request->characters.push_back(i);
                request->closeLines.push_back(-1);
                request->closeCharacters.push_back(-1);
                waiting.push_back(request->lines.size() - 1);
                // Reaching the wanted count ends the scan at once; earlier openings whose partner
                // was not met yet keep -1.
                if (request->stopCount > 0 && static_cast<int>(request->lines.size()) >= request->stopCount) {
                    // The last one counts as closed right after its first character.
                    request->closeLines.back() = number;
                    request->closeCharacters.back() = i + 1;
                    return 1;
                }
                i += open.GetLength();
                continue;
            }
            if (TextAtNoCase(line, i, close)) {
                // A closing delimiter with no opening waiting is stepped over, as it belongs to
                // something before the start.
                if (!waiting.empty()) {
                    const size_t index = waiting.back();
                    waiting.pop_back();
                    request->closeLines[index] = number;
                    // The place recorded is the one after the delimiter's first character,
                    // whatever its length.
                    request->closeCharacters[index] = i + 1;
                    // The scan ends as soon as every opening found so far is closed. "{ { } }"
                    // stops at the last brace with two pairs, while "{ } { }" stops after the
                    // first pair.
                    if (++closedCount == request->lines.size()) return 1;
                }
                i += close.GetLength();
                continue;
            }
            ++i;
        }
    }
    // The text ran out first. The lists keep what was found, with -1 where no partner came.
    return 0;
}

LRESULT CSourceEdit::OnMsgExportLines(WPARAM, LPARAM lParam)
{
    const auto* given = reinterpret_cast<LPCTSTR>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!given || !*given || !doc) return 0;
    // Copied before any script runs, so the export does not depend on the sender's buffer while
    // calls go back and forth.
    const CString script(given);
    // Each colour run goes to the script's OnExport(element name, text).
    g_pfnEditorCallScriptFunction = [](const CString& path, LPCTSTR function, const CString& name, const CString& text) {
        VARIANT first, second;
        VariantInit(&first);
        VariantInit(&second);
        first.vt = second.vt = VT_BSTR;
        // Allocated by length, so an empty text still becomes a real string and embedded nulls
        // survive. The VariantClear calls below free both.
        first.bstrVal = SysAllocStringLen(name.GetString(), name.GetLength());
        second.bstrVal = SysAllocStringLen(text.GetString(), text.GetLength());
        const bool called = CallScriptFunctionChecked(path, nullptr, function, &first, &second);
        VariantClear(&first);
        VariantClear(&second);
        return called;
    };
    // The view's own Editor object, whose members the script may use.
    VARIANT editor;
    VariantInit(&editor);
    // The reference that comes with the object passes to the variant, and the last VariantClear
    // gives it back. Without an object the script receives an empty value.
    if (IDispatch* object = GetScriptEditor()) {
        editor.vt = VT_DISPATCH;
        editor.pdispVal = object;
    }
    VARIANT opened;
    VariantInit(&opened);
    // The script decides here: only an answer that converts to true starts the export.
    // OnCloseExport is called in either case.
    if (CallScriptFunctionChecked(script, &opened, u"OnOpenExport", &editor, nullptr) &&
        SUCCEEDED(VariantChangeType(&opened, &opened, 0, VT_BOOL)) && opened.boolVal != VARIANT_FALSE) {
        // The line numbers given to the script start at 1.
        int number = 1;
        for (CLineData* line = doc->m_lines.GetLine(0); line; line = line->NextInDocument(), ++number) {
            VARIANT counted;
            VariantInit(&counted);
            counted.vt = VT_I4;
            counted.lVal = number;
            CallScriptFunctionChecked(script, nullptr, u"OnExportNewLine", &counted, nullptr);
            // The runs are sent between the script's OnExportNewLine and OnExportEndLine calls, so
            // it can frame each line.
            ExportLineRuns(script, line, this);
            CallScriptFunctionChecked(script, nullptr, u"OnExportEndLine", nullptr, nullptr);
        }
    }
    VariantClear(&opened);
    CallScriptFunctionChecked(script, nullptr, u"OnCloseExport", &editor, nullptr);
    VariantClear(&editor);
    return 0;
}

LRESULT CSourceEdit::OnMsgScriptDocumentText(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<ScriptDocumentText*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc) return 0;
    switch (request->which) {
    // This value can only be read: a request to set it is ignored and still returns 1.
    case ScriptDocumentText::PreviousPath:
        request->old = doc->m_strPreviousPath;
        break;
    case ScriptDocumentText::PostSaveAction:
        request->old = doc->m_strMirrorTarget;
        if (request->set) doc->m_strMirrorTarget = request->value;
        break;
    }
    return 1;
}

LRESULT CSourceEdit::OnMsgScriptViewMetrics(WPARAM, LPARAM lParam)
{
    auto* metrics = reinterpret_cast<ScriptViewMetrics*>(lParam);
    if (!metrics) return 0;
    metrics->lineHeight = m_nLineHeight;
    metrics->charWidth = m_nCharWidth;
    metrics->leftOffset = m_nLeftMargin;
    metrics->topOffset = m_nTopMargin;
    CFrameWnd* frame = GetParentFrame();
    // A plain pointer with no ownership passed on.
    metrics->frame = frame;
    return 1;
}

LRESULT CSourceEdit::OnMsgScriptDocumentTemplate(WPARAM, LPARAM lParam)
{
    auto* out = reinterpret_cast<IDispatch**>(lParam);
    if (!out) return 0;
    *out = nullptr;
    // The output is already null here, so a caller finds no stale pointer when there is no
    // template or no factory.
    CEditorMultiDocTemplate* type = GetEditorTemplate();
    if (!type || !g_makeDocumentTemplateObject) return 0;
    *out = g_makeDocumentTemplateObject(type);
    return *out ? 1 : 0;
}

namespace {

// The line's text from the tag's place to the line's end; empty without one.
CString TagText(const CLangTag* tag)
{
    // A null tag, a line without text and a column outside the line all give an empty string, so
    // callers can test the text alone. It runs to the line's end, not the tag's, so only its
    // beginning says something about the tag.
    const CLineData* line = tag ? tag->m_pLine : nullptr;
    if (!line || !line->m_pText || tag->m_nColumn < 0 || tag->m_nColumn >= line->m_nLength) return CString();
    return CString(line->m_pText + tag->m_nColumn, line->m_nLength - tag->m_nColumn);
}

bool EndsTagName(TCHAR ch) { return ch == u'>' || ch == u'/' || ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n'; }

// The element name of a start tag's text ("<name ...").
CString ElementName(const CString& text)
{
    // Counting starts after the first character, whatever it is. "<div class" gives "div", and a
    // caller with an end tag passes "/div>" to get the same name.
    int end = 1;
    while (end < text.GetLength() && !EndsTagName(text[end])) ++end;
    return text.Mid(1, end - 1);
}

CString PlaceKey(const std::vector<int>& counters, int depth)
{
    CString key;
    // The counters of all levels down to depth are written in hexadecimal: 1, 2 and 11 give
    // "1:2:b". The form must match that of the request's key exactly, as the two are compared as
    // text.
    for (int i = 0; i <= depth; ++i) {
        CString part;
        part.Format(u"%x", counters[i]);
        if (i) key += u":";
        key += part;
    }
    return key;
}

// The element at a path of names among the tag model's start and end tags:
// its start tag and the tag that ends it (its own end tag, or the tag that
// ended it without one; null at the text's end).
struct NamedElement {
    CLangTag* start = nullptr;
    CLangTag* end = nullptr;
    bool ownEnd = false;
};

NamedElement FindNamedElement(CTag* head, const std::vector<std::pair<CString, int>>& names, bool html)
{
    // found and texts stay parallel, so an index that the element tree returns leads straight back
    // to the tag.
    std::vector<CLangTag*> found;
    std::vector<CString> texts;
    for (CTag* tag = head ? head->m_pNext : nullptr; tag; tag = tag->m_pNext) {
        CLangTag* t = AsLangTag(tag);
        if (!t->IsOpener() || (t->GetType() != TAG_HTML && t->GetType() != TAG_HTMLEND)) continue;
        const CString text = TagText(t);
        // Declarations, processing instructions and comments are no elements.
        if (text.GetLength() < 2 || text[0] != u'<' || text[1] == u'!' || text[1] == u'?') continue;
        found.push_back(t);
        texts.push_back(text);
    }
    std::vector<MarkupElementTree::Tag> tags(found.size());
    // Sized in full before the loop, because the tags hold views into these strings; growing the
    // list later could leave the views dangling.
    std::vector<CString> tagNames(found.size());
    for (size_t i = 0; i < found.size(); ++i) {
        const bool end = texts[i][1] == u'/';
        tagNames[i] = ElementName(end ? texts[i].Mid(1) : texts[i]);
        const CLangTag* closer = end ? nullptr : found[i]->FindMatch();
        // A start tag whose matching closer begins with "/" closes itself and has no content.
        tags[i] = {tagNames[i].View(), end, closer && TagText(closer).Left(1) == u"/"};
    }
    std::vector<MarkupElementTree::Step> path;
    for (const auto& [name, index] : names) path.push_back({std::u16string(name.View()), index});
    const MarkupElementTree::Found at = MarkupElementTree(tags, html).Find(path);
    if (at.start < 0) return {};
    // An end index equal to the number of tags stands for the end of the text and becomes null.
    return {found[at.start], at.end < static_cast<int>(found.size()) ? found[at.end] : nullptr, at.ownEnd};
}

} // namespace

LRESULT CSourceEdit::OnMsgScriptXmlNodeRange(WPARAM, LPARAM lParam)
{
    auto* request = reinterpret_cast<XmlNodeRangeRequest*>(lParam);
    CSourceDoc* doc = GetSourceDocument();
    if (!request || !doc || request->key.IsEmpty()) return 0;
    const int mode = request->mode;
    // Mode 0 asks for the start tag, 1 for the content between the tags, and 2 for the whole
    // element.
    if (mode < 0 || mode > 2) return 0;
    // The tag model covers the whole text once the last line is coloured.
    if (CLineData* last = doc->GetLine(doc->m_lines.GetLastLineNumber())) ColorLine(last, 0);
    // The tags belong to the colouring host when one other than the view is set, otherwise to the
    // document.
    auto* host = m_pColoring && m_pColoring != this ? static_cast<CTagHost*>(m_pColoring) : nullptr;
    CTag* head = host ? host->GetHeadTag() : doc->GetHeadTag();
    // A page's document names its elements in upper case: the text is HTML,
    // whose elements a browser builds by HTML's rules.
    const bool html = !request->names.empty() && request->names.front().first == u"HTML";
    const NamedElement named = FindNamedElement(head, request->names, html);
    CLangTag* element = named.start;
    // Else by the places alone, one place counter per nesting level (the
    // places of a page's nodes are not the places of its text's tags).
    std::vector<int> counters(256, 0);
    int depth = 0;
    for (CTag* tag = head && !element && !html ? head->m_pNext : nullptr; tag && !element; tag = tag->m_pNext) {
        CLangTag* t = AsLangTag(tag);
        if (!t->IsOpener() || (t->GetType() != TAG_HTML && t->GetType() != TAG_HTMLEND)) continue;
        const CString text = TagText(t);
        if (text.IsEmpty()) continue;
        if (text.Left(2) == u"<?") {
            // The declaration takes the first place at its level, so the element after it is
            // counted as the second.
            counters[depth] = 1;
            continue;
        }
        // The declaration's "?>" closes no level of elements: where the
        // language's rules make it an end tag it must not reset the count.
        if (text.Left(2) == u"?>") continue;
        if (text[0] == u'<') ++counters[depth];
        const int change = t->GetIndentWeight();
        if (change < 0) counters[depth] = 0;
        else if (PlaceKey(counters, depth) == request->key) element = t;
        // Surplus end tags cannot push the depth below 0, where it would index before the
        // counters.
        depth = std::max(0, depth + change);
        // Grown before the next use, as the new depth serves as an index right below and in the
        // next round.
        if (depth >= static_cast<int>(counters.size())) counters.resize(depth + 256, 0);
        if (change > 0) counters[depth] = 0;
    }
    if (!element) return 0;
    const TextPosition start{element->GetLineNumber(), element->m_nColumn};
    // The start tag ends after its '>' or "/>".
    TextPosition startEnd = start;
    bool selfClosed = false;
    if (CLangTag* closer = element->FindMatch()) {
        const CString text = TagText(closer);
        selfClosed = text.Left(1) == u"/";
        // The position lies after the closer: "/>" at column 10 gives 12 and ">" gives 11.
        startEnd = {closer->GetLineNumber(), closer->m_nColumn + (selfClosed ? 2 : text.Left(1) == u">" ? 1 : 0)};
    }
    // A self-closed element has nothing but its tag, so that range answers every mode.
    if (mode == 0 || selfClosed || (mode == 2 && element->GetType() != TAG_HTML)) {
        request->start = start;
        request->end = startEnd;
        return 1;
    }
    if (element->GetType() != TAG_HTML) return 0;
    // The tag that ends the element: found with it by its names, else its
    // own end tag as the first later one of its name (the whole name, not a
    // longer one that starts with it).
    CLangTag* endTag = named.end;
    bool ownEnd = named.ownEnd;
    if (!named.start) {
        const CString name = ElementName(TagText(element));
        if (name.IsEmpty()) return 0;
        for (CTag* tag = element->m_pNext; tag && !endTag; tag = tag->m_pNext) {
            CLangTag* t = AsLangTag(tag);
            if (!t->IsOpener() || t->GetType() != TAG_HTMLEND) continue;
            const CString text = TagText(t);
            // The length test keeps the parts read below within the text. For the name "b" at
            // least "</b" is needed, and the names are compared without regard to case.
            if (text.GetLength() < name.GetLength() + 2 || text.Left(2) != u"</" ||
                text.Mid(2, name.GetLength()).CompareNoCase(name) != 0)
                continue;
            // The character after the name has to end it, so "</body>" is no end tag for "b". A
            // line that stops right after the name is accepted.
            if (text.GetLength() > name.GetLength() + 2 && !EndsTagName(text[name.GetLength() + 2])) continue;
            endTag = t;
            ownEnd = true;
        }
        if (!endTag) return 0;
    }
    // An element ended by the text's end runs to it.
    const int lastLine = doc->m_lines.GetLastLineNumber();
    const CLineData* last = doc->GetLine(lastLine);
    const TextPosition endAt =
        endTag ? TextPosition{endTag->GetLineNumber(), endTag->m_nColumn} : TextPosition{lastLine, last ? last->m_nLength : 0};
    if (mode == 1) {
        request->start = startEnd;
        request->end = endAt;
    } else {
        TextPosition after = endAt;
        // The range takes in the closing ">" only when the end tag is the element's own. A tag of
        // another element that merely ended this one stays outside the range.
        if (CLangTag* closer = ownEnd ? endTag->FindMatch() : nullptr)
            after = {closer->GetLineNumber(), closer->m_nColumn + 1};
        request->start = start;
        request->end = after;
    }
    return 1;
}
