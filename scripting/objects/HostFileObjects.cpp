/*
 * Makes the script objects for file lists and folder searches. The kind of FindFile object is set
 * from outside and shared between threads, so users work on a copy taken under the lock and call
 * its functions after the lock is released.
 */
#include "scripting/objects/HostFileObjects.h"

#include "app/shared/CXList.h"
#include "app/shared/ScriptParams.h"
#include "scriptobjects/data/CXFile.h"
#include "scripting/objects/FolderWalks.h"

#include <mutex>

namespace {
std::mutex g_findFileLock;
FindFileObjectKind g_findFileKind;

FindFileObjectKind FindFileKind()
{
    std::lock_guard lock(g_findFileLock);
    return g_findFileKind;
}
} // namespace

void SetFindFileObjectKind(const FindFileObjectKind& kind)
{
    std::lock_guard lock(g_findFileLock);
    g_findFileKind = kind;
}

IDispatch* NewFileList(const std::vector<CString>& paths)
{
    auto* list = new CXList;
    // The creator's reference is handed on with the pointer, hence FALSE twice.
    for (const CString& path : paths) list->AddObject((new CXFile(path))->GetIDispatch(FALSE), false);
    return list->GetIDispatch(FALSE);
}

IDispatch* NewFindFileObject(std::unique_ptr<FolderSearch> search)
{
    const FindFileObjectKind kind = FindFileKind();
    // Without a registered kind the search is destroyed on return, which closes its handle.
    return kind.make ? kind.make(std::move(search)) : nullptr;
}

FolderSearch* RequiredFolderSearch(const VARIANT& value, const std::u16string& param, const std::u16string& member)
{
    const FindFileObjectKind kind = FindFileKind();
    CObject* object = GetObjectParam(value, param, member, kind.runtimeClass);
    return kind.searchOf ? kind.searchOf(object) : nullptr;
}
