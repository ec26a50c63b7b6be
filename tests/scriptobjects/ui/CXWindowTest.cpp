// The Window object as scripts see it: the tab's path and text under the
// names and dispatch numbers scripts compiled against the type library use.
#include "scriptobjects/ui/CXWindow.h"

#include "platform/com/objbase.h"
#include "tests/app/shared/ScriptValueCalls.h"
#include "tests/scriptobjects/data/DispatchCalls.h"

#include <gtest/gtest.h>

using namespace dispatch_calls;

namespace {

TEST(WindowObject, PathNameAndTypeByNameNumberAndScript)
{
    CoInitialize(nullptr);
    IDispatch* window = new CXWindow(nullptr, u"/work/A.txt", u"A.txt");
    const struct {
        const char16_t* name;
        DISPID id;
        std::u16string value;
    } rows[] = {{u"path", 1, u"/work/A.txt"}, {u"name", 2, u"A.txt"}, {u"type", 3, u"Window"}};
    for (const auto& row : rows) {
        LPOLESTR names[] = {const_cast<LPOLESTR>(row.name)};
        DISPID id = 0;
        EXPECT_EQ(window->GetIDsOfNames(IID_NULL, names, 1, 0, &id), S_OK);
        EXPECT_EQ(id, row.id);
        EXPECT_EQ(Call(window, row.name, {}, DISPATCH_PROPERTYGET).Text(), row.value);
    }
    {
        script_values::ScriptRun run(u"JScript");
        run.Add(u"w", window);
        EXPECT_TRUE(run.Run(u"if (w.name + '|' + w.path + '|' + w.type != 'A.txt|/work/A.txt|Window') throw 1;"));
    }
    window->Release();
    CoUninitialize();
}

} // namespace
