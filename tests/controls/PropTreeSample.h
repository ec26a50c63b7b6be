// A sample dialog with a property tree, as the property dialogs build one,
// over fake script objects: properties with a value, flags and an edit
// handler, options and option lists, and a bridge that logs every value the
// tree stores. The owner logs every notification ("CODE label") and may
// refuse any of them, for every row or for one.
#pragma once

#include "controls/CPropTree.h"
#include "controls/CPropTreeItemCombo.h"
#include "controls/CPropTreeItemEdit.h"
#include "controls/CPropTreeScriptBridge.h"

#include "platform/base/utf.h"
#include "platform/com/oaidl.h"
#include "platform/display/HeadlessTest.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/winuser.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ptsample {

// Gives UTF-8, so log lines can be compared with ordinary string literals.
inline std::string Narrow(const CString& text)
{
    return vesk::Utf16ToUtf8(text.View());
}

// A property, an option or a list: what the bridge makes of it.
struct FakeObject : IDispatch {
    // Objects alive at the moment: the constructor adds one, the destructor takes one off. A test
    // can compare it before and after to find a reference that was lost.
    static inline int live = 0;
    enum Kind { kProperty, kOption, kList } kind;
    // Starts at one, and that reference belongs to whoever created the object.
    ULONG refs = 1;
    CString name; // the option's name, or the property's for the log
    VARIANT value{};
    // For a property, the bridge's flag bits; for an option made by NewOption, the type passed
    // there.
    DWORD flags = 0;
    // The edit handler: null when the property has none (answers false).
    std::function<bool(FakeObject&)> onEdit;
    std::vector<IDispatch*> items; // a list's, each holding one reference

    explicit FakeObject(Kind k, const CString& n = CString()) : kind(k), name(n) { ++live; }
    // Returns a property whose single reference is the caller's. The value is copied in full,
    // string included, so the caller still has to clear its own variant.
    static FakeObject* Property(const CString& n, const VARIANT& v, DWORD f = 0)
    {
        auto* p = new FakeObject(kProperty, n);
        ::VariantCopy(&p->value, &v);
        p->flags = f;
        return p;
    }
    // No interface can be asked for: the fake bridge gets at the object with a cast instead, and
    // the dispatch methods below refuse in the same way.
    HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++refs; }
    ULONG Release() override
    {
        // The count is kept in a local because the object is gone after the delete and its members
        // can no longer be read.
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

protected:
    // Protected, so an object ends through Release and cannot be made on the stack or deleted from
    // outside.
    ~FakeObject() override
    {
        ::VariantClear(&value);
        // Gives back the one reference the list holds on each item, which deletes an item that
        // nobody else keeps.
        for (IDispatch* item : items) item->Release();
        --live;
    }
};

// The string is newly allocated and belongs to the caller, who frees it with VariantClear.
inline VARIANT Text(const char16_t* text)
{
    VARIANT v{};
    v.vt = VT_BSTR;
    v.bstrVal = ::SysAllocString(text);
    return v;
}
inline VARIANT Bool(bool b)
{
    VARIANT v{};
    v.vt = VT_BOOL;
    // VARIANT_TRUE is -1, so a plain conversion of the C++ bool, which gives 1, would not be equal
    // to it.
    v.boolVal = b ? VARIANT_TRUE : VARIANT_FALSE;
    return v;
}
inline VARIANT Int(int i)
{
    VARIANT v{};
    v.vt = VT_I4;
    v.lVal = i;
    return v;
}

// The text used in the log and shown in a row. Booleans are handled first because the general
// conversion gives a number for them, not "true" or "false". Int(42) gives "42", and a value that
// cannot be converted gives "?".
inline std::string ValueText(const VARIANT& v)
{
    if (v.vt == VT_BOOL) return v.boolVal ? "true" : "false";
    VARIANT text{};
    // A shallow copy, there because the conversion takes a source that is not const. It shares its
    // string with v and so must not be cleared.
    VARIANT copy = v;
    if (FAILED(::VariantChangeType(&text, &copy, 0, VT_BSTR))) return "?";
    // A null string counts as empty.
    const std::string out = vesk::Utf16ToUtf8(std::u16string_view(text.bstrVal ? text.bstrVal : u""));
    ::VariantClear(&text);
    return out;
}

// Logs "SET name=value cookie=N option=name|null" and "EDIT name".
class FakeBridge : public CPropTreeScriptBridge {
public:
    std::vector<std::string> log;

