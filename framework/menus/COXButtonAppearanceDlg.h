// The "Button Appearance" dialog: edits the text, the image, the display
// style and the accelerator text of a menu item or toolbar button, and for
// a toolbar's window button its size and where it shows. The caller sets
// the public members before DoModal and reads them back after OK.
#pragma once

#include "controlpack/COXSeparator.h"
#include "framework/customize/COXImageListBox.h"
#include "platform/base/CArray.h"
#include "platform/base/CString.h"
#include "platform/mfc/CComboBox.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CSpinButtonCtrl.h"

class CImageList;

class COXButtonAppearanceDlg : public CDialog {
    DECLARE_DYNAMIC(COXButtonAppearanceDlg)
public:
    enum {
        IDD = 344,
        IDC_STYLE_IMAGE_ONLY = 1159,
        IDC_STYLE_IMAGE_TEXT = 1160,
        IDC_IMAGES = 1161,
        IDC_SEP_IMAGES = 1162,
        IDC_SEP_TEXT = 1163,
        IDC_TEXT = 1164,
        IDC_DROPDOWN = 1166,
        IDC_ACCELERATOR = 1168,
        IDC_HEIGHT = 1169,
        IDC_HEIGHT_SPIN = 1170,
        IDC_WIDTH = 1171,
        IDC_WIDTH_SPIN = 1172,
        IDC_HORZ_DOCKED = 1173,
        IDC_SEP_DISPLAY = 1174,
        IDC_VERT_DOCKED = 1175,
        IDC_FLOATING = 1176,
        IDC_SEP_SIZES = 1177,
    };

    explicit COXButtonAppearanceDlg(CWnd* pParent = nullptr);
    ~COXButtonAppearanceDlg() override;

    // Title lines of the groups of controls.
    COXSeparator m_sepText;
    COXSeparator m_sepImages;
    COXSeparator m_sepCustomSizes;
    COXSeparator m_sepDisplay;
    COXImageListBox m_listImages;
    CString m_sText;
    int m_nImageIndex = -1;
    int m_nStyle = -1;
    BOOL m_bDropDown = FALSE;
    CComboBox m_comboAccelerator;
    int m_nAcceleratorIndex = 0;
    BOOL m_bHorzDocked = FALSE;
    BOOL m_bVertDocked = FALSE;
    BOOL m_bFloating = FALSE;
    int m_nHeight = 0;
    int m_nWidth = 0;
    CSpinButtonCtrl m_spinHeight;
    CSpinButtonCtrl m_spinWidth;
    CArray<CString, LPCTSTR> m_arrAccelerators;
    CImageList* m_pImageList = nullptr;
    BOOL m_bTextOnly = FALSE;
    BOOL m_bNoDropDown = FALSE;
    BOOL m_bNoAccelerator = TRUE;
    BOOL m_bCustomButton = FALSE;

    // The template of dialog 344 (registered under its id on first use).
    static LPCDLGTEMPLATE GetTemplate();

    BOOL OnInitDialog() override;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // Reads the controls back and enables the controls that apply.
    void UpdateEnabling();
    afx_msg void OnStyleClicked();
    DECLARE_MESSAGE_MAP()
};
