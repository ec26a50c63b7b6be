// The DTD files the HTML utilities have read, one declaration map per file
// for the rest of the program's run (callers keep plain pointers into it).
// A lock guards the cache; it is never held while a script runs.
#pragma once

#include "platform/base/CString.h"

#include <string>

class CXList;
class DtdDeclarations;

// Reads the whole file (bytes in the program's default code page) and scans
// it into `out`; false when it cannot be read.
bool ReadDtdFile(const CString& path, DtdDeclarations& out);
// The list a DTD file declares under the key: the file is read on its first
// use (by its lower-cased path) and kept. Null when the file is missing or
// declares nothing under the key. No reference is added.
CXList* LookupDtdDeclaration(const CString& dtdPath, const std::u16string& key);
