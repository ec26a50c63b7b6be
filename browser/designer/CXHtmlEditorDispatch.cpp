/*
 * Turns a script's calls into messages to a designer's window, so that the work runs on the thread
 * owning that window while the caller waits. One dispatch table, shared by the objects, maps the
 * script names to small handlers, which find their object through the call. Handlers that reach
 * the designer ask DesignerHandle for a live window first, so Attach has to come before they have
 * an effect.
 */
#include "browser/designer/CXHtmlEditorDispatch.h"

#include "app/shared/ScriptParams.h"
#include "browser/designer/CXHtmlEditor.h"
#include "editor/view/EditorMessages.h"
#include "scripting/objects/HostMemberTable.h"

IMPLEMENT_DYNAMIC(CXHtmlEditorDispatch, CCmdTarget)

namespace {

CXHtmlEditorDispatch& Owner(DispCall& call)
{
    return *static_cast<CXHtmlEditorDispatch*>(vesk::afx::DispOwner(call));
}

// The designer's option from a script's value (missing or unreadable: on),
// set on the designer's own thread.
void SetOption(DispCall& call, CXHtmlEditor::ScriptOption option)
{
    const bool on = call.IsMissing(0) ? true : VariantToBool(call.Arg(0), true);
    if (const HWND window = Owner(call).DesignerHandle())
        ::SendMessage(window, CXHtmlEditor::UM_DESIGNER_SCRIPT_OPTION, static_cast<WPARAM>(option), on ? 1 : 0);
}

DispatchTable MakeDesignerDispatchTable()
{
    DispatchTable table;
    table.Method(u"showRuler", 1, VT_EMPTY, {Optional(VT_VARIANT)},
                 [](DispCall& call) { SetOption(call, CXHtmlEditor::ScriptOption::Ruler); });
    table.Method(u"showGrid", 2, VT_EMPTY, {Optional(VT_VARIANT)},
                 [](DispCall& call) { SetOption(call, CXHtmlEditor::ScriptOption::Grid); });
    table.Method(u"enableSnapTo", 3, VT_EMPTY, {Optional(VT_VARIANT)},
                 [](DispCall& call) { SetOption(call, CXHtmlEditor::ScriptOption::Snap); });
    // Tags are shown through glyphs: the value is read and nothing else done.
    table.Method(u"showTags", 4, VT_EMPTY, {Optional(VT_VARIANT)}, [](DispCall&) {});
    // The result is an error-typed value carrying S_OK, not an empty one.
    table.Method(u"ReleaseEditor", 5, VT_ERROR, {Optional(VT_VARIANT)}, [](DispCall& call) {
        Owner(call).ReleaseEditor();
        call.Result().vt = VT_ERROR;
        call.Result().scode = S_OK;
    });
    table.Method(u"window", 6, VT_VARIANT, {}, [](DispCall& call) {
        const HWND window = Owner(call).DesignerHandle();
        // The pointer comes back as the message's result, which works because window and caller
        // share one process.
        auto* page = window ? reinterpret_cast<IDispatch*>(::SendMessage(window, CXHtmlEditor::UM_DESIGNER_PAGE_OBJECT, 0, 0))
                            : nullptr;
        if (!page) return;
        call.Return(page); // adds the result's own reference
        // The message handed over one reference of its own; without this release the page's window
        // object would leak.
        page->Release();
    });
    table.Method(u"showGlyphs", 7, VT_EMPTY, {Optional(VT_VARIANT)},
                 [](DispCall& call) { SetOption(call, CXHtmlEditor::ScriptOption::Glyphs); });
    return table;
}

// The constant exists for its initializer, which registers the name during static initialization.
const bool kRegistered = [] {
    RegisterHostTarget(u"DHTMLEditor");
    return true;
}();

} // namespace

CXHtmlEditorDispatch::CXHtmlEditorDispatch() { EnableAutomation(); }

// SendMessage returns only once the designer has handled the detach, so the pointer it carries is
// still valid then.
CXHtmlEditorDispatch::~CXHtmlEditorDispatch()
{
    if (const HWND window = DesignerHandle())
        ::SendMessage(window, UM_EDITOR_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(this));
}

const DispatchTable* CXHtmlEditorDispatch::GetDispatchTable() const { return &GetThisDispatchTable(); }

const DispatchTable& CXHtmlEditorDispatch::GetThisDispatchTable()
{
    // Built on the first call and kept, so later calls return the same table.
    static const DispatchTable table = MakeDesignerDispatchTable();
    return table;
}

void CXHtmlEditorDispatch::Attach(CXHtmlEditor* designer)
{
    // The old designer is told before the handle is overwritten, as DesignerHandle reads that
    // field. A null designer just unbinds the object.
    if (const HWND old = DesignerHandle()) ::SendMessage(old, UM_EDITOR_DETACH_CLIENT, 0, reinterpret_cast<LPARAM>(this));
    m_hwndDesigner = designer ? designer->GetSafeHwnd() : nullptr;
    if (m_hwndDesigner) ::SendMessage(m_hwndDesigner, UM_EDITOR_ATTACH_CLIENT, 0, reinterpret_cast<LPARAM>(this));
}

void CXHtmlEditorDispatch::ReleaseEditor() { m_hwndDesigner = nullptr; }

HWND CXHtmlEditorDispatch::DesignerHandle() const
{
    return m_hwndDesigner && ::IsWindow(m_hwndDesigner) ? m_hwndDesigner : nullptr;
}
