// The script object "Document": a file by its path, open in an editor or
// not. It holds no reference to any document: every member looks the
// document up by path through the main window. It keeps the last captured
// state of the document's editor window, so that a Document kept in a map
// file reopens its window where it was, and named values a script attaches.
#pragma once

#include "editor/view/EditorViewState.h"
#include "app/shared/ScriptPropertyMap.h"
#include "app/shared/VariantArchive.h"
#include "platform/mfc/afxdisp.h"

#include <map>
#include <string>

class CXDocument : public CCmdTarget, public ScriptObjectLink {
    DECLARE_SERIAL(CXDocument)
public:
    CXDocument();
    ~CXDocument() override;

    // Stores the path; on the user-interface thread, and unless the path is
    // a named one ("@" or "$"), captures the state of the window that shows
    // the path's open document.
    void SetPathName(const CString& path);
    const CString& GetPathName() const { return m_strPath; }
    const EditorViewState& GetViewState() const { return m_viewState; }

    VARIANT Open();
    bool Save();
    bool Close(bool flag1, bool flag2);

    void Serialize(CArchive& ar) override;
    IDispatch* GetLinkedDispatch() override { return GetIDispatch(FALSE); }

    const DispatchTable* GetDispatchTable() const override;
    static const DispatchTable& GetThisDispatchTable();

    // Named values (keys compared with their case).
    VARIANT GetProperty(const std::u16string& name, const VARIANT* fallback) const;
    void SetProperty(const std::u16string& name, const VARIANT& value);
    VARIANT RemoveProperty(const std::u16string& name);
    ScriptPropertyMap& Properties() { return m_properties; }

private:
    // The open document of the path and its first view; null when none.
    void* FindOpenDocument() const;
    // Captures the state of `view` when it is an editor view.
    void CaptureViewState(void* view);

    CString m_strPath;
    EditorViewState m_viewState{};
    int32_t m_nStoredValue = 1;
    ScriptPropertyMap m_properties;
};
