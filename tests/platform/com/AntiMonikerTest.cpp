// The anti-moniker on its own: what it names, its stored form (the count of
// pieces it takes away) and the stored forms it refuses.
#include "platform/com/AntiMoniker.h"

#include "platform/com/ComPtr.h"
#include "platform/com/objbase.h"

#include <gtest/gtest.h>

namespace {

CComPtr<IStream> StreamWith(const void* bytes, ULONG size)
{
    CComPtr<IStream> stream;
    CreateStreamOnHGlobal(nullptr, TRUE, &stream);
    if (size) stream->Write(bytes, size, nullptr);
    LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    return stream;
}

TEST(AntiMonikerTest, NamesStoresAndComparesItsCount)
{
    CComPtr<IMoniker> anti;
    ASSERT_EQ(CreateAntiMoniker(&anti), S_OK);
    DWORD kind = 0;
    EXPECT_EQ(anti->IsSystemMoniker(&kind), S_OK);
    EXPECT_EQ(kind, static_cast<DWORD>(MKSYS_ANTIMONIKER));
    CLSID clsid{};
    ASSERT_EQ(anti->GetClassID(&clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_AntiMoniker);
    CComPtr<IMoniker> inverse;
    EXPECT_EQ(anti->Inverse(&inverse), MK_E_NOINVERSE);

    // Stored as its count; a count of three reads back as "\..\..\..".
    const DWORD three = 3;
    CComPtr<IMoniker> loaded;
    loaded.Attach(AntiMoniker::Create());
    ASSERT_EQ(loaded->Load(StreamWith(&three, sizeof three)), S_OK);
    LPOLESTR name = nullptr;
    ASSERT_EQ(loaded->GetDisplayName(nullptr, nullptr, &name), S_OK);
    EXPECT_EQ(std::u16string(name), u"\\..\\..\\..");
    CoTaskMemFree(name);
    EXPECT_EQ(loaded->IsEqual(anti), S_FALSE);
    CComPtr<IStream> saved = StreamWith(nullptr, 0);
    ASSERT_EQ(loaded->Save(saved, TRUE), S_OK);
    CComPtr<IMoniker> again;
    again.Attach(AntiMoniker::Create());
    LARGE_INTEGER start{};
    saved->Seek(start, STREAM_SEEK_SET, nullptr);
    ASSERT_EQ(again->Load(saved), S_OK);
    EXPECT_EQ(again->IsEqual(loaded), S_OK);
    DWORD h1 = 0, h2 = 0;
    loaded->Hash(&h1);
    again->Hash(&h2);
    EXPECT_EQ(h1, h2);

    // A count of none, one too large, or a stream too short is refused.
    const DWORD zero = 0, huge = 0x10000;
    const WORD half = 1;
    EXPECT_EQ(again->Load(StreamWith(&zero, sizeof zero)), E_UNEXPECTED);
    EXPECT_EQ(again->Load(StreamWith(&huge, sizeof huge)), E_UNEXPECTED);
    EXPECT_EQ(again->Load(StreamWith(&half, sizeof half)), E_UNEXPECTED);
    EXPECT_EQ(again->Load(nullptr), E_INVALIDARG);
    EXPECT_EQ(again->IsEqual(loaded), S_OK) << "a refused form leaves the moniker as it was";
}

} // namespace
