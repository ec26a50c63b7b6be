/*
 * Gives scripts an object for reading and changing one smart key of a document type. The object
 * stores only the type, the extension and the key's name; each property goes through WithBinding,
 * which looks the binding up by that name on the user-interface thread and runs a small piece of
 * work on it. Getters copy a value out of the entry, and setters call the type's key table.
 * Changing the active state also writes it to a map file.
 */
#include "scriptobjects/ui/CXSmartKey.h"

#include "app/shared/CXMapFile.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/ScriptParams.h"
#include "app/templates/CEditorMultiDocTemplate.h"

#include <functional>

namespace {

CXSmartKey& Owner(DispCall& call) { return *static_cast<CXSmartKey*>(vesk::afx::DispOwner(call)); }

using Entry = CSmartKeyTable::SmartKeyEntry;

// Runs the work with the key's type and binding on the user-interface
// thread; false when either is gone.
bool WithBinding(DispCall& call, const std::function<void(CSmartKeyTable&, const Entry&)>& work)
{
    const CXSmartKey& key = Owner(call);
    CEditorMultiDocTemplate* type = key.m_pType;
    if (!type) return false;
    bool found = false;
    // The lambda captures locals by reference and found is read right after it, so this relies on
    // the call coming back only when the work is done.
    RunOnMainThread([&] {
        Entry entry;
        if (!type->GetSmartKeys().GetEntry(key.m_strEventString, entry)) return;
        found = true;
        work(type->GetSmartKeys(), entry);
    });
    return found;
}

// In a property put the new value is the last argument.
CString PutText(const DispCall& call) { return CString(call.ArgStr(call.ArgCount() - 1).c_str()); }

DispatchTable MakeSmartKeyDispatchTable()
{
    DispatchTable table = CCmdTarget::GetThisDispatchTable();
    table.Property(
        u"title", 1, VT_BSTR,
        [](DispCall& call) {
            CString title;
            WithBinding(call, [&](CSmartKeyTable&, const Entry& entry) { title = entry.title; });
            call.Return(title.View());
        },
        [](DispCall& call) {
            // The text is taken from the call before the work is handed to the user-interface
            // thread.
            const CString title = PutText(call);
            WithBinding(call, [&](CSmartKeyTable& keys, const Entry& entry) { keys.SetTitle(entry.key, title); });
        });
    table.Property(
        u"handlerPath", 2, VT_BSTR,
        [](DispCall& call) {
            CString path;
            WithBinding(call, [&](CSmartKeyTable&, const Entry& entry) { path = entry.scriptPath; });
            call.Return(path.View());
        },
        [](DispCall& call) {
            // The binding loads the new script at the key's next press.
            const CString path = PutText(call);
            WithBinding(call, [&](CSmartKeyTable& keys, const Entry& entry) { keys.SetScriptPath(entry.key, path); });
        });
    table.Property(
        u"active", 3, VT_BOOL,
        [](DispCall& call) {
            bool active = false;
            WithBinding(call, [&](CSmartKeyTable&, const Entry& entry) { active = entry.active; });
            call.Return(active);
        },
        [](DispCall& call) {
            const bool active = call.ArgBool(call.ArgCount() - 1);
            const CXSmartKey& key = Owner(call);
            const bool set =
                WithBinding(call, [&](CSmartKeyTable& keys, const Entry& entry) { keys.SetActive(entry.key, active); });
            // When the binding is gone nothing is stored, so the file gets no state for a change
            // that did not happen.
            if (!set) return;
            // The choice outlives the run: the registration at the next start
            // reads it back under the extension (without its dot) and the key.
            CString stateKey = key.m_strFileType;
            if (!stateKey.IsEmpty() && stateKey[0] == u'.') stateKey = stateKey.Mid(1);
            if (CXMapFile* states = OpenMapFile(u"SmartKeysActiveState.map")) {
                // The two parts are joined without a separator: ".txt" and a key named "Ctrl+K"
                // give "txtCtrl+K". If the file cannot be opened, the change still holds for this
                // run.
                states->SetBool(active, stateKey + key.m_strEventString);
                states->Release();
            }
        });
    // Without a setter the property is read-only. The name comes from the live binding, so it is
    // empty once that is gone, whereas getFileType answers from the object's own copy.
    table.Property(u"eventString", 4, VT_BSTR, [](DispCall& call) {
        CString event;
        WithBinding(call, [&](CSmartKeyTable&, const Entry& entry) { event = entry.key; });
        call.Return(event.View());
    });
    table.Method(u"getFileType", 5, VT_BSTR, {}, [](DispCall& call) { call.Return(Owner(call).m_strFileType.View()); });
    return table;
}

} // namespace

CXSmartKey::CXSmartKey(CEditorMultiDocTemplate* type, const CString& fileType, const CString& eventString)
    : m_pType(type), m_strFileType(fileType), m_strEventString(eventString)
{
    // Needed before GetIDispatch can hand out an interface for this object.
    EnableAutomation();
}

const DispatchTable* CXSmartKey::GetDispatchTable() const { return &GetThisDispatchTable(); }
const DispatchTable& CXSmartKey::GetThisDispatchTable()
{
    static const DispatchTable table = MakeSmartKeyDispatchTable();
    return table;
}

IDispatch* MakeSmartKeyObject(CEditorMultiDocTemplate* type, const CString& fileType, const CString& eventString)
{
    // FALSE adds no reference, so the one from construction passes to the caller, who must release
    // it.
    return (new CXSmartKey(type, fileType, eventString))->GetIDispatch(FALSE);
}
