/*
 * Serves the Breakpoint object to scripts and keeps its mark in the document in step with its
 * active flag. One dispatch table, built once, is shared by every instance, so each handler finds
 * its own object through the call. The object knows its mark only by path and name: the line is
 * looked up each time, and opening the document or placing a mark goes through messages to the
 * main frame. Store and Load carry the settings through an archive in one fixed field order.
 */
#include "scriptobjects/data/CXBreakpoint.h"

#include "app/shared/CXBookmark.h"
#include "app/shared/MainWndMessaging.h"
#include "editor/lines/CBookmark.h"
#include "editor/view/CSourceEdit.h"
#include "editor/view/ScriptEditRequest.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/base/file.h"
#include "platform/base/fileops.h"
#include "platform/mfc/CArchive.h"
#include "scripting/objects/HostMemberTable.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CView.h"

namespace {

// The table outlives the lambda that fills it, so the handlers capture the small helpers by copy.
// In a property put the new value is the last argument, which is why the setters read at
// ArgCount() - 1.
std::shared_ptr<const DispatchTable> BreakpointTable()
{
    static const std::shared_ptr<const DispatchTable> table = [] {
        auto t = std::make_shared<DispatchTable>();
        const auto self = [](DispCall& c) -> CXBreakpoint& { return *DispatchObject::Self<CXBreakpoint>(c); };
        const auto last = [](DispCall& c) -> const VARIANT& { return c.Arg(c.ArgCount() - 1); };
        t->Property(u"type", 1, VT_BSTR, [](DispCall& c) { c.Return(u"Breakpoint"); });
        t->Property(
            u"state", 2, VT_VARIANT, [self](DispCall& c) { c.ReturnVariant(self(c).m_state); },
            [self, last](DispCall& c) {
                VARIANT copy;
                VariantInit(&copy);
                // VariantCopyInd follows a by-reference argument, so the state keeps the value
                // itself and not a pointer into the caller's variable.
                VariantCopyInd(&copy, const_cast<VARIANT*>(&last(c)));
                // The new value is in place before the old one is cleared: clearing may release an
                // object whose own code reads or sets this state again.
                VARIANT old = self(c).m_state;
                self(c).m_state = copy;
                VariantClear(&old);
            });
        t->Property(
            u"scriptHandler", 3, VT_BSTR, [self](DispCall& c) { c.Return(self(c).m_strHandler.View()); },
            [self](DispCall& c) { self(c).m_strHandler = c.ArgStr(c.ArgCount() - 1).c_str(); });
        t->Property(
            u"count", 4, VT_I4, [self](DispCall& c) { c.Return(static_cast<LONG>(self(c).m_count)); },
            [self](DispCall& c) { self(c).m_count = c.ArgI4(c.ArgCount() - 1); });
        t->Property(
            u"useHandler", 5, VT_BOOL, [self](DispCall& c) { c.Return(self(c).m_useHandler); },
            [self](DispCall& c) { self(c).m_useHandler = c.ArgBool(c.ArgCount() - 1); });
        t->Property(
            u"active", 6, VT_BOOL, [self](DispCall& c) { c.Return(self(c).m_active); },
            [self](DispCall& c) { self(c).SetActive(c.ArgBool(c.ArgCount() - 1)); });
        t->Method(u"getEditor", 7, VT_VARIANT, {}, [self](DispCall& c) {
            const CString& path = self(c).m_strPath;
            // A path that is missing or names a folder leaves the method without a result, and no
            // document is opened.
            const DWORD attributes = ::GetFileAttributes(path);
            if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
            OpenDocumentOptions options;
            const LRESULT document = SendToMainFrame(UM_OPEN_DOCUMENT, reinterpret_cast<WPARAM>(&options),
                                                     reinterpret_cast<LPARAM>(path.GetString()));
            auto* view = document ? reinterpret_cast<CView*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document)) : nullptr;
            IDispatch* editor = nullptr;
            // The editor pointer the view fills in carries a reference, released below once the
            // result is set.
            if (view && ::IsWindow(view->m_hWnd) &&
                ::SendMessage(view->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor)) && editor) {
                c.Return(editor);
                editor->Release();
            }
        });
        t->Method(u"getLineIndex", 8, VT_VARIANT, {}, [self](DispCall& c) {
            const CXBreakpoint& b = self(c);
            // An unnamed breakpoint has no mark to look up, so the method gives no result at all
            // instead of a line number.
            if (b.m_strName.IsEmpty()) return;
            c.Return(static_cast<LONG>(CXBookmark::MarkLine(b.m_strPath, b.m_strName)));
        });
        t->Method(u"getPath", 9, VT_BSTR, {}, [self](DispCall& c) { c.Return(self(c).m_strPath.View()); });
        return t;
    }();
    return table;
}

