// A dock state is a serialisable object: an archive holds it among other
// objects by its class, reads it back by class, and a read that asks for a
// dock state refuses another class.
#include "platform/base/collections.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CDockState.h"
#include "platform/mfc/CMemFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

std::vector<BYTE> Store(const CObject* object)
{
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        ar << object;
        ar.Close();
    }
    const auto n = static_cast<size_t>(f.GetLength());
    BYTE* p = f.Detach();
    std::vector<BYTE> bytes(p, p + n);
    free(p);
    return bytes;
}

TEST(CDockStateObject, StoredAsAnObjectAndReadBackByClass)
{
    CDockState state;
    state.m_sizeScreen = CSize(1280, 1024);
    auto bar = std::make_unique<CControlBarInfo>();
    bar->m_nBarID = 0xE800;
    bar->m_arrBarID = {0xE801, 0, 0xE802};
    state.m_arrBarInfo.push_back(std::move(bar));
    EXPECT_TRUE(state.IsSerializable());
    EXPECT_STREQ(state.GetRuntimeClass()->m_lpszClassName, "CDockState");

    std::vector<BYTE> bytes = Store(&state);
    {
        CMemFile f(bytes.data(), static_cast<UINT>(bytes.size()));
        CArchive ar(&f, CArchive::load);
        std::unique_ptr<CObject> read(ar.ReadObject(RUNTIME_CLASS(CDockState)));
        auto* back = dynamic_cast<CDockState*>(read.get());
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->m_sizeScreen, CSize(1280, 1024));
        ASSERT_EQ(back->m_arrBarInfo.size(), 1u);
        EXPECT_EQ(back->m_arrBarInfo[0]->m_arrBarID, (std::vector<UINT>{0xE801, 0, 0xE802}));
        EXPECT_EQ(Store(back), bytes);
    }

    // Another class where a dock state is asked for is refused unmade.
    CObArray other;
    bytes = Store(&other);
    CMemFile f(bytes.data(), static_cast<UINT>(bytes.size()));
    CArchive ar(&f, CArchive::load);
    int cause = -1;
    try {
        delete ar.ReadObject(RUNTIME_CLASS(CDockState));
    } catch (CArchiveException* e) {
        cause = e->m_cause;
        e->Delete();
    }
    EXPECT_EQ(cause, CArchiveException::badClass);
}

} // namespace
