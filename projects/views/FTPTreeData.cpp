/*
 * Builds the data of a remote folder or file; only the file form sets m_isFile, and a folder keeps
 * the default size.
 */
#include "projects/views/FTPTreeData.h"

FTPTreeData::FTPTreeData(LPCTSTR label, LPCTSTR path, const FILETIME& stamp)
    : ProjectTreeData(label, stamp, nullptr, kFolderKind)
{
    m_path = path;
}

FTPTreeData::FTPTreeData(LPCTSTR label, LPCTSTR path, const FILETIME& stamp, int64_t size, const FILETIME& lastWrite)
    : ProjectTreeData(label, stamp, nullptr, kFileKind), m_size(size), m_lastWrite(lastWrite)
{
    m_path = path;
    m_isFile = TRUE;
}
