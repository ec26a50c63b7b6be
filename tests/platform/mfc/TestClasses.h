// Serialisable classes and archive helpers shared by the framework tests.
#pragma once

#include "platform/base/CObject.h"
#include "platform/base/CString.h"
#include "platform/base/collections.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CMemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using Bytes = std::vector<BYTE>;

// Two LONGs; schema 1, not versionable.
class CTestPoint : public CObject {
    DECLARE_SERIAL(CTestPoint)
    CTestPoint() = default;
    CTestPoint(int x, int y) : x(x), y(y) {}
    void Serialize(CArchive& ar) override;
    int x = 0;
    int y = 0;
};

// A name; schema 2, versionable: schema 1 had no name and a LONG instead.
class CTestName : public CObject {
    DECLARE_SERIAL(CTestName)
    CTestName() = default;
    explicit CTestName(const CString& name) : name(name) {}
    void Serialize(CArchive& ar) override;
    CString name;
    UINT loadedSchema = 0;
};

// A node owning its children (a CObArray of CTestNode) with a link to
// another node it does not own; counts the nodes alive.
class CTestNode : public CObject {
    DECLARE_SERIAL(CTestNode)
    CTestNode();
    explicit CTestNode(const CString& label);
    ~CTestNode() override;
    void Serialize(CArchive& ar) override;
    CString label;
    CObArray children;
    CTestNode* link = nullptr;
    static int alive;
};

// Throws while loading once it has read its first value.
class CTestFailing : public CObject {
    DECLARE_SERIAL(CTestFailing)
    CTestFailing();
    ~CTestFailing() override;
    void Serialize(CArchive& ar) override;
    static int alive;
};

// The bytes an archive stores.
inline Bytes Store(const std::function<void(CArchive&)>& write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    Bytes out(static_cast<std::size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!out.empty()) file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// Loads from bytes; returns the CArchiveException cause thrown (-1: none).
inline int Load(Bytes bytes, const std::function<void(CArchive&)>& read)
{
    CMemFile file(bytes.empty() ? nullptr : bytes.data(), static_cast<UINT>(bytes.size()));
    int cause = -1;
    try {
        CArchive ar(&file, CArchive::load);
        read(ar);
        ar.Close();
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    return cause;
}

// Builders for expected bytes.
inline void Append(Bytes& b, std::initializer_list<int> values)
{
    for (int v : values) b.push_back(static_cast<BYTE>(v));
}
inline void AppendText(Bytes& b, const char* text) { b.insert(b.end(), text, text + std::strlen(text)); }
inline void AppendWord(Bytes& b, unsigned w) { Append(b, {int(w & 0xFF), int((w >> 8) & 0xFF)}); }
inline void AppendDword(Bytes& b, unsigned long dw)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>((dw >> (8 * i)) & 0xFF));
}
inline void AppendQword(Bytes& b, unsigned long long q)
{
    for (int i = 0; i < 8; ++i) b.push_back(static_cast<BYTE>((q >> (8 * i)) & 0xFF));
}
// A new-class entry: FF FF, schema, name length, name.
inline void AppendNewClass(Bytes& b, unsigned schema, const char* name)
{
    Append(b, {0xFF, 0xFF});
    AppendWord(b, schema);
    AppendWord(b, static_cast<unsigned>(std::strlen(name)));
    AppendText(b, name);
}
inline void AppendPoint(Bytes& b, int x, int y)
{
    AppendDword(b, static_cast<unsigned>(x));
    AppendDword(b, static_cast<unsigned>(y));
}
// A wide string whose length fits one byte.
inline void AppendShortWide(Bytes& b, const char* ascii)
{
    Append(b, {0xFF, 0xFE, 0xFF, int(std::strlen(ascii))});
    for (const char* p = ascii; *p; ++p) Append(b, {*p, 0});
}
