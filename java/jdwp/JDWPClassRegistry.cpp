/*
 * Keeps the classes read from the debugged VM in a process-wide set, where they are found by name
 * or identifier. A lookup that misses can load by identifier through the active session and wait
 * for the outcome, while loads by name are handed to the caller to queue and are merged per name.
 * The indexes only borrow their records; the owning list frees them all together in Clear.
 */
#include "java/jdwp/JDWPClassRegistry.h"

#include "java/jdwp/CJDWChannel.h"
#include "java/jdwp/CJPDAClass.h"
#include "java/jdwp/CJPDALoadClassViaIDFor.h"
#include "java/jdwp/CJPDALoadClassViaNameFor.h"
#include "java/jdwp/CJPDASession.h"
#include "java/jdwp/JDWPNestedWait.h"
#include "java/jdwp/CJPDAThread.h"

#include "platform/base/CString.h"
#include "platform/base/utf.h"

#include <map>
#include <memory>

namespace {

// Each entry in pending holds one reference to its load, taken in RequestClassByName.
struct Registry {
    std::map<std::string, CJPDAClass*> byName;
    std::map<std::u16string, CJPDAClass*> byId;
    std::map<std::string, CJPDALoadClassViaNameFor*> pending;
    // Every record made in this connection: one replaced in the indexes may
    // still be held by a command.
    std::vector<std::unique_ptr<CJPDAClass>> owned;
};

// Allocated once and never deleted, so no record is destroyed during static destruction at exit.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

std::u16string KeyOf(const CJPDAIdentifier& id) { return std::u16string(id.IDToHexText().View()); }

// A record that is filed but not valid counts as not found.
CJPDAClass* Valid(CJPDAClass* record) { return record && record->IsValid() ? record : nullptr; }

} // namespace

// The name and identifier must be filled in beforehand, since they become the keys. Register a
// record once only: a second call would make two owners of one pointer.
CJPDAClass* JDWPClassRegistry::RegisterClass(CJPDAClass* record, CJDWChannel& channel)
{
    Registry& r = TheRegistry();
    r.owned.emplace_back(record);
    r.byName[record->m_name] = record;
    r.byId[KeyOf(record->m_classId)] = record;
    CString text;
    text.Format(u"Class %s loaded - %s\r\n", static_cast<LPCTSTR>(record->WideName()),
                static_cast<LPCTSTR>(record->m_classId.IDToHexText()));
    channel.Write(text);
    return record;
}

CJPDAClass* JDWPClassRegistry::FindClassByName(const std::string& name)
{
    Registry& r = TheRegistry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : Valid(it->second);
}

CJPDAClass* JDWPClassRegistry::FindClassByID(const CJPDAIdentifier& classId)
{
    Registry& r = TheRegistry();
    auto it = r.byId.find(KeyOf(classId));
    return it == r.byId.end() ? nullptr : Valid(it->second);
}

CJPDAClass* JDWPClassRegistry::EnsureClassByID(const CJPDAIdentifier& classId)
{
    if (CJPDAClass* known = FindClassByID(classId)) return known;
    CJPDASession* session = CJPDASession::Active();
    if (!session || classId.IsNull()) return nullptr;
    JDWPNestedWait wait;
    auto* load = new CJPDALoadClassViaIDFor(classId);
    // This shared copy keeps the flag readable whatever becomes of the command once it is queued.
    std::shared_ptr<bool> finished = load->m_finished;
    session->QueueUrgentCommand(load);
    // Either condition ends the wait, so a load that finishes without a class gives null below
    // instead of waiting for ever.
    wait.Until([&] { return FindClassByID(classId) || *finished; });
    return FindClassByID(classId);
}

CJPDALoadClassViaNameFor* JDWPClassRegistry::RequestClassByName(const std::string& name, int waitingId)
{
    Registry& r = TheRegistry();
    auto it = r.pending.find(name);
    if (it != r.pending.end()) {
        it->second->AddWaiter(waitingId, 1);
        return nullptr;
    }
    auto* load = new CJPDALoadClassViaNameFor(name, waitingId);
    // This reference is the pending map's own; DropPendingClassLoad or Clear gives it back.
    load->AddRef();
    r.pending[name] = load;
    return load;
}

void JDWPClassRegistry::DropPendingClassLoad(const std::string& name)
{
    Registry& r = TheRegistry();
    auto it = r.pending.find(name);
    if (it == r.pending.end()) return;
    CJPDALoadClassViaNameFor* load = it->second;
    // Erased before the release, which may be the last, so the map never holds a freed load.
    r.pending.erase(it);
    load->Release();
}

void JDWPClassRegistry::Clear()
{
    Registry& r = TheRegistry();
    auto pending = std::move(r.pending);
    r.pending.clear();
    for (auto& [name, load] : pending) load->Release();
    // Frames point into the class records: they go first.
    CJPDAThread::ClearAll();
    // The indexes are emptied before the owner, so no lookup can reach a record being destroyed.
    r.byName.clear();
    r.byId.clear();
    r.owned.clear();
}
