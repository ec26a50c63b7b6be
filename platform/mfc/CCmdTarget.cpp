/*
 * Routes commands and messages to handlers through a chain of message maps, and gives an object an
 * IDispatch that lives on the object's own reference count. OnCmdMsg splits the code into message
 * and notification, FindMessageEntry picks the entry, and AfxDispatchCmdMsg runs it or merely
 * reports it. For automation, EnableAutomation has to come before GetIDispatch, and the
 * ExternalRelease that brings the count to zero runs OnFinalRelease. The vesk::afx helpers prepare
 * dispatch tables: parameter types, names, the default member, and which of several members with
 * one id stays.
 */
#include "platform/mfc/CCmdTarget.h"

#include "platform/mfc/CCmdUI.h"
#include "platform/mfc/CWinApp.h"
#include "platform/mfc/afxdisp.h"

#include <atomic>
#include <cwctype>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

CCmdTarget::CCmdTarget() = default;
// The object owns its IDispatch; deleting the null of an object that never handed one out does
// nothing.
CCmdTarget::~CCmdTarget() { delete m_xDispatch.load(std::memory_order_acquire); }

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    // The root map holds just the end marker and has no base getter, which is what ends the walk
    // in FindMessageEntry.
    static const AFX_MSGMAP_ENTRY entries[] = {{0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

// The walk starts at the map the virtual GetMessageMap returns and goes on to its bases. The first
// match wins, so an entry in a nearer map hides one further down. An entry covers an inclusive id
// range: nID 100 with nLastID 110 takes 105 and 110, not 111.
const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT nMsg, UINT nCode, UINT nID) const
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nSig != AfxSig_end; ++e) {
            UINT msg = e->nMessage;
            if (msg == AFX_REGISTERED_MESSAGE) {
                // A registered message's number is read through a pointer at lookup time; while it
                // is still 0 the entry cannot match anything.
                if (!e->pnRegistered || *e->pnRegistered == 0) continue;
                msg = *e->pnRegistered;
            }
            if (msg == nMsg && e->nCode == nCode && nID >= e->nID && nID <= e->nLastID) return e;
        }
    }
    return nullptr;
}

BOOL AfxDispatchCmdMsg(CCmdTarget* pTarget, UINT nID, int nCode, const AFX_MSGMAP_ENTRY* entry, void* pExtra,
                       AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A query: the handler does not run. CCmdUI::DoUpdate asks this way whether a command is
    // served at all.
    if (pHandlerInfo) {
        pHandlerInfo->pTarget = pTarget;
        return TRUE;
    }
    LRESULT ignored = 0;
    AFX_CALL call{nID, nCode, pExtra, 0, 0, &ignored};
    if (nCode == CN_UPDATE_COMMAND_UI) {
        auto* ui = static_cast<CCmdUI*>(pExtra);
        // Cleared first, because the same CCmdUI may carry the flag from an earlier target. The
        // result comes from the flag, not from the handler: after ContinueRouting the answer is
        // FALSE and the caller tries its next target.
        ui->m_bContinueRouting = FALSE;
        entry->pfn(pTarget, call);
        return !ui->m_bContinueRouting;
    }
    return entry->pfn(pTarget, call);
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    // A WM_NOTIFY or a reflected message arrives with the message in the
    // high word of the code.
    UINT nMsg = 0;
    // The update code is kept whole, as entries are compared with it unsplit. Any other code is
    // split: 0x004E0005 gives message 0x4E (WM_NOTIFY) and code 5.
    if (nCode != CN_UPDATE_COMMAND_UI) {
        nMsg = HIWORD(static_cast<UINT>(nCode));
        nCode = LOWORD(static_cast<UINT>(nCode));
    }
    // A high word of zero, or an update request, is looked up among the WM_COMMAND entries.
    if (nMsg == 0) nMsg = WM_COMMAND;
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(nMsg, static_cast<UINT>(nCode), nID);
    if (!e) return FALSE;
    return AfxDispatchCmdMsg(this, nID, nCode, e, pExtra, pHandlerInfo);
}

void CCmdTarget::BeginWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(1) : void(); }
void CCmdTarget::EndWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(-1) : void(); }
void CCmdTarget::RestoreWaitCursor() { AfxGetApp() ? AfxGetApp()->DoWaitCursor(0) : void(); }

// --- Automation --------------------------------------------------------------

const DispatchTable& CCmdTarget::GetThisDispatchTable()
{
    static const DispatchTable empty;
    return empty;
}

const DispatchTable* CCmdTarget::GetDispatchTable() const { return &GetThisDispatchTable(); }

void CCmdTarget::EnableAutomation() { m_bAutomation = true; }

IDispatch* CCmdTarget::GetIDispatch(BOOL bAddRef)
{
    if (!m_bAutomation) return nullptr;
    CCmdTargetDispatch* dispatch = m_xDispatch.load(std::memory_order_acquire);
    if (!dispatch) {
        // The table is a static of the class: the pointer does not own it.
        std::shared_ptr<const DispatchTable> table(GetDispatchTable(), [](const DispatchTable*) {});
        auto* made = new CCmdTargetDispatch(this, std::move(table));
        // If the exchange fails, it loads the pointer already published into `dispatch`, so both
        // threads return the same IDispatch.
        if (m_xDispatch.compare_exchange_strong(dispatch, made, std::memory_order_acq_rel)) {
            dispatch = made;
        } else {
            delete made;  // another thread made it first; `dispatch` is theirs
        }
    }
    // The reference is counted on the object. Without bAddRef the pointer is borrowed and is good
    // only while the object lives.
    if (bAddRef) ExternalAddRef();
    return dispatch;
}

