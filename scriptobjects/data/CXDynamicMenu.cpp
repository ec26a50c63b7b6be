/*
 * Gives a script-filled popup menu its behaviour and keeps the table that finds its object by
 * popup handle. When a popup opens, PreparePopup looks up the object, OnInitMenuPopup calls the
 * script's OnUpdate, and the answer tells the caller whether item updating should follow. The
 * table holds one reference per entry and its lock covers just the map, so script code and final
 * releases run outside it.
 */
#include "scriptobjects/data/CXDynamicMenu.h"

#include "app/shared/ScriptParams.h"
#include "platform/win/menus/menus.h"
#include "scripting/HostScriptData.h"
#include "scripting/objects/HostMemberTable.h"
#include "scriptobjects/ui/CXMenu.h"

#include <map>
#include <mutex>
#include <vector>

IMPLEMENT_DYNAMIC(CXDynamicMenu, CCmdTarget)

BEGIN_DISPATCH_MAP(CXDynamicMenu, CCmdTarget)
    DISP_PROPERTY_EX(CXDynamicMenu, "type", GetType, SetNotSupported, VT_BSTR)
    DISP_FUNCTION(CXDynamicMenu, "forceUpdate", ForceUpdate, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

namespace {

// Scripts on worker threads make dynamic menus while the user-interface
// thread opens them.
std::mutex g_tableLock;
// A function-local static, so the map exists by the first use whatever the initialisation order.
// Callers hold g_tableLock.
std::map<HMENU, CXDynamicMenu*>& Table()
{
    static std::map<HMENU, CXDynamicMenu*> table;
    return table;
}

const bool kRegistered = [] {
    RegisterHostTarget(u"DynamicMenu");
    return true;
}();

} // namespace

CXDynamicMenu::CXDynamicMenu(LPCTSTR name, LPCTSTR commandSet, HMENU popup, LPCTSTR handler, bool clearBeforeUpdate,
                             bool updateOnce, bool itemUpdate)
    : m_strName(name ? name : u""),
      m_strCommandSet(commandSet ? commandSet : u""),
      m_hPopup(popup),
      m_strHandler(handler ? handler : u""),
      m_bClearBeforeUpdate(clearBeforeUpdate),
      m_bUpdateOnce(updateOnce),
      m_bItemUpdate(itemUpdate)
{
    EnableAutomation();
}

bool CXDynamicMenu::OnInitMenuPopup()
{
    const bool itemUpdate = m_bUpdateOnce || m_bItemUpdate;
    // A once-only menu that has been filled skips the script but still reports item updating. With
    // m_bUpdateOnce set, openings 1 and 2 both return true, and OnUpdate runs at the first.
    if (m_bUpdateOnce && m_nUpdateCount != 0) return itemUpdate;
    ++m_nUpdateCount;
    auto* menu = new CXMenu(m_strName.GetString(), m_strCommandSet.GetString(), m_hPopup);
    if (m_bClearBeforeUpdate) menu->RemoveAll();
    // OnUpdate(menu, dynamic menu): the dispatch call takes its arguments
    // last first. The menu object goes with the call.
    VARIANT args[2];
    VariantInit(&args[0]);
    VariantInit(&args[1]);
    V_VT(&args[0]) = VT_DISPATCH;
    // TRUE adds a reference for the argument, which VariantClear gives back. The menu object's
    // FALSE passes on the creator's reference instead, so clearing args[1] drops it.
    args[0].pdispVal = GetIDispatch(TRUE);
    V_VT(&args[1]) = VT_DISPATCH;
    args[1].pdispVal = menu->GetIDispatch(FALSE);
    VARIANT result;
    VariantInit(&result);
    CallScriptFunction(std::u16string(m_strHandler.View()), u"OnUpdate", &result, args, 2);
    VariantClear(&result);
    VariantClear(&args[0]);
    VariantClear(&args[1]);
    return itemUpdate;
}

void CXDynamicMenu::Register(CXDynamicMenu* menu)
{
    if (!menu) return;
    // The table's reference is taken before the entry becomes visible, so a concurrent Find cannot
    // meet an object the table does not hold.
    menu->InternalAddRef();
    CXDynamicMenu* previous = nullptr;
    {
        std::lock_guard lock(g_tableLock);
        CXDynamicMenu*& slot = Table()[menu->m_hPopup];
        previous = slot;
        slot = menu;
    }
    if (previous) previous->InternalRelease();
}

CXDynamicMenu* CXDynamicMenu::Find(HMENU popup)
{
    std::lock_guard lock(g_tableLock);
    const auto it = Table().find(popup);
    if (it == Table().end()) return nullptr;
    // The reference is added under the lock; otherwise ReleaseAll on another thread could free the
    // object between lookup and return.
    it->second->InternalAddRef();
    return it->second;
}

void CXDynamicMenu::ReleaseAll()
{
    std::vector<CXDynamicMenu*> taken;
    {
        std::lock_guard lock(g_tableLock);
        for (auto& [popup, menu] : Table()) taken.push_back(menu);
        Table().clear();
    }
    // Outside the lock: a last release runs the object's own code.
    for (CXDynamicMenu* menu : taken) menu->InternalRelease();
}

int CXDynamicMenu::PreparePopup(HMENU popup)
{
    CXDynamicMenu* menu = Find(popup);
    if (!menu) return 0;
    const bool itemUpdate = menu->OnInitMenuPopup();
    menu->InternalRelease();
    return itemUpdate ? 2 : 1;
}

BSTR CXDynamicMenu::GetType()
{
    g_pLastTypedObject = this;
    return AllocBstr(u"DynamicMenu");
}

void CXDynamicMenu::ForceUpdate()
{
    // A zero count lets a once-only menu fill again at its next opening. The clear flag stays set
    // from then on.
    m_nUpdateCount = 0;
    m_bClearBeforeUpdate = true;
}
