/*
 * Keeps the program's build types behind one mutex and supplies a placeholder when a requested
 * type is missing. Adding, look-up, listing and emptying each take the lock for themselves. The
 * list owns what it holds, so a pointer got from Find or Types is good only until RemoveAll. The
 * free functions work on the single list of GetBuildUnitTypes and register their placeholders
 * under the shared key "Error", told apart by title.
 */
#include "projects/CBuildUnitTypeList.h"

#include "scripting/CBuildUnitType.h"

#include "platform/com/oleauto.h"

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
    // Walks from the back so that the newest wins: of two types under one key, the second is
    // returned.
    for (auto it = m_types.rbegin(); it != m_types.rend(); ++it)
        if ((*it)->m_packageType == key) return *it;
    return nullptr;
}

std::vector<CBuildUnitType*> CBuildUnitTypeList::Types() const
{
    std::lock_guard<std::mutex> g(m_lock);
    // Returns a copy of the pointers, so a caller such as AddErrorBuildType can loop over them and
    // then call Add without holding the lock.
    return m_types;
}

void CBuildUnitTypeList::RemoveAll()
{
    // The pointers are swapped out under the lock and deleted after it is released, so a type's
    // destructor may use the list without a deadlock.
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

namespace {

constexpr const char16_t* kErrorKey = u"Error";

} // namespace

CBuildUnitType* AddErrorBuildType(const CString& requestedName)
{
    const CString title = u"Error[" + requestedName + u"]";
    // One placeholder per missing name: every build of it shares it.
    for (CBuildUnitType* type : GetBuildUnitTypes().Types())
        if (type->m_packageType == kErrorKey && type->m_name == title) return type;
    CString description;
    if (requestedName.IsEmpty())
        description = u"The build type requested is empty. Check to see if an error occurred during startup.";
    else
        description.Format(u"The build type '%s' is missing or an error occurred during startup.",
                           requestedName.GetString());
    VARIANT none;
    VariantInit(&none);
    auto* type = new CBuildUnitType(title, CString(), CString(), CString(), CString(), CString(), kErrorKey,
                                    description, CString(), nullptr, 0, CString(), none);
    GetBuildUnitTypes().Add(type);
    return type;
}

CBuildUnitType* GetDefaultBuildType()
{
    if (CBuildUnitType* type = GetBuildUnitTypes().Find(kErrorKey)) return type;
    return AddErrorBuildType(CString());
}
