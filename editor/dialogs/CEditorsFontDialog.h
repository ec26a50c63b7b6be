// The font dialog of the editor, printer and output-panel font commands:
// the framework's font dialog started from a rich-edit character format,
// whose choice comes back as one (GetCharFormat).
#pragma once

#include "platform/mfc/CFontDialog.h"

class CEditorsFontDialog : public CFontDialog {
    DECLARE_DYNAMIC(CEditorsFontDialog)
public:
    explicit CEditorsFontDialog(const CHARFORMAT& charformat, DWORD flags = CF_SCREENFONTS, CDC* printer = nullptr,
                                CWnd* parent = nullptr);
};
