// The Layout script object of a layout view: what it answers while bound,
// what it keeps once the view has gone, and its stored form (path, visible
// flag and the frame's 64-byte record, or the zero record without a shown
// view; a record naming no file is read past and binds nothing).
#include "scriptobjects/ui/CXLayout.h"

#include "tests/app/layout/LayoutViewFixture.h"
#include "tests/app/layout/PlainComponent.h"
#include "tests/platform/mfc/MemFileBytes.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include "platform/mfc/CArchive.h"
#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CMemFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace dispatch_calls;
using Bytes = std::vector<uint8_t>;

class LayoutObjectTest : public LayoutViewFixture {
protected:
    void SetUp() override
    {
        LayoutViewFixture::SetUp();
        CXLayout::InstallViewFactory();
        MakeFile("forms/form.layout", std::string(2, '\0')); // no items
    }
    COleLayoutEdit* Open() { return LayoutViewFixture::Open(P("forms/form.layout").c_str()); }
    // The view's own object, with a reference of the test's.
    static IDispatch* ObjectOf(COleLayoutEdit* view)
    {
        IDispatch* object = view->GetEditorScriptObject();
        if (object) object->AddRef();
        return object;
    }
};

} // namespace

TEST_F(LayoutObjectTest, TheViewsObjectAnswersWhileBoundAndKeepsThePathOnceTheViewIsGone)
{
    COleLayoutEdit* view = Open();
    ASSERT_NE(view, nullptr);
    IDispatch* d = ObjectOf(view);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(view->GetClientCount(), 1) << "the object attached itself to its view";
    EXPECT_EQ(Call(d, u"type").Text(), u"Layout");
    EXPECT_EQ(Call(d, u"name").Text(), u"form.layout");
    EXPECT_EQ(Call(d, u"path").Text(), P("forms/form.layout"));
    EXPECT_TRUE(Call(d, u"visible").Bool());
    EXPECT_FALSE(Call(d, u"isModified").Bool());
    EXPECT_FALSE(Call(d, u"isReadOnly").Bool());
    EXPECT_EQ(Call(d, u"OSFileType").Text(), u"binary");
    EXPECT_EQ(Call(d, u"getRelativePath", {Str(P("").c_str())}).Text(), u"forms/form.layout");

    // A component is bound by the view; a value that is no object binds
    // nothing; nothing is ever removed.
    PlainComponent component;
    EXPECT_TRUE(Call(d, u"addComponent", {Unk(&component)}).Bool());
    EXPECT_EQ(view->GetLayoutDocument()->GetItemCount(), 1);
    EXPECT_FALSE(Call(d, u"addComponent", {Int(3)}).Bool());
    EXPECT_FALSE(Call(d, u"removeComponent", {Unk(&component)}).Bool());
    EXPECT_EQ(view->GetLayoutDocument()->GetItemCount(), 1);
    EXPECT_EQ(Call(d, u"getComponent", {Str(u"x")}).value.vt, VT_EMPTY);
    view->GetDocument()->SetModifiedFlag(TRUE);
    EXPECT_TRUE(Call(d, u"isModified").Bool());

    // The view closes: the object keeps the path and answers without it.
    view->GetDocument()->SetModifiedFlag(FALSE);
    view->GetDocument()->OnCloseDocument();
    EXPECT_EQ(Call(d, u"path").Text(), P("forms/form.layout"));
    EXPECT_EQ(Call(d, u"name").Text(), u"form.layout");
    EXPECT_FALSE(Call(d, u"visible").Bool());
    EXPECT_FALSE(Call(d, u"isModified").Bool());
    EXPECT_FALSE(Call(d, u"addComponent", {Unk(&component)}).Bool());
    EXPECT_FALSE(Call(d, u"setActive").Bool());
    // Closing an object whose view has gone answers false and forgets the path.
    EXPECT_FALSE(Call(d, u"close").Bool());
    EXPECT_EQ(Call(d, u"path").Text(), u"");
    EXPECT_EQ(Call(d, u"getFile").value.vt, VT_EMPTY);
    d->Release();
    EXPECT_EQ(component.refs, 1u) << "the item let go of the component with the document";
}

TEST_F(LayoutObjectTest, TheStoredFormCarriesThePathTheFlagAndTheFramesRecord)
{
    COleLayoutEdit* view = Open();
    ASSERT_NE(view, nullptr);
    auto* layoutObject = static_cast<CXLayout*>(CCmdTarget::FromIDispatch(view->GetEditorScriptObject()));
    ASSERT_NE(layoutObject, nullptr);
    const auto store = [](CXLayout* object) {
        CMemFile file;
        {
            CArchive ar(&file, CArchive::store);
            object->Serialize(ar);
            ar << 77; // what follows the record
        }
        return MemFileBytes(file);
    };
    const std::u16string path = P("forms/form.layout");
    // path: FF FE FF, the length, the characters; then the flag.
    const size_t head = 4 + 2 * path.size() + 4;
    const Bytes shown = store(layoutObject);
    ASSERT_EQ(shown.size(), head + 64 + 4);
    int32_t normal[4] = {};
    std::memcpy(normal, shown.data() + head + 6 * 4, sizeof normal);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    view->GetParentFrame()->GetWindowPlacement(&wp);
    EXPECT_EQ(normal[2], wp.rcNormalPosition.right) << "the frame's normal rectangle";
    EXPECT_NE(normal[2], 0);

    // A hidden view writes the zero record.
    view->GetParentFrame()->ShowWindow(SW_HIDE);
    const Bytes hidden = store(layoutObject);
    ASSERT_EQ(hidden.size(), shown.size());
    EXPECT_EQ(Bytes(hidden.begin() + static_cast<long>(head), hidden.end() - 4), Bytes(64, 0));

    // A record of a folder is read past whole and opens nothing; the object
    // read keeps no path.
    Bytes folderRecord{0xFF, 0xFE, 0xFF, static_cast<uint8_t>(N("forms").size())};
    for (char c : N("forms")) folderRecord.insert(folderRecord.end(), {static_cast<uint8_t>(c), 0});
    folderRecord.insert(folderRecord.end(), {1, 0, 0, 0});
    folderRecord.insert(folderRecord.end(), shown.begin() + static_cast<long>(head), shown.end());
    CMemFile file;
    file.Write(folderRecord.data(), static_cast<UINT>(folderRecord.size()));
    file.SeekToBegin();
    auto* read = new CXLayout;
    int after = 0;
    {
        CArchive ar(&file, CArchive::load);
        read->Serialize(ar);
        ar >> after;
    }
    EXPECT_EQ(after, 77);
    EXPECT_EQ(read->Window(), nullptr);
    EXPECT_EQ(read->GetPathName(), CString());
    read->GetIDispatch(FALSE)->Release();
}
