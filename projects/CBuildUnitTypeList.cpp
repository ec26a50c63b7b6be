#include "projects/CBuildUnitTypeList.h"

#include "scripting/CBuildUnitType.h"

CBuildUnitTypeList::~CBuildUnitTypeList() { RemoveAll(); }

void CBuildUnitTypeList::Add(CBuildUnitType* type)
{
    if (!type) return;
    std::lock_guard<std::mutex> g(m_lock);
    m_types.push_back(type);
}

CBuildUnitType* CBuildUnitTypeList::Find(const CString& key) const
{
    std::lock_guard<std::mutex> g(m_lock);
    for (auto it = m_types.rbegin(); it != m_types.rend(); ++it)
        if ((*it)->m_packageType == key) return *it;
    return nullptr;
}

std::vector<CBuildUnitType*> CBuildUnitTypeList::Types() const
{
    std::lock_guard<std::mutex> g(m_lock);
    return m_types;
}

void CBuildUnitTypeList::RemoveAll()
{
    std::vector<CBuildUnitType*> types;
    {
        std::lock_guard<std::mutex> g(m_lock);
        types.swap(m_types);
    }
    for (CBuildUnitType* type : types) delete type;
}

CBuildUnitTypeList& GetBuildUnitTypes()
{
    // Never destroyed: the scripts' clean-up empties it, and a type's tree
    // must not be released after the script engines are gone.
    static auto* list = new CBuildUnitTypeList;
    return *list;
}
