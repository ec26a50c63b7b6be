// How the Host's file members make File and FindFile objects. File objects
// are the script data objects' CXFile. The FindFile class registers its
// kind here, and its name as a Host target (RegisterHostTarget), when it is
// built into the program; until then the search members refuse with "is not
// available in this version".
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oleauto.h"

#include <memory>
#include <vector>

struct CRuntimeClass;
class CObject;
struct FolderSearch;

inline constexpr const char16_t* kFindFileClass = u"FindFile";

struct FindFileObjectKind {
    // A new FindFile object that takes over the search, with one reference.
    IDispatch* (*make)(std::unique_ptr<FolderSearch> search) = nullptr;
    // The search a FindFile object holds.
    FolderSearch* (*searchOf)(CObject* object) = nullptr;
    const CRuntimeClass* runtimeClass = nullptr;
};
void SetFindFileObjectKind(const FindFileObjectKind& kind);

// A new List holding a File object for each path, in order.
IDispatch* NewFileList(const std::vector<CString>& paths);
IDispatch* NewFindFileObject(std::unique_ptr<FolderSearch> search);
// The search of the FindFile object in the value; raises error 1000 (as a
// required object parameter) when the value holds none.
FolderSearch* RequiredFolderSearch(const VARIANT& value, const std::u16string& param, const std::u16string& member);
