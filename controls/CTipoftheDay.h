// The "Tip of the Day" dialog: one tip at a time from a plain text file of
// tips, the next one on request, and the place where it stopped kept in the
// profile so that the next showing goes on from there. It also holds the
// "Show Tips on StartUp" choice.
#pragma once

#include "platform/mfc/CDialog.h"

#include <cstdio>

class CTipoftheDay : public CDialog {
    DECLARE_DYNAMIC(CTipoftheDay)
public:
    enum {
        IDD = 108,
        IDC_TIP_FRAME = 1000,
        IDC_STARTUP = 1001,
        IDC_NEXTTIP = 1002,
        IDC_TIP_HEADING = 1004,
        IDC_TIPSTRING = 1362,
        IDB_LIGHTBULB = 106,
    };
    // The longest tip line; the rest of a longer line is never a tip.
    static constexpr int kMaxTipLength = 999;

    // Opens `tipsFile` and reads the tip to show; without a file the tip
    // says so and Next stays disabled.
    explicit CTipoftheDay(const CString& tipsFile, CWnd* pParent = nullptr);
    ~CTipoftheDay() override;

    // The tips file of the program: "Ide/_tips.info" in the documents folder.
    static CString DefaultTipsFile();
    // Where the picture beside the heading comes from.
    static CString PicturePath();

    // Reads the next tip line into m_strTip, wrapping to the first tip at the
    // end; a file without a tip line leaves it empty after one pass.
    void GetNextTipString();

    CString m_strTip;
    int m_bShowAtStartup = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void OnOK() override;
    afx_msg void OnNextTip();
    afx_msg void OnPaint();
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    DECLARE_MESSAGE_MAP()

private:
    // Places the stream at `offset` when a tip line can start there, else at
    // the first byte; false when even that fails.
    bool Seek(long offset);
    void ReportTrouble();

    std::FILE* m_pStream = nullptr;
    RECT m_tipRect{};
    HBITMAP m_picture = nullptr;
};
