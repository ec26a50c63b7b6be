/*
 * Ties a package's lifetime to a counted tree item: construction takes a package reference, and
 * the Release that brings the count to zero runs the destructor, which gives it back.
 */
#include "projects/views/ProjectTreeData.h"

#include "platform/base/synch.h"
#include "projects/IPackage.h"

ProjectTreeData::ProjectTreeData(LPCTSTR label, const FILETIME& stamp, IPackage* package, int kind)
    : m_label(label ? label : u""), m_stamp(stamp), m_package(package), m_kind(kind)
{
    if (m_package) m_package->AddRef();
}

ProjectTreeData::~ProjectTreeData()
{
    if (m_package) m_package->Release();
}

void ProjectTreeData::AddRef() { InterlockedIncrement(&m_refs); }

void ProjectTreeData::Release()
{
    if (InterlockedDecrement(&m_refs) == 0) delete this;
}
