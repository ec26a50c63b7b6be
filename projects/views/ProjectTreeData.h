// The data of one item of a project tree, held in the item's lParam.
//
// Counted: the tree item holds one reference from the insertion on, and a
// worker that keeps a pointer past its own tree access takes another, so
// that the view deleting the item meanwhile cannot free it under the worker.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/filetime.h"

class IPackage;
class ProjectThreadData;

class ProjectTreeData {
public:
    // Count 1 for the tree item; the package is held for the item's life.
    ProjectTreeData(LPCTSTR label, const FILETIME& stamp, IPackage* package, int kind);

    void AddRef();
    void Release();
    LONG RefCount() const { return m_refs; }

    CString m_label;
    CString m_path;
    // The path-map key when it differs from the path.
    CString m_key;
    // The start of the scan that last saw the item.
    FILETIME m_stamp{};
    IPackage* m_package = nullptr;
    CString m_extra;
    // A folder whose children are read at its first expansion.
    BOOL m_notLoaded = FALSE;
    // The worker that reads the item's children.
    ProjectThreadData* m_owner = nullptr;
    // The sort group: items sort by this number, as text, and then by label.
    int m_kind = 0;
    // A file item (the tools view); folders are 0.
    BOOL m_isFile = FALSE;

protected:
    virtual ~ProjectTreeData();

private:
    LONG m_refs = 1;
};
