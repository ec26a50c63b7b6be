// How the Host's file members make File and FindFile objects. Those classes
// belong to the script data objects; each registers its maker here, and its
// name as a Host target (RegisterHostTarget), when it is built into the
// program. Until then the members that return them refuse with "is not
// available in this version".
#pragma once

#include "platform/base/CString.h"
#include "platform/com/oleauto.h"

#include <memory>
#include <vector>

struct CRuntimeClass;
class CObject;
struct FolderSearch;

inline constexpr const char16_t* kFileClass = u"File";
inline constexpr const char16_t* kFindFileClass = u"FindFile";

// A new File object for the path, with one reference; null when none can be made.
using FileObjectMaker = IDispatch* (*)(const CString& path);
void SetFileObjectMaker(FileObjectMaker maker);

struct FindFileObjectKind {
    // A new FindFile object that takes over the search, with one reference.
    IDispatch* (*make)(std::unique_ptr<FolderSearch> search) = nullptr;
    // The search a FindFile object holds.
    FolderSearch* (*searchOf)(CObject* object) = nullptr;
    const CRuntimeClass* runtimeClass = nullptr;
};
void SetFindFileObjectKind(const FindFileObjectKind& kind);

// A new List holding a File object for each path, in order; null without a
// File maker.
IDispatch* NewFileList(const std::vector<CString>& paths);
IDispatch* NewFindFileObject(std::unique_ptr<FolderSearch> search);
// The search of the FindFile object in the value; raises error 1000 (as a
// required object parameter) when the value holds none.
FolderSearch* RequiredFolderSearch(const VARIANT& value, const std::u16string& param, const std::u16string& member);
