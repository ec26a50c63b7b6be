// The script object "IndexFile": named properties whose values are trees of
// cells, kept in a .index file. Reading a file reads the top of each
// property; values inside lists, maps and arrays are read from the file
// only when asked for. Changes are written back when the last reference
// goes (the script host keeps the objects it hands out until shut-down).
//
// One object may serve several threads (the information panel's loader and
// scripts): every member takes the object's lock, and none calls a script
// while holding it.
#pragma once

#include "app/shared/CXPosition.h"
#include "platform/base/findfile.h"
#include "platform/mfc/afxdisp.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>

class IndexCell;

class CXIndexFile : public CCmdTarget, public PositionContainer {
    DECLARE_DYNAMIC(CXIndexFile)
public:
    // One reference, held by the creator; empty, changed, no path.
    CXIndexFile();
    ~CXIndexFile() override;

    // Finds the file (a name not found as it is is looked for in the
    // documents folder) and loads it; false when none is found or it
    // cannot be read.
    bool OpenIndex(LPCTSTR name);
    // Sets the path of a new file (a plain name lies in the documents
    // folder, whose folders are made) and creates it empty; true only when
    // it created the file.
    bool CreateIndex(LPCTSTR name);
    bool Load();
    // Writes the file when it changed and exists: into a temporary file
    // beside it that then takes its place. A failed write keeps the file and
    // the changed mark, and is logged. True when nothing was left unsaved.
    bool Save();

    // The cell stored under the key of a map cell, or null.
    static IndexCell* FindCell(IndexCell* mapCell, LPCTSTR key);
    // The property's cell, a reference's target read; null when absent.
    IndexCell* FindAndResolve(LPCTSTR name);
    // The value that lies from `start` to `end` in the file, read now; null
    // when the file is gone or the data there is damaged.
    IndexCell* ReadCellAt(long long start, long long end);
    // Stores a cell tree (the object takes it) under the name, replacing a
    // property of that name; marks changed.
    void SetProperty(const std::u16string& name, IndexCell* cell);
    // The last-write time of the first "*.index" file of the documents
    // folder, fetched once.
    const FILETIME* GetIndexFolderTime();

    unsigned GetHeader() const { return m_header; }
    bool IsChanged() const { return m_changed; }
    const CString& GetPath() const { return m_strPath; }

    // Script members.
    BSTR GetType();
    BSTR GetFileName();
    long GetCount();
    void RemoveAll();
    VARIANT ReadProperty(LPCTSTR name, const VARIANT& key);
    BOOL WriteProperty(LPCTSTR name, const VARIANT& value);
    BOOL RemoveProperty(LPCTSTR name);
    // Positions stand on the name of the next property: one whose property
    // was removed, or whose file object is gone, reads nothing.
    LPDISPATCH GetHeadPosition();
    VARIANT ReadNextProperty(const VARIANT& position);
    bool HasPositionTarget(const CXPosition& position) const override;

    CString m_strTitle;
    CString m_strUrl;

    DECLARE_DISPATCH_MAP()

protected:
    void OnFinalRelease() override;

private:
    bool OpenStream();
    void CloseStream();
    void DestroyProperties();

    mutable std::recursive_mutex m_lock;
    std::map<std::u16string, IndexCell*> m_properties;
    FILE* m_file = nullptr;
    long long m_fileSize = 0;
    FILETIME m_folderTime{};
    CString m_strPath;
    bool m_changed = true;
    // The header word of this file (0 for a new one).
    unsigned m_header = 0;
    PositionOwnerRef m_positionOwner;
};
