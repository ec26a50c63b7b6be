// The option tree item whose value is free text typed into an in-place
// edit box. The edit lives hidden over the value area, shows and takes the
// focus when the item is activated, and commits when the focus moves
// elsewhere in the tree or Enter is pressed; while hidden the item draws the
// text itself. Options make it a password, multi-line or numeric field.
#pragma once

#include "controls/optiontree/COptionTreeItem.h"

#include "platform/mfc/CEdit.h"

constexpr DWORD OTREEED_NUMERIC = 0x200;
constexpr DWORD OTREEED_PASSWORD = 0x400;
constexpr DWORD OTREEED_MULTILINE = 0x40000;

class COptionTreeItemEdit : public CEdit, public COptionTreeItem {
    DECLARE_DYNAMIC(COptionTreeItemEdit)
public:
    static constexpr int kMultiLineHeight = 75;

    COptionTreeItemEdit();
    ~COptionTreeItemEdit() override;

    // Makes the edit window; needs the owner tree (insert the item first).
    // Clears the options: set them afterwards.
    BOOL CreateEditItem();

    void SetEditText(const CString& text);
    BOOL GetEditText(CString& text) const;
    void SetOption(DWORD options, BOOL set);
    BOOL GetOption(DWORD options) const { return (m_options & options) != 0; }
    void ApplyOptions();

    BOOL ReadFloat(float& value) const;
    BOOL ReadDouble(double& value) const;
    BOOL ReadLong(long& value) const;
    BOOL ReadInt(int& value) const;
    BOOL ReadDword(DWORD& value) const;
    void WriteDouble(double value);
    void WriteFloat(float value);
    void WriteInt(int value);
    void WriteLong(long value);
    void WriteDword(DWORD value);
    // Whether the text is a number the reads accept.
    static BOOL IsNumericText(const CString& text);

    BOOL HasEditFocus() const { return m_hasFocus; }

    // --- COptionTreeItem
    void DrawValueArea(CDC* dc, const RECT* value) override;
    void ShowEditWindow() override;
    void MoveEditWindow() override;
    void RefreshEditWindow() override;
    void StoreEditValue() override;
    void DestroyEditWindow() override;
    void HandleDeselected() override;

protected:
    afx_msg void OnSetFocus(CWnd* old);
    afx_msg void OnKillFocus(CWnd* next);
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    DECLARE_MESSAGE_MAP()

private:
    bool ReadableText(CString& text) const;
    void PlaceAtValue(BOOL repaint);

    DWORD m_options = 0;
    BOOL m_hasFocus = FALSE;
};
