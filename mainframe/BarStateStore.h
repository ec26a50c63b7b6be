// Where the main window's bar and dock layout is kept between runs: the map
// file "Vesk Pro ToolBarStates.map" of the data folder. A value of section S
// and entry E is the map entry "[S]E" (integers as VT_I4, strings as
// VT_BSTR).
//
// When the map file did not exist yet, the layout of an older install is
// read from "Vesk Pro ToolBarStates.ini" beside it until the first save;
// writes always go to the map file, and closing the store deletes the INI
// file once the map file holds the layout.
//
// Writes stay in memory until Save: the file is replaced once, completely,
// so that a crash while the layout is collected cannot cost the stored one.
#pragma once

#include "platform/base/CString.h"

class CXMapFile;

class BarStateStore {
public:
    BarStateStore() = default;
    ~BarStateStore();
    BarStateStore(const BarStateStore&) = delete;
    BarStateStore& operator=(const BarStateStore&) = delete;

    // Opens the named map file (in the data folder for a plain name),
    // creating it when missing; false when even that fails.
    bool Open(LPCTSTR name);
    bool IsOpen() const { return m_map != nullptr; }
    // Set when the map file was missing at Open.
    const CString& LegacyIniPath() const { return m_legacyIni; }

    int ReadInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
    CString ReadString(LPCTSTR section, LPCTSTR entry);
    void WriteInt(LPCTSTR section, LPCTSTR entry, int value);
    void WriteString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);
    // Forgets every value (in memory until Save).
    void RemoveAll();
    // Writes the map file once; the old file stays until the new one is
    // complete.
    void Save();
    // Saves, deletes a legacy INI file that has been carried over and lets
    // go of the map file.
    void Close();

    // The process-wide store while the main window lives, or null.
    static BarStateStore* Current();
    static void SetCurrent(BarStateStore* store);

private:
    static CString Key(LPCTSTR section, LPCTSTR entry);

    CXMapFile* m_map = nullptr;
    CString m_legacyIni;
};
