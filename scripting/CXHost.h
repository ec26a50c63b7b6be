// The Host object of one script: its members are the script's global
// functions. The members themselves are rows of one table
// (scripting/objects/HostMemberTable.h), family by family; this class holds
// what they share: the owning script, the script file's parameters and data
// blocks, and the objects the Host keeps alive for the script.
#pragma once

#include "platform/com/objidl.h"
#include "platform/mfc/afxdisp.h"

#include <map>
#include <string>
#include <vector>

class CXScript;

class CXHost : public CCmdTarget {
    DECLARE_DYNAMIC(CXHost)
public:
    explicit CXHost(CXScript* script);
    ~CXHost() override;
    // The script ends before its Host when a script object still holds it.
    void Detach() { Script = nullptr; }
    // True once the owning script was interrupted.
    bool Stopped() const;

    // Members that more than one family reaches.
    // A new Point; an absent or unreadable coordinate is 0.
    IDispatch* NewPoint(const VARIANT& x, const VARIANT& y);
    // A new List holding the values of the source's members (the elements
    // of a script's array); empty for anything else.
    IDispatch* NewList(const VARIANT& source);
    // A new script toolbar named `name`; the position picks its placement
    // and built-in buttons ("docked", "float", "main.find", ...). Empty when
    // the main window makes no bar.
    // The handler is the path of the script whose OnShow and OnHide the bar
    // runs, or an Editor object whose frame takes the bar.
    VARIANT NewToolBar(LPCTSTR name, const VARIANT& position, const VARIANT& handler);
    // A new toolbar button object of a kind ("combobox", "label", ...); empty
    // for an unknown kind.
    VARIANT NewToolBarButton(LPCTSTR kind);
    // Waits that long while the program keeps serving its windows; with
    // keepKeys the keys typed meanwhile stay for whoever reads them next.
    void Wait(long milliseconds, const VARIANT& keepKeys);
    // Editors and documents, through the main window (CXHostDocuments.cpp).
    // A new editor for a name: a file (made, with its folders, when it is
    // missing), a new document of the type of a bare name's extension, or
    // of the default type; with `options` it is shown and brought up.
    // TRUE when an editor window opened, else empty.
    // Opens or makes the document; its source editor view, or null.
    CWnd* NewEditorView(LPCTSTR path, BOOL options);
    // Saves the modified documents (with `ask`, untitled ones too); TRUE.
    BOOL SaveAll(BOOL ask);

    // Keeps `object` alive as long as this Host (one reference taken).
    void Keep(IDispatch* object);

    // The stored form of a Host is empty.
    IUnknown* GetInterfaceHook(const void* iid) override;

    DECLARE_DISPATCH_MAP()

public:
    CXScript* Script;
    std::map<std::u16string, std::u16string> Parameters;
    std::map<std::u16string, std::u16string> DataBlocks;
    std::vector<IDispatch*> KeptObjects;

private:
    struct PersistStreamInit final : IPersistStreamInit {
        CXHost* owner;
        explicit PersistStreamInit(CXHost* o) : owner(o) {}
        HRESULT QueryInterface(REFIID riid, void** ppv) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetClassID(CLSID* clsid) override;
        HRESULT IsDirty() override { return S_OK; }
        HRESULT Load(IStream* stream) override;
        HRESULT Save(IStream* stream, BOOL clearDirty) override;
        HRESULT GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
        HRESULT InitNew() override { return S_OK; }
    } persist_{this};
};

// The class identifier the Host's stored form names.
extern const CLSID CLSID_VeskHost;
