// Writing an object into an archive in memory and reading it back, with the
// bytes in between; and reading hand-made bytes.
#pragma once

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CException.h"
#include "platform/mfc/CMemFile.h"

#include <string>

namespace stored_values {

// The bytes WriteObject gives for the object.
inline std::string BytesOf(const CObject* object)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteObject(object);
        ar.Close();
    }
    const auto length = static_cast<UINT>(file.GetLength());
    std::string data(length, '\0');
    file.SeekToBegin();
    file.Read(data.data(), length);
    return data;
}

// The object ReadObject makes of the bytes; null, with `failed` set, when
// the archive raised an exception.
inline CObject* ObjectOf(const std::string& bytes, bool* failed = nullptr)
{
    CMemFile file;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    if (failed) *failed = false;
    try {
        CArchive ar(&file, CArchive::load);
        return ar.ReadObject(nullptr);
    } catch (CException* e) {
        e->Delete();
        if (failed) *failed = true;
        return nullptr;
    }
}

// Runs the object's Serialize over the bytes; false when it raised.
inline bool Load(CObject& object, const std::string& bytes, ULONGLONG* left = nullptr)
{
    CMemFile file;
    file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    file.SeekToBegin();
    try {
        CArchive ar(&file, CArchive::load);
        object.Serialize(ar);
        if (left) *left = ar.BytesLeft();
        ar.Close();
        return true;
    } catch (CException* e) {
        e->Delete();
        return false;
    }
}

} // namespace stored_values
