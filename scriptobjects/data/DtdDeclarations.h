// What a document type definition declares, as the HTML utilities answer
// it: token lists by key.
//   "%name;" / "&name;"  the names in a parameter / general entity's value;
//   "element:" + name    "<" + each child element ("$ANY" for ANY, an
//                        entity's names as they are);
//   "element$:ALL"       "<" + every declared element, in order;
//   "att:" + name        name="value" for each enumerated value of each
//                        attribute (an empty value for the others).
// Lists of more than one token are sorted (the "element$:ALL" list aside);
// an empty list is not stored; a later declaration of a key replaces the
// earlier one. The map holds one reference to each list.
#pragma once

#include "platform/base/findfile.h"

#include <map>
#include <string>

class CXList;

class DtdDeclarations {
public:
    DtdDeclarations() = default;
    ~DtdDeclarations();
    DtdDeclarations(const DtdDeclarations&) = delete;
    DtdDeclarations& operator=(const DtdDeclarations&) = delete;

    // Scans a DTD text in three passes (entities, elements, attribute
    // lists), so that declarations may use entities declared anywhere. Text
    // that breaks the grammar is read as far as it goes.
    void Scan(const std::u16string& text);

    // The list under the key, or null (no reference added).
    CXList* Find(const std::u16string& key) const;
    // Stores the list (the map takes its reference) under the key, sorted
    // unless it is the list of all elements; an empty list is released.
    void Store(const std::u16string& key, CXList* list);
    void Clear();
    size_t Count() const { return m_lists.size(); }

    // The last-write time of the file the map was read from.
    FILETIME m_fileTime{};

private:
    std::map<std::u16string, CXList*> m_lists;
};
