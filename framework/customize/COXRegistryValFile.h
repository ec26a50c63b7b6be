// A memory file over one binary registry value: opening reads the value
// into memory, and flushing, closing or destroying the file writes the
// whole contents back as REG_BINARY. The shortcut-key organizer keeps its
// edited tables in the value "AcceleratorsState" through it.
#pragma once

#include "platform/base/CString.h"
#include "platform/base/registry.h"
#include "platform/mfc/CMemFile.h"

class COXRegistryValFile : public CMemFile {
    DECLARE_DYNAMIC(COXRegistryValFile)
public:
    // A closed, empty file.
    COXRegistryValFile();
    // Opens the value under the subkey (made when missing) of the parent key;
    // throws CFileException (accessDenied, the system error, the subkey's
    // name) when it cannot.
    COXRegistryValFile(HKEY hParentKey, LPCTSTR lpszSubKey);
    ~COXRegistryValFile() override;

    // Reads the value into the file; FALSE with the system error in
    // `error` when the subkey cannot be made, the value is of another type
    // or cannot be read.
    BOOL OpenValue(HKEY hParentKey, LPCTSTR lpszSubKey, LONG& error);

    void Abort() override;
    void Flush() override;
    void Close() override;

    HKEY GetKey() const { return m_hKey; }
    const CString& GetValueName() const { return m_sValueName; }

protected:
    HKEY m_hKey = nullptr;
    CString m_sValueName;
};
