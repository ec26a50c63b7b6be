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

    // Removes what saves of this program left in `folder` when they were
    // killed half-way: files named as its temporary files ("MFC" and six
    // letters or digits), owned by this user, written before this process
    // started and held by no save still running (a save holds a lock on its
    // file). Anything else stays. Gives the number removed.
    static int RemoveStaleTempFiles(const std::string& folder);
    // The same once per folder and run, for a document opened there.
    static void RemoveStaleTempFilesOnce(const CString& documentPath);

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
