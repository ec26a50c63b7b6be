// The browser application a script starts with
// Host.createObject("InternetExplorer"): a small object of the program's own
// that shows pages in the user's browser through the desktop's opener. It
// answers the members a script uses to show a page (Navigate, Navigate2,
// Visible, LocationURL, Busy, Quit) and has the browser's DWebBrowserEvents
// connection point; it fires no events.
#pragma once

#include "platform/com/ConnectionPointContainer.h"
#include "platform/com/DispatchObject.h"

#include <string>

// The class of the browser application in the program's class table.
constexpr CLSID CLSID_InternetExplorer = {0x0002DF01, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

class CWebBrowserApplication final : public DispatchObject {
public:
    // One reference, the caller's.
    CWebBrowserApplication();

    // Registers the class once per process, so that CoCreateInstance of
    // CLSID_InternetExplorer makes one of these.
    static void RegisterType();

    // Hands the address (a URL, or a path of a file or folder) to the
    // desktop's opener and remembers it; a missing file, a program or an
    // address no handler takes throws the script error that names it.
    void Navigate(const std::u16string& address);
    // The application ends: it lets go of every connected sink.
    void Quit();

    const std::u16string& LocationURL() const { return m_location; }
    bool Visible() const { return m_visible; }
    ConnectionPointContainer& Points() { return m_points; }

protected:
    ~CWebBrowserApplication() override;
    HRESULT QueryExtraInterface(REFIID riid, void** ppv) override;

private:
    ConnectionPointContainer m_points;
    std::u16string m_location;
    bool m_visible = false;
};
