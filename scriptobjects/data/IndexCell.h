// One cell of an index file's value trees. Cells live in the program's cell
// arena (CXIndexFileManager): destroying one releases what it owns, its
// memory stays in the arena.
#pragma once

#include "platform/com/oaidl.h"

#include <new>
#include <utility>

class CXIndexFile;
struct IndexStream;
struct IndexWriter;

class IndexCell {
public:
    // The kind codes of the file.
    enum : int { kLong = 1, kString = 2, kAssociation = 3, kMap = 4, kList = 5, kArray = 6, kReference = 7 };

    virtual ~IndexCell() = default;
    virtual int Kind() const { return 0; }
    // Held through a reference inside lists, maps and arrays.
    virtual bool StoredByReference() const { return true; }
    // The kind byte and the payload.
    virtual void Write(IndexWriter& out) = 0;
    // The payload (the kind byte has been read); false for damaged data.
    virtual bool Read(IndexStream& in) = 0;
    // Reads every referenced value below the cell that is not read yet.
    virtual void LoadAll(CXIndexFile&) {}
    // The script value of the cell, into an empty VARIANT.
    virtual void ToValue(VARIANT& out, CXIndexFile& file) = 0;
    // The cell itself; a reference answers its target, read when needed.
    virtual IndexCell* Resolve(CXIndexFile&) { return this; }
    // Whether the cell has a written form (a reference whose value cannot
    // be read has none).
    virtual bool Writable() const { return true; }
    virtual void Clear() {}

    // A new cell from the arena.
    template <class T, class... Args>
    static T* New(Args&&... args)
    {
        return new (Allocate(sizeof(T))) T(std::forward<Args>(args)...);
    }
    // Destroys a cell (null is fine); its memory stays in the arena.
    static void Destroy(IndexCell* cell)
    {
        if (cell) cell->~IndexCell();
    }
    // A reference's target (read on demand), any other cell itself, null for null.
    static IndexCell* ResolveCell(IndexCell* cell, CXIndexFile& file) { return cell ? cell->Resolve(file) : nullptr; }

private:
    static void* Allocate(size_t bytes);
};