// The Host lists Breakpoint objects once the class is in the program.
const bool kRegistered = (RegisterHostTarget(u"Breakpoint"), true);

} // namespace

CXBreakpoint::CXBreakpoint(LPCTSTR path, LPCTSTR name)
    : DispatchObject(BreakpointTable()), m_strPath(path ? path : u""), m_strName(name ? name : u"")
{
    // The state must be a valid empty VARIANT from the start: the setter and the destructor both
    // clear whatever it holds.
    VariantInit(&m_state);
}

CXBreakpoint::~CXBreakpoint() { VariantClear(&m_state); }

CXBreakpoint* CXBreakpoint::FromRegistered(IScriptBreakpoint* breakpoint)
{
    // The cast gives null for a null pointer and for a breakpoint of another class. The owner is
    // returned with no reference added.
    auto* registered = dynamic_cast<XBreakpoint*>(breakpoint);
    return registered ? registered->m_owner : nullptr;
}

void CXBreakpoint::XBreakpoint::Remove() { CXBookmark::RemoveMark(m_owner->m_strPath, m_owner->m_strName); }

void CXBreakpoint::SetActive(bool on)
{
    if (on == m_active) return;
    m_active = on;
    const int line = CXBookmark::MarkLine(m_strPath, m_strName);
    // A mark that has gone stays gone: only the flag changes.
    if (line < 0) return;
    CXBookmark::RemoveMark(m_strPath, m_strName);
    if (!GetMainFrameWindow()) return;
    SendToMainFrame(UM_SET_BOOKMARK, reinterpret_cast<WPARAM>(m_strPath.GetString()),
                    reinterpret_cast<LPARAM>(new CBookmark(m_strName, line, on ? CBookmark::kBreakpoint
                                                                               : CBookmark::kDisabledBreakpoint)));
}

void CXBreakpoint::Store(CArchive& ar) const
{
    // The order and types written here must match what Load reads. The state, the count and the
    // debugger's value are not stored.
    ar << static_cast<int32_t>(1);
    ar << m_strPath << m_strName << m_strHandler;
    ar << static_cast<int32_t>(m_useHandler ? 1 : 0) << static_cast<int32_t>(m_active ? 1 : 0);
}

bool CXBreakpoint::Load(CArchive& ar)
{
    try {
        int32_t version = 0;
        ar >> version;
        if (version > 1) return false;
        // All fields go into locals first: an archive that ends early throws part-way, and the
        // object then keeps its earlier values whole. The active flag is assigned directly, not
        // through SetActive, so loading touches no mark.
        CString path, name, handler;
        int32_t useHandler = 0, active = 1;
        ar >> path >> name >> handler >> useHandler >> active;
        m_strPath = path;
        m_strName = name;
        m_strHandler = handler;
        m_useHandler = useHandler != 0;
        m_active = active != 0;
        return true;
    } catch (CException* e) {
        // An MFC exception caught by pointer is freed through its own Delete.
        e->Delete();
        return false;
    }
}
