/*
 * Backs a script object that shows where a debugged program stopped, using one named bookmark in
 * one source file. Script calls come in through a dispatch table shared by the objects, whose
 * entries find the object and forward to its methods. Its state is a path and a mark name: an
 * empty path means it holds no mark. Placing, finding and removing the mark go through CXBookmark
 * or messages to the main window.
 */
#include "java/process/CXProgramCounter.h"

#include "app/shared/CXBookmark.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "editor/lines/CBookmark.h"
#include "editor/view/ScriptEditRequest.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CView.h"
#include "scriptobjects/data/CXEditor.h"
#include "scripting/objects/HostMemberTable.h"

namespace {

// The Editor object of the file's source view, opening the file when needed;
// null for a missing file, a folder, or a file that opens as no source view.
IDispatch* EditorOfFile(const CString& path)
{
    const DWORD attributes = ::GetFileAttributes(path);
    if (path.IsEmpty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return nullptr;
    const LRESULT document = SendToMainFrame(UM_OPEN_EDITOR, 1, reinterpret_cast<LPARAM>(path.GetString()));
    auto* view = document ? reinterpret_cast<CView*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document)) : nullptr;
    IDispatch* editor = nullptr;
    // The window is checked first because the editor object is asked for by a message to it.
    if (!view || !::IsWindow(view->m_hWnd) ||
        !::SendMessage(view->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor)))
        return nullptr;
    // The caller owns this reference and must release it.
    return editor;
}

std::shared_ptr<const DispatchTable> ProgramCounterTable()
{
    // Built on the first call and then shared; the entries hold no object, so each call finds its
    // own through Self.
    static const std::shared_ptr<const DispatchTable> table = [] {
        auto t = std::make_shared<DispatchTable>();
        const auto self = [](DispCall& c) -> CXProgramCounter& { return *DispatchObject::Self<CXProgramCounter>(c); };
        t->Property(u"type", 1, VT_BSTR, [](DispCall& c) { c.Return(u"ProgramCounter"); });
        t->Property(u"path", 2, VT_BSTR, [self](DispCall& c) { c.Return(self(c).Path().View()); });
        t->Property(u"lineIndex", 3, VT_I4,
                    [self](DispCall& c) { c.Return(static_cast<LONG>(self(c).LineIndex())); });
        t->Method(u"getEditor", 4, VT_VARIANT, {}, [self](DispCall& c) {
            if (IDispatch* editor = EditorOfFile(self(c).Path())) {
                c.Return(editor);
                // Gives up the reference from EditorOfFile, after the result has been set. Without
                // an editor no result is set.
                editor->Release();
            }
        });
        t->Method(u"remove", 5, VT_EMPTY, {}, [self](DispCall& c) { self(c).Remove(); });
        t->Method(u"moveTo", 6, VT_BOOL, {DispParam{VT_VARIANT, false}, DispParam{VT_VARIANT, false}},
                  [self](DispCall& c) {
                      auto* editor = static_cast<CXEditor*>(
                          GetObjectParam(c.Arg(0), u"1", u"ProgramCounter.moveTo", RUNTIME_CLASS(CXEditor)));
                      const LONG line = GetIntParam(c.Arg(1), u"2", u"ProgramCounter.moveTo");
                      c.Return(self(c).MoveTo(editor->GetPathName(), static_cast<int>(line)));
                  });
        return t;
    }();
    return table;
}

// The Host makes ProgramCounter objects once the class is in the program.
const bool kRegistered = (RegisterHostTarget(u"ProgramCounter"), true);

} // namespace

CXProgramCounter::CXProgramCounter() : DispatchObject(ProgramCounterTable()) {}

int CXProgramCounter::LineIndex() const
{
    if (m_strMark.IsEmpty() || m_strPath.IsEmpty()) return -1;
    return CXBookmark::MarkLine(m_strPath, m_strMark);
}

bool CXProgramCounter::MoveTo(const CString& editorPath, int line)
{
    // The name is made on the first move and kept for later ones, even if the move fails; only
    // Remove clears it.
    if (m_strMark.IsEmpty()) m_strMark = MakeMarkName(false);
    if (editorPath.IsEmpty()) return false;
    if (!m_strPath.IsEmpty()) {
        if (editorPath == m_strPath && CXBookmark::MarkLine(m_strPath, m_strMark) == line) return false;
        // The old mark goes before the new one is tried, so a failed move leaves the object
        // without a mark.
        CXBookmark::RemoveMark(m_strPath, m_strMark);
    }
    m_strPath = editorPath;
    auto* mark = new CBookmark(m_strMark, line, CBookmark::kExecutionLine);
    if (!GetMainFrameWindow()) {
        // Nobody has taken the mark over yet, so it is freed here.
        delete mark;
        m_strPath.Empty();
        return false;
    }
    // The main window takes the mark over, placed or not.
    const bool placed = SendToMainFrame(UM_SET_BOOKMARK, reinterpret_cast<WPARAM>(m_strPath.GetString()),
                                        reinterpret_cast<LPARAM>(mark)) != 0;
    // A file that is not open keeps no execution line: the mark must be in
    // the document for the arrow to be there.
    if (!placed || CXBookmark::MarkLine(m_strPath, m_strMark) != line) {
        // Forgetting the path makes LineIndex give -1 and lets the next move skip the removal.
        m_strPath.Empty();
        return false;
    }
    SendToMainFrame(UM_SHOW_PROGRAM_COUNTER, reinterpret_cast<WPARAM>(m_strPath.GetString()),
                    reinterpret_cast<LPARAM>(m_strMark.GetString()));
    return true;
}

void CXProgramCounter::Remove()
{
    // Must come before the fields are emptied, since the mark is found by both.
    if (!m_strPath.IsEmpty()) CXBookmark::RemoveMark(m_strPath, m_strMark);
    m_strPath.Empty();
    m_strMark.Empty();
}

void CXProgramCounter::OnFinalRelease()
{
    if (!m_strPath.IsEmpty() && !m_strMark.IsEmpty()) CXBookmark::RemoveMark(m_strPath, m_strMark);
}
