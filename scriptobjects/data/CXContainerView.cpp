/*
 * Lets a parse script add outline items for one file and reach that file's editor. AddItem and
 * AddItemSpecial meet in Add, which fills in a default parent and image and passes the item to the
 * receiver; the receiver is not owned and must outlive the calls. GetEditor opens the file when
 * first asked, keeps one reference in m_editor and gives the caller another. The label, line
 * number and item-walking getters answer fixed empty values or zero.
 */
#include "scriptobjects/data/CXContainerView.h"

#include "app/shared/MainWndMessaging.h"
#include "app/shared/MainWndMessagingIds.h"
#include "app/shared/ScriptParams.h"
#include "editor/view/ScriptEditRequest.h"
#include "mainframe/MainFrameMessages.h"
#include "platform/com/oleauto.h"
#include "platform/mfc/CWnd.h"
#include "platform/win/winuser.h"
#include "scriptobjects/data/CXEditor.h"
#include "scriptobjects/data/OutlineItemReceiver.h"

IMPLEMENT_DYNAMIC(CXContainerView, CCmdTarget)

namespace {

// An optional argument that a script leaves out arrives as VT_ERROR. The test follows by-reference
// variants down to the real value, so a reference to an empty variable also counts as no value.
// VT_NULL does not.
bool NoValue(const VARIANT& v)
{
    return V_VT(&v) == VT_EMPTY || V_VT(&v) == VT_ERROR ||
           (V_VT(&v) == (VT_VARIANT | VT_BYREF) && v.pvarVal && NoValue(*v.pvarVal));
}

VARIANT Empty()
{
    VARIANT v;
    VariantInit(&v);
    return v;
}

// The length is passed along, so characters after an embedded null are kept. The receiver of the
// string frees it.
BSTR Bstr(const CString& text) { return SysAllocStringLen(text.View().data(), static_cast<UINT>(text.GetLength())); }

// Opens the file without showing or activating it and answers its first
// text view's Editor object (a reference for the caller), else null.
IDispatch* OpenEditor(const CString& path)
{
    if (path.IsEmpty() || !GetMainFrameWindow()) return nullptr;
    OpenDocumentOptions options;
    options.makeVisible = 0;
    options.activate = 0;
    options.viewState = 0;
    const LRESULT document = SendToMainFrame(UM_OPEN_DOCUMENT, reinterpret_cast<WPARAM>(&options),
                                             reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(path)));
    // The message's result is the document itself, which the next message needs as its parameter;
    // zero ends the attempt.
    if (!document) return nullptr;
    auto* view = reinterpret_cast<CWnd*>(SendToMainFrame(UM_GET_SOURCE_VIEW, 0, document));
    if (!view || !view->m_hWnd) return nullptr;
    // The view writes its object through this pointer. It starts as null, so a window that does
    // not answer the message yields no editor.
    IDispatch* editor = nullptr;
    ::SendMessage(view->m_hWnd, UM_EDITOR_GET_SCRIPT_EDITOR, 0, reinterpret_cast<LPARAM>(&editor));
    return editor;
}

} // namespace

CXContainerView::CXContainerView(OutlineItemReceiver* receiver, long parentItem, const CString& path)
    : m_receiver(receiver), m_parentItem(parentItem), m_path(path)
{
    EnableAutomation();
}

CXContainerView::~CXContainerView()
{
    if (m_editor) m_editor->Release();
}

BEGIN_DISPATCH_MAP(CXContainerView, CCmdTarget)
    DISP_PROPERTY_EX(CXContainerView, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXContainerView, "getEditor", GetEditor, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXContainerView, "addItem", AddItem, VT_VARIANT, VTS_BSTR VTS_I4 VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXContainerView, "getLabel", GetLabel, VT_BSTR, VTS_NONE)
    DISP_FUNCTION(CXContainerView, "getParentItem", GetParentItem, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXContainerView, "getNextItem", GetNextItem, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXContainerView, "getFirstChildItem", GetFirstChildItem, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXContainerView, "getLastItem", GetLastItem, VT_VARIANT, VTS_NONE)
    DISP_FUNCTION(CXContainerView, "getEditorLineNumber", GetEditorLineNumber, VT_I4, VTS_NONE)
    DISP_FUNCTION(CXContainerView, "addItemSpecial", AddItemSpecial, VT_VARIANT, VTS_BSTR VTS_I4 VTS_VARIANT VTS_VARIANT)
    DISP_FUNCTION(CXContainerView, "getPath", GetPath, VT_BSTR, VTS_NONE)
END_DISPATCH_MAP()

BSTR CXContainerView::GetType() { return Bstr(u"ContainerView"); }
BSTR CXContainerView::GetLabel() { return Bstr(u""); }
VARIANT CXContainerView::GetParentItem() { return Empty(); }
VARIANT CXContainerView::GetNextItem() { return Empty(); }
VARIANT CXContainerView::GetFirstChildItem() { return Empty(); }
VARIANT CXContainerView::GetLastItem() { return Empty(); }
long CXContainerView::GetEditorLineNumber() { return 0; }
BSTR CXContainerView::GetPath() { return Bstr(m_path); }

VARIANT CXContainerView::Add(LPCTSTR label, long line, const VARIANT& parent, const VARIANT& image)
{
    // Without a receiver or a parent item there is nowhere to add to, and the script gets an empty
    // value instead of an item number.
    if (!m_receiver || !m_parentItem) return Empty();
    // A parent left out means the item given to the constructor, and an image left out means index
    // 3.
    const long parentItem = NoValue(parent) ? m_parentItem : VariantToInt(parent, m_parentItem);
    const long imageIndex = NoValue(image) ? 3 : VariantToInt(image, 3);
    VARIANT result;
    VariantInit(&result);
    V_VT(&result) = VT_I4;
    // The receiver's answer goes back as a VT_I4, a form that a later call can take as its parent
    // argument.
    V_I4(&result) = m_receiver->AddOutlineItem(parentItem, line, imageIndex, CString(label ? label : u""), CString());
    return result;
}

VARIANT CXContainerView::AddItem(LPCTSTR label, long line, const VARIANT& parent, const VARIANT& image)
{
    return Add(label, line + 1, parent, image);
}

VARIANT CXContainerView::AddItemSpecial(LPCTSTR label, long line, const VARIANT& parent, const VARIANT& image)
{
    return Add(label, line, parent, image);
}

VARIANT CXContainerView::GetEditor()
{
    // An editor whose window has gone is replaced by the file opened again.
    if (m_editor) {
        // The held reference keeps the Editor object alive, but not its window, so the window is
        // checked at each call. The stale reference is released before the pointer is dropped.
        auto* held = static_cast<CXEditor*>(CCmdTarget::FromIDispatch(m_editor));
        if (!held || !held->Window()) {
            m_editor->Release();
            m_editor = nullptr;
        }
    }
    // A failed opening leaves the pointer null. The script then gets an empty value, and the next
    // call tries again.
    if (!m_editor) m_editor = OpenEditor(m_path);
    VARIANT result;
    VariantInit(&result);
    if (m_editor) {
        // The result carries its own reference. Without this one, clearing the result would use up
        // the reference that m_editor holds.
        m_editor->AddRef();
        V_VT(&result) = VT_DISPATCH;
        V_DISPATCH(&result) = m_editor;
    }
    return result;
}
