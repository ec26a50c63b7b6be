/*
 * Holds the value in the memory buffer between opening and writing back, with the key open in
 * m_hKey all that time. That handle marks the file as open: without it Flush and Close write
 * nothing. Flush stores everything up to m_nFileSize, wherever the file position is.
 */
#include "framework/customize/COXRegistryValFile.h"

#include "platform/mfc/CFileException.h"

#include <vector>

IMPLEMENT_DYNAMIC(COXRegistryValFile, CMemFile)

COXRegistryValFile::COXRegistryValFile() : CMemFile(1024) {}

COXRegistryValFile::COXRegistryValFile(HKEY hParentKey, LPCTSTR lpszSubKey) : CMemFile(1024)
{
    LONG error = ERROR_SUCCESS;
    if (!OpenValue(hParentKey, lpszSubKey, error)) {
        // The destructor does not run for an object whose constructor throws, so the key is closed
        // here.
        if (m_hKey) ::RegCloseKey(m_hKey);
        m_hKey = nullptr;
        AfxThrowFileException(CFileException::accessDenied, error, lpszSubKey);
    }
}

COXRegistryValFile::~COXRegistryValFile()
{
    if (m_hKey) {
        // A destructor must not throw: a value that cannot be written is lost.
        try {
            Close();
        } catch (...) {
            if (m_hKey) ::RegCloseKey(m_hKey);
            m_hKey = nullptr;
        }
    }
}

BOOL COXRegistryValFile::OpenValue(HKEY hParentKey, LPCTSTR lpszSubKey, LONG& error)
{
    m_sValueName = u"AcceleratorsState";
    error = ::RegCreateKey(hParentKey, lpszSubKey, &m_hKey);
    if (error != ERROR_SUCCESS) {
        m_hKey = nullptr;
        return FALSE;
    }
    DWORD type = 0;
    DWORD size = 0;
    error = ::RegQueryValueEx(m_hKey, m_sValueName, nullptr, &type, nullptr, &size);
    // A missing value counts as an empty file; the first Flush creates it.
    if (error == ERROR_FILE_NOT_FOUND) {
        error = ERROR_SUCCESS;
        return TRUE;
    }
    if (error != ERROR_SUCCESS) return FALSE;
    if (type != REG_BINARY) {
        error = ERROR_INVALID_DATA;
        return FALSE;
    }
    std::vector<BYTE> data(size);
    error = ::RegQueryValueEx(m_hKey, m_sValueName, nullptr, &type, data.data(), &size);
    if (error != ERROR_SUCCESS) return FALSE;
    if (size) Write(data.data(), size);
    // Filling the buffer moved the position to its end, where a reader would find nothing.
    SeekToBegin();
    return TRUE;
}

void COXRegistryValFile::Flush()
{
    if (!m_hKey) return;
    const LONG error = ::RegSetValueEx(m_hKey, m_sValueName, 0, REG_BINARY, m_lpBuffer,
                                       static_cast<DWORD>(m_nFileSize));
    if (error != ERROR_SUCCESS) AfxThrowFileException(CFileException::accessDenied, error, m_sValueName);
}

void COXRegistryValFile::Close()
{
    if (m_hKey) {
        HKEY key = m_hKey;
        try {
            // When the write fails the key is still closed and cleared before the exception goes
            // on, so the destructor later finds a closed file and does not try again.
            Flush();
        } catch (...) {
            ::RegCloseKey(key);
            m_hKey = nullptr;
            m_sValueName.Empty();
            throw;
        }
        ::RegCloseKey(key);
    }
    m_hKey = nullptr;
    m_sValueName.Empty();
}

void COXRegistryValFile::Abort() { Close(); }
