// The per-file memory of code pages: which code page the user last chose to
// open or save a file in. Keys are paths in lower case with '\' separators
// (the form the stored map has always used); values are code-page numbers.
#pragma once

#include "platform/base/CString.h"

class FileEncodingStore {
public:
    virtual ~FileEncodingStore() = default;
    virtual bool Lookup(const CString& key, int& codePage) = 0;
    virtual void Store(const CString& key, int codePage) = 0;
    virtual void Remove(const CString& key) = 0;
};

// The process-wide store: the data folder's "FileEncodings.map" (a shared
// map file, written when the map files are flushed at shut-down); entries
// stored before the data folder is known wait in memory until then.
FileEncodingStore& OpenFileEncodings();