    // The cast is unchecked: each object that reaches this bridge has to be a FakeObject.
    static FakeObject* Of(IDispatch* d) { return static_cast<FakeObject*>(d); }
    DWORD GetFlags(IDispatch* p) override { return Of(p)->flags; }
    CString FormatValue(IDispatch* p) override
    {
        const std::string text = ValueText(Of(p)->value);
        return CString(vesk::Utf8ToUtf16(text).c_str());
    }
    VARIANT GetValue(IDispatch* p) override
    {
        // A full copy that the caller owns and has to clear.
        VARIANT out{};
        ::VariantCopy(&out, &Of(p)->value);
        return out;
    }
    bool RunEditHandler(IDispatch* p) override
    {
        // Logged before the handler is looked up, so a property without one still leaves its line
        // and answers false.
        log.push_back("EDIT " + Narrow(Of(p)->name));
        return Of(p)->onEdit ? Of(p)->onEdit(*Of(p)) : false;
    }
    void SetValueFromEditor(IDispatch* p, const VARIANT& value, int cookie, LPCTSTR option) override
    {
        // Logged before the value is stored. The text "Pro" for Name with cookie 2 and no option
        // gives "SET Name=Pro cookie=2 option=null".
        log.push_back("SET " + Narrow(Of(p)->name) + "=" + ValueText(value) + " cookie=" + std::to_string(cookie) +
                      " option=" + (option ? Narrow(CString(option)) : std::string("null")));
        ::VariantClear(&Of(p)->value);
        ::VariantCopy(&Of(p)->value, &value);
        // From here on GetFlags reports the property as modified, besides the flags it already
        // had.
        Of(p)->flags |= kModified;
    }
    IDispatch* NewList() override { return new FakeObject(FakeObject::kList); }
    IDispatch* NewOption(LPCTSTR name, const VARIANT& value, int type, LPCTSTR) override
    {
        auto* o = new FakeObject(FakeObject::kOption, name);
        ::VariantCopy(&o->value, &value);
        // The type is kept in flags, as an option has no other field for it. The last parameter is
        // ignored.
        o->flags = static_cast<DWORD>(type);
        return o;
    }
    // Takes over the caller's reference without an AddRef; the list's destructor releases it. A
    // caller that releases the object as well would free it too early.
    void AddToList(IDispatch* list, IDispatch* object) override { Of(list)->items.push_back(object); }
    void ForEachListItem(IDispatch* list, const std::function<void(const VARIANT&)>& visit) override
    {
        for (IDispatch* item : Of(list)->items) {
            // The variant only lends the item's pointer for the visit. No reference is added, so a
            // visitor must not clear it.
            VARIANT v{};
            v.vt = VT_DISPATCH;
            v.pdispVal = item;
            visit(v);
        }
    }
    bool ReadOption(const VARIANT& item, IDispatch** option, CString* name, VARIANT* value) override
    {
        // The checks go from the variant's type to the pointer to the object's kind, each needed
        // before the next can be read. Anything but an option answers false and leaves the outputs
        // alone. On success the option is lent without a reference, while the value is a copy for
        // the caller to clear.
        if (item.vt != VT_DISPATCH || !item.pdispVal || Of(item.pdispVal)->kind != FakeObject::kOption) return false;
        *option = item.pdispVal;
        *name = Of(item.pdispVal)->name;
        ::VariantCopy(value, &Of(item.pdispVal)->value);
        return true;
    }
};

// These words begin the log lines and are also the keys of Owner::refuse, so changing one affects
// both.
inline const char* CodeName(int code)
{
    switch (code) {
    case PTREEN_INSERTITEM: return "INSERT";
    case PTREEN_DELETEITEM: return "DELETE";
    case PTREEN_ITEMCHANGED: return "CHANGED";
    case PTREEN_SELCHANGED: return "SELCHANGED";
    case PTREEN_ITEMEXPANDING: return "EXPANDING";
    case PTREEN_COLUMNDRAG: return "COLUMNDRAG";
    case PTREEN_ACTIVATEITEM: return "ACTIVATE";
    case PTREEN_CHECKCHANGED: return "CHECK";
    case PTREEN_RESETVALUE: return "RESET";
    default: return "?";
    }
}

// A notification without a row is logged as "null".
inline std::string NameOf(CPropTreeItem* item)
{
    return item ? Narrow(item->GetLabel()) : std::string("null");
}

// The tree's parent window, which records notifications and answers them. It reads each WM_NOTIFY
// as a PTREENOTIFY, so no other child that sends notifications should be placed in it.
class Owner : public CWnd {
public:
    std::vector<std::string> log;
    // Answers by code, or by "CODE label" for one row.
    std::map<std::string, LRESULT> refuse;
    // Insertions are left out of the log unless a test asks for them; refuse applies to them
    // either way.
    bool logInserts = false;
    // The control id that came with the latest notification.
    UINT lastId = 0;

