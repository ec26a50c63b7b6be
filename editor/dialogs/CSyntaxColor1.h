// The Colors dialog: the colours and scriptable flags of the syntax colour
// elements, edited on copies until OK, and the selection colours, which take
// effect at once.
#pragma once

#include "controls/CCustomStatic.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/mfc/CListBox.h"

class CSyntaxColorItem;

class CSyntaxColor1 : public CDialog {
public:
    enum {
        IDD = 1551,
        IDC_ELEMENTS = 1023,
        IDC_COLOR = 1239,
        IDC_SCRIPTABLE = 1241,
        IDC_HILIGHT_COLOR = 1074,
        IDC_TEXT_COLOR = 1075,
        IDC_FONT = 1240,
        IDC_CASE_SENSITIVE = 1273,
        IDC_ELEMENT_SAMPLE = 1078,
        IDC_SELECTION_SAMPLE = 1077,
    };

    explicit CSyntaxColor1(CWnd* pParent = nullptr);
    ~CSyntaxColor1() override;

    // The element the list has selected, or null.
    CSyntaxColorItem* SelectedElement() const;
    // What the element sample shows: its text, text and background colours.
    CString GetSampleText() const { return m_elementSample.m_strText; }
    COLORREF GetSampleTextColor() const { return m_elementSample.m_textColor; }
    COLORREF GetSampleBackColor() const { return m_elementSample.m_backColor; }

    // The colour dialog stands behind this, so that tests can answer it.
    static bool (*s_chooseColor)(CWnd* owner, COLORREF& color);

    CString m_strSelectionSample = u"Selected Text";
    CString m_strElementSample = u"aAbBcC...xXyYzZ";
    int m_bScriptable = 0;
    int m_bCaseSensitive = 0;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;

    afx_msg void OnSelectElement();
    afx_msg void OnOpenKeywords();
    afx_msg void OnScriptable();
    afx_msg void OnColor();
    afx_msg void OnHilightColor();
    afx_msg void OnTextColor();

private:
    void ShowElement(CSyntaxColorItem* element);
    // The selection sample in the current selection colours.
    void ShowSelectionColors();

    CListBox m_list;
    // The two colour samples: the element's and the selection's.
    CCustomStatic m_elementSample;
    CCustomStatic m_selectionSample;
};
