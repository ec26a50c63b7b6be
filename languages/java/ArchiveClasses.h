// Questions the Java class support asks of archives and class folders.
#pragma once

#include "platform/base/windef.h"

#include <map>
#include <string>

class Zip;

// Whether the archive (a path ending ".jar" or ".zip", exactly) or the
// directory at path holds the entry.
bool ArchiveContainsEntry(LPCTSTR path, LPCTSTR entryName);

// The classes and packages of a package of the archive for completion.
// Flat: every class whose entry begins with prefix ("java/lang/Str"), by
// dotted name, with 0. Otherwise the children of the package path
// ("java/util"): classes (not nested ones) and sources with 1, packages with 0.
void GetMatchedClasses(const Zip& archive, const std::u16string& prefix, std::map<std::u16string, int>& out, bool flat);
