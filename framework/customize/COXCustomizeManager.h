// The customisation manager of the main window: it keeps the state of the
// pages of the Customize dialog and saves it when the program closes. So far
// it has no pages: the main window constructs it, asks it to save at close
// and destroys it.
#pragma once

class COXCustomizeManager {
public:
    COXCustomizeManager() = default;
    COXCustomizeManager(const COXCustomizeManager&) = delete;
    COXCustomizeManager& operator=(const COXCustomizeManager&) = delete;

    // Saves the state of every page; whether all of them saved.
    bool SaveAllPages();
    // How often SaveAllPages ran (closing saves once).
    int SaveCount() const { return m_saveCount; }

private:
    int m_saveCount = 0;
};
