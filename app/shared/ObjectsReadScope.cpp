/*
 * Finds an archive's table in a per-thread map; the scope that opened it must outlive those that
 * joined, on the same thread.
 */
#include "app/shared/ObjectsReadScope.h"

#include <map>

namespace {
thread_local std::map<const CArchive*, ObjectsReadMap*> t_openTables;
}

ObjectsReadScope::ObjectsReadScope(CArchive& ar, ObjectsReadMap* own) : m_archive(&ar)
{
    auto it = t_openTables.find(m_archive);
    if (it != t_openTables.end()) {
        m_table = it->second;
        return;
    }
    m_table = own ? own : &m_storage;
    t_openTables.emplace(m_archive, m_table);
    m_opened = true;
}

ObjectsReadScope::~ObjectsReadScope()
{
    // A joined scope leaves the entry to its opener.
    if (m_opened) t_openTables.erase(m_archive);
}
