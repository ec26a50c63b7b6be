// The property tree on the headless display: a repaint of the item window
// of a tree with 10,000 expanded rows (100 groups of 99 rows, every row
// with a property and its marker) of which one page shows.
#include "controls/CPropTree.h"
#include "controls/CPropTreeItemEdit.h"
#include "controls/CPropTreeScriptBridge.h"

#include "platform/com/oaidl.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxwin.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace test = vesk::display::test;

namespace {

// A property holding a short text; every call answers at once.
struct Property : IDispatch {
    // The count starts at one for whoever calls new. Release deletes the object at zero, so a
    // Property must live on the heap.
    ULONG refs = 1;
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        // The new count is copied to a local because the member is gone once delete this has run.
        const ULONG left = --refs;
        if (left == 0) delete this;
        return left;
    }
    HRESULT GetTypeInfoCount(UINT* count) override
    {
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }
};

// Stub answers for the script side, so a paint spends its time in the tree and not in a script
// engine. The calls that edit or build lists do nothing.
class Bridge : public CPropTreeScriptBridge {
public:
    DWORD GetFlags(IDispatch*) override { return 0; }
    CString FormatValue(IDispatch*) override { return u"value"; }
    VARIANT GetValue(IDispatch*) override
    {
        VARIANT v{};
        v.vt = VT_BSTR;
        // Each call allocates a new string, and the returned VARIANT is the only thing that refers
        // to it.
        v.bstrVal = ::SysAllocString(u"A value of the row");
        return v;
    }
    bool RunEditHandler(IDispatch*) override { return false; }
    void SetValueFromEditor(IDispatch*, const VARIANT&, int, LPCTSTR) override {}
    IDispatch* NewList() override { return nullptr; }
    IDispatch* NewOption(LPCTSTR, const VARIANT&, int, LPCTSTR) override { return nullptr; }
    void AddToList(IDispatch*, IDispatch*) override {}
    void ForEachListItem(IDispatch*, const std::function<void(const VARIANT&)>&) override {}
    bool ReadOption(const VARIANT&, IDispatch**, CString*, VARIANT*) override { return false; }
};

struct ShownTree {
    Bridge bridge;
    CWnd owner;
    std::unique_ptr<CPropTree> tree = std::make_unique<CPropTree>();
    ShownTree()
    {
        // The bridge is in place before the first row gets its script object.
        CPropTreeScriptBridge::Install(&bridge);
        // The background brush is given as a system colour index plus one, the form a window class
        // accepts in place of a real brush handle.
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
        owner.CreateEx(0, cls, u"Properties", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 0, 0, 420, 700, nullptr,
                       nullptr);
        tree->Create(CRect(0, 0, 400, 640), &owner);
        // Each group counts as a row itself: 100 * (1 + 99) = 10,000.
        for (int g = 0; g < 100; ++g) {
            auto* group = tree->InsertItem(new CPropTreeItem);
            group->SetLabel(u"Group");
            group->Expand(TRUE);
            for (int r = 0; r < 99; ++r) {
                auto* row = new CPropTreeItemEdit;
                tree->InsertItem(row, group);
                row->SetLabel(u"A property");
                row->SetScriptObject(new Property);
            }
        }
        tree->UpdateView();
        // Messages left over from building the tree are handled here, so they don't fall into the
        // first timed paint.
        test::PumpUntilIdle();
    }
    ~ShownTree()
    {
        // The windows go first, then the tree object, and the bridge is uninstalled last, while it
        // still exists as a member.
        owner.DestroyWindow();
        tree.reset();
        CPropTreeScriptBridge::Install(nullptr);
    }
};

void BM_PaintTenThousandExpandedRows(benchmark::State& state)
{
    ShownTree shown;
    CWnd* list = shown.tree->GetListWindow();
    for (auto _ : state) {
        // UpdateWindow paints only if something is invalid, so the whole client area is marked
        // anew each time. It then paints before returning, which keeps the work inside the
        // iteration.
        list->InvalidateRect(nullptr, FALSE);
        list->UpdateWindow();
    }
}
BENCHMARK(BM_PaintTenThousandExpandedRows)->Unit(benchmark::kMillisecond);

} // namespace
