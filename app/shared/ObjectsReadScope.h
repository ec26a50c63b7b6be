// The one table of already-read objects for everything loaded from one
// archive: containers nested inside each other (a list in a map file, a
// token's child list) share it, so that an object stored twice anywhere in
// the archive reads back as one object with the right number of references.
#pragma once

#include "app/shared/VariantArchive.h"

class ObjectsReadScope {
public:
    // Joins the table already open for the archive, or opens one (`own`,
    // when given, becomes that table).
    explicit ObjectsReadScope(CArchive& ar, ObjectsReadMap* own = nullptr);
    ~ObjectsReadScope();
    ObjectsReadScope(const ObjectsReadScope&) = delete;
    ObjectsReadScope& operator=(const ObjectsReadScope&) = delete;

    ObjectsReadMap& Table() { return *m_table; }

private:
    const CArchive* m_archive;
    ObjectsReadMap* m_table = nullptr;
    ObjectsReadMap m_storage;
    bool m_opened = false;
};
