// Writing a file so that its old content survives any failure: the bytes go
// into a temporary file beside the target (beside the file a symbolic link
// points to, so the link stays a link), are flushed to the disk, take the
// target's permissions, and only then replace the target in one rename.
#pragma once

#include "platform/base/CString.h"

#include <string>

class CSafeSaveFile {
public:
    CSafeSaveFile() = default;
    CSafeSaveFile(const CSafeSaveFile&) = delete;
    CSafeSaveFile& operator=(const CSafeSaveFile&) = delete;
    // An open file that was neither closed nor aborted is aborted.
    ~CSafeSaveFile();

    // Creates the temporary file for `target`. False with a message.
    bool Open(const CString& target, CString& error);
    bool Write(const void* data, size_t size, CString& error);
    // Flushes, then puts the written file in the target's place.
    bool Close(CString& error);
    // Deletes the temporary file; the target stays as it was.
    void Abort();

    const std::string& GetTempPath() const { return m_tempPath; }

private:
    int m_fd = -1;
    std::string m_target; // native, links resolved
    std::string m_tempPath;
    CString m_targetName; // as the caller named it, for messages
};

// Moves a file. Flag 1 replaces an existing `to`; flag 8 waits up to five
// seconds for `from` to disappear. Returns whether the move succeeded.
BOOL MoveFileWithFlags(LPCTSTR from, LPCTSTR to, DWORD flags);
// The part of `path` after its last '\' or '/'; true when it is not empty.
bool TakeFileName(const CString& path, CString& out);
// base + hexadecimal counter + ".tmp", the first name no file has.
void MakeUniqueTempFileName(const CString& base, CString& out);
// The folder of `path` + "Zv" + a number + ".tmp", the first free name.
void MakeSiblingTempFileName(const CString& path, CString& out);
