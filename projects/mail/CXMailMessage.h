// The script object of one mail message: its 8-bit text, header lookup, the
// body or part lookup of the MIME reader, and the writer members that add
// lines and headers. Text from scripts is taken in the program's default
// code page and given back through the same.
#pragma once

#include "platform/mfc/afxdisp.h"

#include <string>

class CXMailMessage : public CCmdTarget {
    DECLARE_DYNAMIC(CXMailMessage)
public:
    // One reference, held by the creator.
    CXMailMessage();

    const std::string& Text() const { return m_text; }
    bool HasText() const { return m_hasText; }
    void SetText(std::string text);

    // Script members.
    BSTR ToString();
    BSTR GetHeader(LPCTSTR name);
    BSTR GetBody(const VARIANT& contentType);
    void Append(LPCTSTR line);
    void InsertHeader(LPCTSTR header);
    DECLARE_DISPATCH_MAP()

private:
    std::string m_text;
    bool m_hasText = false;
};
