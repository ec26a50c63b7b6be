/*
 * Wraps the designer's helpers as scriptable COM objects and enters their classes in a module's
 * object map. AddDesignerComClasses pairs each class id with a Creator function, which makes an
 * object and queries it for the interface asked for. DesignerObject builds one method table per
 * class, whose entries find the called instance through Of. Unusable grid sizes and pages that
 * cannot be attached reach the script as exceptions, while the methods declared VT_ERROR hand back
 * an HRESULT as their value.
 */
#include "browser/designer/DesignerComClasses.h"

#include "app/shell/CEditorsModule.h"
#include "browser/designer/CXHtmlChangeLog.h"
#include "browser/designer/CXHtmlDesignerPopup.h"
#include "browser/designer/CXHtmlGrid.h"
#include "browser/designer/CXHtmlSnapToGrid.h"
#include "browser/designer/CXHtmlTableDesigner.h"
#include "platform/com/ComPtr.h"
#include "platform/com/DispatchObject.h"
#include "platform/html/DesignKeyGuard.h"
#include "platform/html/DesignTableSizing.h"

#include <memory>

namespace {

// Clients and registry entries refer to the classes by these ids, so a changed value would cut
// them off.
constexpr CLSID kSnapToGridClass = {0xB42C9F76, 0x7A94, 0x4D11, {0x8E, 0x9F, 0x03, 0x32, 0xDC, 0xE9, 0x4C, 0xF6}};
constexpr CLSID kDesignerPopupClass = {0x3CA5E4FE, 0x7C94, 0x438C, {0x8B, 0x94, 0x1A, 0xCE, 0x8F, 0x2F, 0x19, 0xCC}};
constexpr CLSID kTableDesignerClass = {0x7890DF99, 0xA843, 0x439B, {0xA9, 0xEF, 0xF6, 0x61, 0x5B, 0x8B, 0xA9, 0xA7}};
constexpr CLSID kChangeLogClass = {0xD328D83D, 0x43FB, 0x4108, {0xA1, 0x22, 0x36, 0xAF, 0x7B, 0xA7, 0xEB, 0xF7}};

// A grid size the objects step or divide by.
LONG PositiveSize(const DispCall& call)
{
    const LONG size = call.ArgI4(0);
    // Thrown here so that the script sees the error: the SetGridSize entries below pass on no
    // result of their own.
    if (size <= 0) throw DispatchException::FromSCode(E_INVALIDARG, u"The grid size must be above 0.");
    return size;
}

// Makes the code the method's return value, so a failing hr passed here does not raise an
// exception in the script.
void ReturnCode(DispCall& call, HRESULT hr)
{
    call.Result().vt = VT_ERROR;
    call.Result().scode = hr;
}

// An object of one of the classes with its own table, shared by its instances.
template <class T>
class DesignerObject : public DispatchObject {
public:
    DesignerObject() : DispatchObject(SharedTable()) {}

protected:
    // The cast is unchecked by this helper, so it may be used only in entries of T's own table.
    static T& Of(const DispCall& call) { return *Self<T>(call); }

private:
    static std::shared_ptr<const DispatchTable> SharedTable()
    {
        // A static local in a template exists once for each T and is initialised once even with
        // several threads. The entries must therefore keep no instance data and go through Of
        // instead.
        static const auto table = std::make_shared<const DispatchTable>(T::MakeTable());
        return table;
    }
};

class SnapToGridObject : public DesignerObject<SnapToGridObject> {
public:
    SnapToGridObject() { m_snap.SetGridSize(CXHtmlSnapToGrid::kDefaultGridSize); }
    static DispatchTable MakeTable()
    {
        DispatchTable t;
        t.Method(u"SetEnabled", 2, VT_EMPTY, {DispParam{VT_BOOL}},
                 [](DispCall& c) { Of(c).m_snap.SetEnabled(c.ArgBool(0)); });
        t.Method(u"SetGridSize", 4, VT_EMPTY, {DispParam{VT_I4}},
                 [](DispCall& c) { Of(c).m_snap.SetGridSize(PositiveSize(c)); });
        return t;
    }

private:
    CXHtmlSnapToGrid m_snap;
};

// The grid made by a script: added to an element of a page it holds
// (`element.addBehavior(null, grid)`), it draws itself over the element's
// box below its content, again with each new size and Refresh.
class GridObject : public DesignerObject<GridObject> {
public:
    static DispatchTable MakeTable()
    {
        DispatchTable t;
        t.Method(u"Refresh", 1, VT_EMPTY, {}, [](DispCall& c) { Of(c).m_grid.Refresh(); });
        t.Method(u"SetGridSize", 2, VT_EMPTY, {DispParam{VT_I4}},
                 [](DispCall& c) { Of(c).m_grid.SetGridSize(PositiveSize(c)); });
        return t;
    }

protected:
    HRESULT QueryExtraInterface(REFIID riid, void** ppv) override
    {
        // Only the behavior interface is answered here; other ids go on to the base class.
        if (riid != vesk::html::ElementBehavior::kIID) return DesignerObject::QueryExtraInterface(riid, ppv);
        *ppv = static_cast<vesk::html::ElementBehavior*>(&m_grid);
        // The grid is a member, so the reference is counted on this object, whose lifetime bounds
        // the grid's.
        AddRef();
        return S_OK;
    }

private:
    CXHtmlGrid m_grid;
};

// The read-only guard made by a script: attached to a page it keeps the
// keys that would change the page from it while its flag is set.
class DesignerPopupObject : public DesignerObject<DesignerPopupObject> {
public:
    static DispatchTable MakeTable()
    {
        DispatchTable t;
        t.Method(u"Attach", 1, VT_ERROR, {DispParam{VT_DISPATCH}}, [](DispCall& c) {
            DesignerPopupObject& self = Of(c);
            // The old page is let go first, so a failed attach leaves the guard on no page at all.
            self.Detach();
            using Keys = vesk::html::DesignKeyGuard;
            // The callback shares ownership of the guard and does not capture self, so a message
            // arriving on the page's thread does not depend on this object being alive.
            auto count = [guard = self.m_guard](Keys::Kind kind, unsigned code) {
                // The answer is dropped because this call only keeps the guard informed; whether
                // keys are held back is set through SetBlocking.
                guard->BlocksKey(kind == Keys::Press  ? CXHtmlDesignerPopup::KeyEvent::Press
                                 : kind == Keys::Down ? CXHtmlDesignerPopup::KeyEvent::Down
                                                      : CXHtmlDesignerPopup::KeyEvent::Up,
                                 code);
            };
            self.m_keys = Keys::Attach(c.ArgDispatch(0), count);
            if (!self.m_keys) throw DispatchException::FromSCode(E_INVALIDARG, u"The guard needs a page's document.");
            // SetReadOnly may have been called before any page was attached, so the stored flag is
            // handed to the new attachment.
            self.m_keys->SetBlocking(self.m_guard->IsReadOnly());
            ReturnCode(c, S_OK);
        });
        t.Method(u"Detach", 2, VT_ERROR, {}, [](DispCall& c) {
            Of(c).Detach();
            ReturnCode(c, S_OK);
        });
        t.Method(u"SetReadOnly", 3, VT_ERROR, {DispParam{VT_I4}}, [](DispCall& c) {
            DesignerPopupObject& self = Of(c);
            // Any nonzero number means read-only. The guard remembers it across Detach and Attach,
            // and an attached page is told at once.
            self.m_guard->SetReadOnly(c.ArgI4(0) != 0);
            if (self.m_keys) self.m_keys->SetBlocking(self.m_guard->IsReadOnly());
            ReturnCode(c, S_OK);
        });
        return t;
    }

private:
    void Detach()
    {
        // Detached explicitly, since dropping this pointer alone would not end the attachment if
        // something else shared it. With nothing attached both steps do nothing, so repeated calls
        // are fine.
        if (m_keys) m_keys->Detach();
        m_keys.reset();
    }
    // Counts the kept keys and gives the notice; shared with the page's
    // messages, which come on the page's thread.
    std::shared_ptr<CXHtmlDesignerPopup> m_guard = std::make_shared<CXHtmlDesignerPopup>(CXHtmlDesignerPopup::PostNotice);
    std::shared_ptr<vesk::html::DesignKeyGuard> m_keys;
};

// The table designer made by a script: attached to a page, it does on that
// page's tables what the designer's own does (sizing cursors, border drags,
// cells selected at their left edges) and sees their events first; detached
// or released, it lets go of the cells selected.
class TableDesignerObject : public DesignerObject<TableDesignerObject> {
public:
    static DispatchTable MakeTable()
    {
        DispatchTable t;
        t.Method(u"Attach", 1, VT_ERROR, {DispParam{VT_DISPATCH}}, [](DispCall& c) {
            TableDesignerObject& self = Of(c);
            // Ends the previous attachment before its replacement is made, so one designer does
            // not serve two pages with a single drag state.
            self.Detach();
            // The host's callbacks point into m_designer, so the attachment must be ended before
            // this object is destroyed.
            self.m_attached = vesk::html::DesignTableSizing::Attach(c.ArgDispatch(0), self.m_designer.MakeHost());
            if (!self.m_attached)
                throw DispatchException::FromSCode(E_INVALIDARG, u"The table designer needs a page's document.");
            ReturnCode(c, S_OK);
        });
        t.Method(u"Detach", 2, VT_ERROR, {}, [](DispCall& c) {
            Of(c).Detach();
            ReturnCode(c, S_OK);
        });
        return t;
    }

protected:
    // Runs while m_designer still exists, so the page loses its callbacks before the object they
    // point to goes.
    void OnFinalRelease() override { Detach(); }

private:
    void Detach()
    {
        if (m_attached) m_attached->Detach();
        m_attached.reset();
    }
    CXHtmlTableDesigner m_designer;
    std::shared_ptr<vesk::html::DesignTableSizing::Attachment> m_attached;
};

// Forwards a script's calls to its own change log. A failed BeginLog is raised as an exception,
// whereas the other three return the log's code as their value for the script to check.
class ChangeLogObject : public DesignerObject<ChangeLogObject> {
public:
    static DispatchTable MakeTable()
    {
        DispatchTable t;
        t.Method(u"BeginLog", 1, VT_ERROR, {DispParam{VT_DISPATCH}, DispParam{VT_BOOL}}, [](DispCall& c) {
            if (FAILED(Of(c).m_log.BeginLog(c.ArgDispatch(0), c.ArgBool(1))))
                throw DispatchException::FromSCode(E_INVALIDARG, u"The change log needs a page's document.");
            ReturnCode(c, S_OK);
        });
        t.Method(u"EndLog", 2, VT_ERROR, {}, [](DispCall& c) { ReturnCode(c, Of(c).m_log.EndLog()); });
        t.Method(u"PlayBackward", 3, VT_ERROR, {}, [](DispCall& c) { ReturnCode(c, Of(c).m_log.PlayBackward()); });
        t.Method(u"PlayForward", 4, VT_ERROR, {}, [](DispCall& c) { ReturnCode(c, Of(c).m_log.PlayForward()); });
        return t;
    }

private:
    CXHtmlChangeLog m_log;
};

// Gives the creation function for T. The lambda captures nothing, so the class is fixed by the
// template argument alone.
template <class T>
ComCreateFunction Creator()
{
    return [](IUnknown* outer, REFIID riid, void** ppv) -> HRESULT {
        if (!ppv) return E_POINTER;
        *ppv = nullptr;
        // The result pointer is already null here, as it must be on a failure. Aggregation is
        // refused because these objects do not delegate to an outer one.
        if (outer) return CLASS_E_NOAGGREGATION;
        auto* object = new T;
        const HRESULT hr = object->QueryInterface(riid, ppv);
        // Drops the reference the object was created with. After a successful query the caller's
        // own reference keeps it alive; after a failed one this call destroys it.
        object->Release();
        return hr;
    };
}

} // namespace

void AddDesignerComClasses(CEditorsModule& module)
{
    // The five classes are added together, so finding the first one shows that the module already
    // has them all.
    for (const auto& o : module.Objects())
        if (o.clsid == kSnapToGridClass) return;
    module.AddObject({kSnapToGridClass, u"Editors.XHtmlSnapToGrid.1", u"XHtmlSnapToGrid Class", Creator<SnapToGridObject>()});
    module.AddObject({kXHtmlGridClass, u"Editors.XHtmlGrid.1", u"XHtmlGrid Class", Creator<GridObject>()});
    module.AddObject({kDesignerPopupClass, u"Editors.XHtmlDesignerPopup.1", u"XHtmlDesignerPopup Class",
                      Creator<DesignerPopupObject>()});
    module.AddObject({kTableDesignerClass, u"Editors.XHtmlTableDesigner.1", u"XHtmlTableDesigner Class",
                      Creator<TableDesignerObject>()});
    module.AddObject({kChangeLogClass, u"Editors.XHtmlChangeLog.1", u"XHtmlChangeLog Class", Creator<ChangeLogObject>()});
}