CCmdTarget* CCmdTarget::FromIDispatch(IDispatch* lpDispatch)
{
    auto* d = dynamic_cast<CCmdTargetDispatch*>(lpDispatch);
    return d ? d->m_pOwner : nullptr;
}

// Script threads take and drop references to the process-wide objects at
// the same time as the UI thread, so the count moves only atomically.
static_assert(alignof(long) >= std::atomic_ref<long>::required_alignment);

// fetch_add returns the count before the addition, hence the + 1.
ULONG CCmdTarget::ExternalAddRef()
{
    return static_cast<ULONG>(std::atomic_ref<long>(m_dwRef).fetch_add(1, std::memory_order_relaxed) + 1);
}

ULONG CCmdTarget::ExternalRelease()
{
    std::atomic_ref<long> ref(m_dwRef);
    long seen = ref.load(std::memory_order_relaxed);
    // Released once too often: never run the final release twice. The
    // compare-exchange keeps two racing releases of the last reference from
    // both seeing 1 and both reaching zero.
    do {
        if (seen <= 0) return 0;
    } while (!ref.compare_exchange_weak(seen, seen - 1, std::memory_order_acq_rel, std::memory_order_relaxed));
    // The result is kept in a local because OnFinalRelease may delete the object; no member may be
    // touched after it.
    const long left = seen - 1;
    if (left == 0) OnFinalRelease();
    return static_cast<ULONG>(left);
}

// Needs an object made with new; a class whose objects live elsewhere has to override this.
void CCmdTarget::OnFinalRelease() { delete this; }

IUnknown* CCmdTarget::GetInterfaceHook(const void*) { return nullptr; }

void CCmdTarget::GetNotSupported() { vesk::afx::DispNotSupported(); }
void CCmdTarget::SetNotSupported() { vesk::afx::DispNotSupported(); }

namespace vesk::afx {

// Reads one parameter from each byte: the low six bits are the type and 0x40 marks it by
// reference, so 0x43 becomes 3 | VT_BYREF. A null string gives no parameters.
std::vector<DispParam> DispParams(const char* vts)
{
    std::vector<DispParam> params;
    for (const char* p = vts ? vts : ""; *p; ++p) {
        const auto b = static_cast<unsigned char>(*p);
        VARTYPE vt = static_cast<VARTYPE>(b & 0x3F);
        if (b & 0x40) vt = static_cast<VARTYPE>(vt | VT_BYREF);
        params.push_back(DispParam{vt});
    }
    // Trailing VARIANT parameters may be left out: the member gets VT_ERROR
    // with DISP_E_PARAMNOTFOUND for each one missing.
    for (auto it = params.rbegin(); it != params.rend() && it->vt == VT_VARIANT; ++it) it->optional = true;
    return params;
}

std::u16string DispName(const char* name)
{
    std::u16string out;
    // Going through unsigned char keeps high bytes from being sign-extended: 0xE9 becomes 0x00E9,
    // not 0xFFE9.
    for (const char* p = name ? name : ""; *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
    return out;
}

// Gives every member of that name, whatever its case, a second entry under DISPID_VALUE; the
// original entry stays. The copies are gathered first, since adding to the table while walking its
// members could invalidate the loop.
void DispDefault(DispatchTable& table, const std::u16string& name)
{
    std::vector<DispMember> copies;
    for (const DispMember& m : table.Members()) {
        if (m.name.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < name.size() && same; ++i) same = (towlower(m.name[i]) == towlower(name[i]));
        if (!same) continue;
        DispMember copy = m;
        copy.id = DISPID_VALUE;
        copies.push_back(std::move(copy));
    }
    for (DispMember& m : copies) table.Add(std::move(m));
}

// Keeps one member per (DISPID, kind): the last one, at the place of the first. With ids 1, 2, 1
// of one kind, `last` is {2, 1, 2} and the result is the third member followed by the second.
void DispDerivedWins(DispatchTable& table)
{
    const std::vector<DispMember>& members = table.Members();
    // The last entry of each (DISPID, kind): a later one came from a more
    // derived map than an earlier one.
    std::vector<std::size_t> last(members.size());
    bool replaced = false;
    for (std::size_t i = 0; i < members.size(); ++i) {
        last[i] = i;
        for (std::size_t j = members.size(); j-- > i + 1;)
            if (members[j].id == members[i].id && members[j].kind == members[i].kind) {
                last[i] = j;
                replaced = true;
                break;
            }
    }
    if (!replaced) return;
    DispatchTable merged;
    merged.SetCaseSensitive(table.CaseSensitive());
    std::vector<bool> used(members.size(), false);
    for (std::size_t i = 0; i < members.size(); ++i) {
        if (used[i]) continue;
        DispMember m = members[last[i]];
        m.id = members[i].id;
        for (std::size_t j = i; j < members.size(); ++j)
            if (members[j].id == m.id && members[j].kind == m.kind) used[j] = true;
        merged.Add(std::move(m));
    }
    // `members` refers into `table`, so the new table is built aside and moved in at the very end.
    table = std::move(merged);
}

void DispNotSupported() { throw DispatchError{DISP_E_MEMBERNOTFOUND}; }

} // namespace vesk::afx
