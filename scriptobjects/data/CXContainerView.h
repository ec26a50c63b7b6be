// The script object "ContainerView": handed to a parse script so that it can
// add outline items for one file under a parent item. Items go to the
// receiver (the class view's worker state, not owned); the file's Editor
// object is made on first use and held.
#pragma once

#include "platform/mfc/afxdisp.h"

class OutlineItemReceiver;

class CXContainerView : public CCmdTarget {
    DECLARE_DYNAMIC(CXContainerView)
public:
    // One reference, held by the creator.
    CXContainerView(OutlineItemReceiver* receiver, long parentItem, const CString& path);
    ~CXContainerView() override;

    BSTR GetType();
    VARIANT GetEditor();
    VARIANT AddItem(LPCTSTR label, long line, const VARIANT& parent, const VARIANT& image);
    VARIANT AddItemSpecial(LPCTSTR label, long line, const VARIANT& parent, const VARIANT& image);
    BSTR GetLabel();
    VARIANT GetParentItem();
    VARIANT GetNextItem();
    VARIANT GetFirstChildItem();
    VARIANT GetLastItem();
    long GetEditorLineNumber();
    BSTR GetPath();

    DECLARE_DISPATCH_MAP()

private:
    VARIANT Add(LPCTSTR label, long line, const VARIANT& parent, const VARIANT& image);

    OutlineItemReceiver* m_receiver;
    long m_parentItem;
    CString m_path;
    IDispatch* m_editor = nullptr;
};
