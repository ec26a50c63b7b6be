// The designer's read-only guard: while its flag is set it blocks the keys
// that would change the page (a key press, Delete and Backspace going down or
// up) and counts them; the second blocked key of its life raises the
// application notice "ModifyingReadOnlyFile" once.
#pragma once

#include <functional>

class CXHtmlDesignerPopup {
public:
    // What a key event is to the guard.
    enum class KeyEvent { Press, Down, Up };

    // `notice` is called with the notice's name when it is due (may be empty).
    explicit CXHtmlDesignerPopup(std::function<void(const char16_t*)> notice = {}) : m_notice(std::move(notice)) {}
    // Posts the application notice to the main window, when there is one:
    // the key that raised it is still being handled.
    static void PostNotice(const char16_t* notice);

    void SetReadOnly(bool readOnly) { m_bReadOnly = readOnly; }
    bool IsReadOnly() const { return m_bReadOnly; }
    // Whether the event is kept from the page (virtual key code for Down and Up).
    bool BlocksKey(KeyEvent event, unsigned keyCode);
    int BlockedKeys() const { return m_nBlocked; }

private:
    std::function<void(const char16_t*)> m_notice;
    bool m_bReadOnly = false;
    int m_nBlocked = 0;
};
