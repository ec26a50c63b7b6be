// The data of one item of an FTP tree: a remote folder or file. The path is
// the remote path; a file also carries its size and the server's last write
// time. Folders sort after files (kind 1, files 0).
#pragma once

#include "projects/views/ProjectTreeData.h"

#include <cstdint>

class FTPTreeData : public ProjectTreeData {
public:
    static constexpr int kFileKind = 0, kFolderKind = 1;

    // A folder: size -1, no write time.
    FTPTreeData(LPCTSTR label, LPCTSTR path, const FILETIME& stamp);
    // A file with its size and write time (0 when the server gave none).
    FTPTreeData(LPCTSTR label, LPCTSTR path, const FILETIME& stamp, int64_t size, const FILETIME& lastWrite);

    int64_t m_size = -1;
    FILETIME m_lastWrite{};

protected:
    ~FTPTreeData() override = default;
};