    BOOL CreateSample(int width, int height, const char16_t* title = u"Properties")
    {
        // A class background given as a system colour is the colour's index plus one, passed as a
        // brush handle.
        LPCTSTR cls = AfxRegisterWndClass(0, ::LoadCursor(nullptr, IDC_ARROW),
                                          reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
        return CreateEx(0, cls, title, WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE | WS_CLIPCHILDREN, 40, 40, width,
                        height, nullptr, nullptr);
    }
    // Hands over the lines and leaves the log empty, so the next call returns only what came
    // since.
    std::vector<std::string> Take() { return std::exchange(log, {}); }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_NOTIFY) {
            const auto* record = reinterpret_cast<const PTREENOTIFY*>(lParam);
            lastId = static_cast<UINT>(wParam);
            const int code = static_cast<int>(record->hdr.code);
            const std::string line = std::string(CodeName(code)) + " " + NameOf(record->item);
            if (code != PTREEN_INSERTITEM || logInserts) log.push_back(line);
            // The entry for one row is tried before the one for the code. With "EXPANDING" set to
            // 1 and "EXPANDING General" set to 0, General gets 0 and the other rows get 1.
            if (auto one = refuse.find(line); one != refuse.end()) return one->second;
            if (auto all = refuse.find(CodeName(code)); all != refuse.end()) return all->second;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

// General (top level): Name (edit, default), Path (edit with a button,
// inherited), Wrap (check box), Enabled (true/false combo, changed), Size
// (read-only edit). Advanced (top level): Mode (combo of its own options),
// Group (label row: Depth, edit), Notes (label row without a property).
struct Sample {
    FakeBridge bridge;
    // Installed while the members are initialised, before the tree below exists, and kept so that
    // the destructor can put the earlier bridge back. It must stay declared after bridge.
    CPropTreeScriptBridge* previousBridge = CPropTreeScriptBridge::Install(&bridge);
    std::unique_ptr<Owner> owner = std::make_unique<Owner>();
    std::unique_ptr<CPropTree> tree = std::make_unique<CPropTree>();
    CWnd button;
    // Plain pointers to the rows, valid only while the tree keeps them; Sample does not delete
    // them.
    CPropTreeItem *general = nullptr, *advanced = nullptr, *wrap = nullptr, *group = nullptr, *notes = nullptr;
    CPropTreeItemEdit *name = nullptr, *path = nullptr, *size = nullptr, *depth = nullptr;
    CPropTreeItemCombo *enabled = nullptr, *mode = nullptr;
    // Receives the options made for Enabled, which is built without a list of its own; cleared in
    // the destructor.
    VARIANT enabledOptions{};

    CPropTreeItem* Label(const char16_t* label, CPropTreeItem* parent)
    {
        auto* item = new CPropTreeItem;
        tree->InsertItem(item, parent);
        item->SetLabel(label);
        item->SetDescription(CString(u"About ") + label + u".");
        item->Expand(TRUE);
        return item;
    }
    CPropTreeItemEdit* Edit(const char16_t* label, CPropTreeItem* parent, const VARIANT& value, DWORD flags = 0,
                            BOOL hasButton = FALSE)
    {
        auto* item = new CPropTreeItemEdit(hasButton);
        tree->InsertItem(item, parent);
        item->SetLabel(label);
        item->Expand(TRUE);
        // The new property's only reference goes to the row; nothing here releases it.
        item->SetScriptObject(FakeObject::Property(label, value, flags));
        return item;
    }
    // Either options holds a ready list, as for Mode, or it is null and generated receives one, as
    // for Enabled.
    CPropTreeItemCombo* Combo(const char16_t* label, CPropTreeItem* parent, const VARIANT& value, DWORD flags,
                              IDispatch* options, VARIANT* generated)
    {
        auto* item = new CPropTreeItemCombo;
        tree->InsertItem(item, parent);
        item->SetLabel(label);
        item->Expand(TRUE);
        item->SetScriptObject(FakeObject::Property(label, value, flags));
        // Has to follow SetScriptObject, because it passes on the object just set.
        item->CreateComboBox(options, generated, item->GetScriptObject());
        return item;
    }

    // Creates the windows first and then the rows from top to bottom; false means that a window
    // could not be created. At the default 320 by 300 the owner is 360 by 390, the tree spans y 10
    // to 310 and the button y 320 to 344.
    bool Build(int treeWidth = 320, int treeHeight = 300)
    {
        if (!owner->CreateSample(treeWidth + 40, treeHeight + 90)) return false;
        if (!tree->Create(CRect(10, 10, 10 + treeWidth, 10 + treeHeight), owner.get())) return false;
        if (!button.Create(u"BUTTON", u"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON,
                           CRect(10, treeHeight + 20, 90, treeHeight + 44), owner.get(), IDOK))
            return false;
        general = Label(u"General", nullptr);
        VARIANT v = Text(u"Vesk");
        name = Edit(u"Name", general, v);
        ::VariantClear(&v);
        v = Text(u"/opt/vesk");
        path = Edit(u"Path", general, v, CPropTreeScriptBridge::kInherited, TRUE);
        ::VariantClear(&v);
        auto* paths = static_cast<FakeObject*>(path->GetScriptObject());
        // Stands in for a script's edit handler: it frees the old string, stores a new one and
        // answers true.
        paths->onEdit = [](FakeObject& p) {
            ::VariantClear(&p.value);
            p.value = Text(u"/usr/lib/vesk");
            return true;
        };
        wrap = Label(u"Wrap", general);
        wrap->SetCheckBox(TRUE);
        wrap->SetScriptObject(FakeObject::Property(u"Wrap", Bool(true)));
        // The box is set apart from the property's value, so the two are given the same state
        // here.
        wrap->Check(TRUE);
        enabled = Combo(u"Enabled", general, Bool(true), CPropTreeScriptBridge::kModified, nullptr, &enabledOptions);
        size = Edit(u"Size", general, Int(42), CPropTreeScriptBridge::kReadOnly);
        advanced = Label(u"Advanced", nullptr);
        auto* modes = new FakeObject(FakeObject::kList);
        for (auto [label, number] : {std::pair{u"fast", 1}, std::pair{u"slow", 2}}) {
            auto* o = new FakeObject(FakeObject::kOption, label);
            o->value = Int(number);
            // The list takes over the reference each option was created with, so there is no
            // Release in the loop.
            modes->items.push_back(o);
        }
        // The value 2 is that of the option "slow".
        mode = Combo(u"Mode", advanced, Int(2), 0, modes, nullptr);
        // Gives up Build's own reference to the list, which it no longer uses.
        modes->Release();
        group = Label(u"Group", advanced);
        v = Int(3);
        depth = Edit(u"Depth", group, v);
        notes = Label(u"Notes", advanced);
        tree->UpdateView();
        // Lets the rows be laid out and painted, which the point helpers below rely on.
        vesk::display::test::PumpUntilIdle();
        // Drops the notifications caused by building, so a test begins with an empty owner log.
        // The bridge's log is left as it is.
        owner->Take();
        return true;
    }
    ~Sample()
    {
        // The window goes first, while the tree, the rows and the bridge still exist; then the
        // tree, then the options, and the earlier bridge returns last. The check covers a Build
        // that failed early and a window already destroyed by the test.
        if (owner->m_hWnd) owner->DestroyWindow();
        tree.reset();
        ::VariantClear(&enabledOptions);
        CPropTreeScriptBridge::Install(previousBridge);
    }
    HWND List() const { return tree->GetListWindow()->m_hWnd; }
    int Scroll() const { return tree->GetScrollPosition(); }
    // Points of a row in the item window, as last painted.
    int RowMiddle(CPropTreeItem* item) const { return item->GetLocation().y - Scroll() + item->GetRowHeight() / 2; }
    // RowMiddle turns a row's location into window coordinates by taking off the scroll position:
    // y 120, scrolled by 50, with a height of 20 gives 120 - 50 + 10 = 80.
    POINT LabelPoint(CPropTreeItem* item) const { return POINT{item->GetLocation().x + 40, RowMiddle(item)}; }
    static POINT Centre(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
    // The value, button and marker rectangles are used as they are, without the scroll position
    // that the expand and check points below take off.
    POINT ValuePoint(CPropTreeItem* item) const { return Centre(item->GetValueRect()); }
    POINT ButtonPoint(CPropTreeItem* item) const { return Centre(item->GetButtonRect()); }
    POINT MarkerPoint(CPropTreeItem* item) const { return Centre(item->GetMarkerRect()); }
    POINT ExpandPoint(CPropTreeItem* item) const
    {
        const POINT c = Centre(item->GetExpandRect());
        // The expand rectangle scrolls with the content, so the position is subtracted to get a
        // point in the window.
        return POINT{c.x, c.y - Scroll()};
    }
    POINT CheckPoint(CPropTreeItem* item) const
    {
        const POINT c = Centre(item->GetCheckRect());
        return POINT{c.x, c.y - Scroll()};
    }
};

} // namespace ptsample
