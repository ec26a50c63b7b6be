// The modal Spelling dialog: walks through a document (or the selection)
// word by word, showing each word the spelling engine does not know with
// its suggestions. Its changes are one undo step of the view, handed over
// however the dialog ends.
#pragma once

#include "editor/lines/TextPosition.h"
#include "platform/mfc/CDialog.h"
#include "platform/mfc/CEdit.h"
#include "platform/mfc/CListBox.h"

#include <list>
#include <vector>

class CGroupCommand;
class CSourceDoc;
class CSourceEdit;

class CSpellingDialog : public CDialog {
public:
    enum {
        IDD = 306,
        IDC_NOT_IN_DICTIONARY = 1381,
        IDC_CHANGE_TO = 1380,
        IDC_SUGGESTIONS = 1402,
        IDC_IGNORE = 1373,
        IDC_IGNORE_ALL = 1374,
        IDC_CHANGE = 1375,
        IDC_CHANGE_ALL = 1376,
        IDC_ADD = 1024,
        IDC_SUGGEST = 1378,
        IDC_OPTIONS = 1372,
        IDC_UNDO_LAST = 1403,
        IDC_DICTIONARIES = 1400,
    };
    // The dialog's own check-next message, posted to itself.
    static constexpr UINT kCheckNextMessage = 35169;

    explicit CSpellingDialog(CWnd* pParent = nullptr);
    ~CSpellingDialog() override;

    // With a selection every word of it is checked; without one the whole
    // document, only where the text type is spell-checked.
    void SetRange(CSourceEdit* view);

    // The check from the current position to the next problem word, shown;
    // at the end of the range the closing message and the end.
    void CheckNext();

    TextPosition GetCurrentPosition() const { return m_cur; }
    int GetChangeCount() const;

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

    afx_msg LRESULT OnCheckNextMessage(WPARAM wParam, LPARAM lParam);
    afx_msg void OnIgnore();
    afx_msg void OnIgnoreAll();
    afx_msg void OnChange();
    afx_msg void OnChangeAll();
    afx_msg void OnAdd();
    afx_msg void OnSuggest();
    afx_msg void OnSuggestionChosen();
    afx_msg void OnChangeToEdited();
    afx_msg void OnOptions();
    afx_msg void OnUndoLast();
    afx_msg void OnDictionaries();

private:
    // Empties the fields and the list and asks for the next word.
    void ClearAndContinue();
    // Replaces the text at the current position; whether it was changed.
    bool ReplaceWord(int length, const CString& replacement);
    // The result of a word after the sub-word rule.
    int CheckWordWithSubWords(const CString& word, CString& replacement);
    // The end of the range: other documents, or the end of the dialog.
    bool ContinueWithOtherDocuments();
    // The changes go to the view as one undo step (or are dropped when there
    // are none); the temporary dictionary closes.
    void HandOverChanges();
    CString ItemText(int id) const;

    CSourceEdit* m_pView = nullptr;
    bool m_bSelection = false;
    TextPosition m_cur{0, 0};
    TextPosition m_end{0, 0};
    TextPosition m_start{0, 0};
    bool m_bChangeEdited = false;
    bool m_bAskedAll = false;
    std::list<CSourceDoc*> m_documents;
    CGroupCommand* m_pGroup = nullptr;
    // Where each change of the group began, in the group's order.
    std::vector<TextPosition> m_changeStarts;
    bool m_bEnded = false;

    CEdit m_editWord;
    CEdit m_editChangeTo;
    CListBox m_listSuggestions;
};
