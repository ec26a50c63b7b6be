// The bar's state in the profile: its options as integers in a section of
// their own, its buttons and the places of its custom window buttons as
// binary values beside their sizes, the control's own button set in the
// registry, and once per process the settings of the registered custom
// button types.
//
// Loading reads and checks every value before it changes anything: a value
// cut short, a count or a text longer than the data, bytes left over, a size
// entry that does not match its value, a custom button of a type nobody
// registered, or a button set the control would refuse leave the bar as it
// was, and the load answers FALSE. No exception gets out of a load.
#include "framework/toolbar/COXCoolToolBar.h"

#include "app/shell/CEditorsModule.h"
#include "platform/base/registry.h"
#include "platform/mfc/CArchive.h"
#include "platform/mfc/CArchiveException.h"
#include "platform/mfc/CMemFile.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/commctrl/toolbar.h"

#include <map>
#include <vector>

// Both flags are shared by all bars, as the custom button types are. The first successful save
// writes the types into its own section, and later saves in this process skip them.
BOOL COXCoolToolBar::s_bCustomTypesSaved = FALSE;
BOOL COXCoolToolBar::s_bCustomTypesLoaded = FALSE;

namespace {

constexpr LPCTSTR kTypesEntry = u"Toolbars_CustomButtonsSettings";
// Must stay kTypesEntry with _Size added, because WriteBinary builds the name that way when saving
// and ReadBinary is given this one when loading.
constexpr LPCTSTR kTypesSizeEntry = u"Toolbars_CustomButtonsSettings_Size";

// The options in the order they are written and read.
enum Option {
    // The order ties three places together: this list, kOptionNames and the values array in
    // SaveState. An option added or moved in one must be moved in the others, or values are stored
    // under the wrong names.
    kCool,
    kGripper,
    kSeparator,
    kFlat,
    kList,
    kDropDownArrow,
    kIndent,
    kDefaultTextColor,
    kHotTextColor,
    kTextType,
    kTextRows,
    kMinButtonsWidth,
    kMaxButtonsWidth,
    kCustomizable,
    // Stays last, since it sizes the arrays and ends the loops over the options.
    kOptionCount
};
constexpr LPCTSTR kOptionNames[kOptionCount] = {
    u"Cool",         u"Gripper",          u"Separator",    u"Flat",     u"List",
    u"DropDownArrow", u"Indent",          u"DefaultTextColor", u"HotTextColor", u"TextType",
    u"TextRows",     u"MinButtonsWidth",  u"MaxButtonsWidth", u"Customizable"};

// Command, image, style, has-text and the shortest text (an empty one).
constexpr UINT kLeastButtonBytes = 4 + 4 + 1 + 4 + 4;
constexpr UINT kPositionBytes = 4 + 4;

CString Joined(LPCTSTR a, LPCTSTR b, LPCTSTR c = u"")
{
    CString s(a ? a : u"");
    s += b;
    s += c;
    return s;
}

// The archive that wrote the file must be closed first, because CArchive buffers and the tail
// would otherwise be missing from the copy.
std::vector<BYTE> Bytes(CMemFile& file)
{
    std::vector<BYTE> out(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!out.empty()) file.Read(out.data(), static_cast<UINT>(out.size()));
    return out;
}

// True when the archive has nothing left.
bool AtEnd(CArchive& ar)
{
    BYTE extra = 0;
    // Takes a byte out of the archive when there is one, so this can be asked just once, as the
    // last step of a parse.
    return ar.Read(&extra, 1) == 0;
}

void WriteBinary(CWinApp* app, LPCTSTR section, const CString& entry, std::vector<BYTE>& data)
{
    app->WriteProfileBinary(section, entry, data.data(), static_cast<UINT>(data.size()));
    app->WriteProfileInt(section, entry + u"_Size", static_cast<int>(data.size()));
}

// A binary value beside its size entry: absent when the size entry is; any
// disagreement between the two is damage.
enum class Value { Absent, Read, Damaged };
// The size entry decides first: -1 or no entry is Absent, 0 or another negative number is Damaged.
// A size of 20 beside a value of 16 bytes is Damaged too, although out then holds the 16 bytes, so
// callers must look at the answer before using out.
Value ReadBinary(CWinApp* app, LPCTSTR section, LPCTSTR entry, LPCTSTR sizeEntry, std::vector<BYTE>& out)
{
    out.clear();
    const int size = static_cast<int>(app->GetProfileInt(section, sizeEntry, -1));
    if (size == -1) return Value::Absent;
    if (size <= 0) return Value::Damaged;
    LPBYTE data = nullptr;
    UINT bytes = 0;
    if (!ReadProfileBinary(section, entry, &data, &bytes)) return Value::Damaged;
    out.assign(data, data + bytes);
    // ReadProfileBinary hands over a buffer made with new[], which is ours to free once copied.
    delete[] data;
    return bytes == static_cast<UINT>(size) ? Value::Read : Value::Damaged;
}

// One button as SaveState writes it. When hasText is FALSE, text is not shown but holds the label
// remembered for the button, and is empty if there was none.
struct SavedButton {
    int id = 0;
    int image = 0;
    BYTE style = 0;
    BOOL hasText = FALSE;
    CString text;
};

struct SavedPosition {
    int index = 0;
    UINT id = 0;
};

// Reads the fields in the order SaveState writes them; a change in one needs the same change in
// the other. After a false answer out may be partly filled and must not be used.
bool ParseButtons(std::vector<BYTE>& value, std::vector<SavedButton>& out)
{
    try {
        CMemFile file(value.data(), static_cast<UINT>(value.size()));
        CArchive ar(&file, CArchive::load);
        int count = 0;
        ar >> count;
        // Bounds the count before memory is taken for it. A value of 38 bytes leaves 34 after the
        // count, and at 17 bytes for the least button that allows 2. The subtraction cannot wrap,
        // because reading the count throws when there are fewer than 4 bytes.
        if (count < 0 || static_cast<UINT>(count) > (value.size() - 4) / kLeastButtonBytes) return false;
        out.resize(static_cast<size_t>(count));
        for (SavedButton& b : out) {
            int hasText = 0;
            ar >> b.id >> b.image >> b.style >> hasText;
            if (hasText != 0 && hasText != 1) return false;
            b.hasText = hasText;
            ar >> b.text;
        }
        return AtEnd(ar);
    } catch (CException* e) {
        // MFC exceptions are caught by pointer and must be released through Delete. The parse then
        // ends in false like any other damage.
        e->Delete();
    }
    return false;
}

bool ParsePositions(std::vector<BYTE>& value, std::vector<SavedPosition>& out)
{
    try {
        CMemFile file(value.data(), static_cast<UINT>(value.size()));
        CArchive ar(&file, CArchive::load);
        int count = 0;
        ar >> count;
        // Entries have a fixed size, so the count must match exactly: 28 bytes hold a count and 3
        // entries of 8, and neither a count of 2 nor 30 bytes would pass.
        if (count < 0 || static_cast<UINT>(count) != (value.size() - 4) / kPositionBytes ||
            (value.size() - 4) % kPositionBytes)
            return false;
        out.resize(static_cast<size_t>(count));
        // Starting at -1 also refuses a negative first index, and the comparison below refuses
        // duplicates: 0, 2, 2 fails at the third entry. LoadState relies on this order, since
        // inserting from the lowest index up puts each button where it was saved.
        int last = -1;
        for (SavedPosition& p : out) {
            ar >> p.index >> p.id;
            // Written in ascending order of index.
            if (p.index <= last) return false;
            last = p.index;
        }
        return AtEnd(ar);
    } catch (CException* e) {
        e->Delete();
    }
    return false;
}

// The application keeps a registry key, so the control's button set can be
// kept beside the profile values.
bool RegistryUsable(CWinApp* app)
{
    if (!app || !app->m_pszRegistryKey || !app->m_pszProfileName) return false;
    // Opened just to learn that it can be, and closed again at once.
    HKEY key = app->GetSectionKey(u"");
    if (!key) return false;
    ::RegCloseKey(key);
    return true;
}

bool RegistryValueExists(HKEY appKey, LPCTSTR section, LPCTSTR name)
{
    HKEY key = nullptr;
    if (::RegOpenKeyEx(appKey, section, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    DWORD type = 0, size = 0;
    // With no data buffer the query tells whether the value is there without reading it. appKey
    // stays open, as it belongs to the caller.
    const bool found = ::RegQueryValueEx(key, name, nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
    ::RegCloseKey(key);
    return found;
}

// Restores the saved button set into a hidden control of its own, so that a
// set the control would refuse is known before the bar gives up anything.
// FALSE when refused; else the set's buttons (command and style).
bool ProbeRestore(const TBSAVEPARAMS& params, std::vector<TBBUTTON>& restored)
{
    restored.clear();
    // The probe has no parent and no size and is not shown. It has to be destroyed on both
    // outcomes, after its buttons have been copied out.
    HWND probe = ::CreateWindowEx(0, TOOLBARCLASSNAME, u"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    if (!probe) return false;
    ::SendMessage(probe, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    // FALSE asks the control to restore rather than save, and an answer of 0 means that it refused
    // the set.
    const bool accepted = ::SendMessage(probe, TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&params)) != 0;
    if (accepted) {
        const int count = static_cast<int>(::SendMessage(probe, TB_BUTTONCOUNT, 0, 0));
        restored.resize(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i)
            ::SendMessage(probe, TB_GETBUTTON, static_cast<WPARAM>(i),
                          reinterpret_cast<LPARAM>(&restored[static_cast<size_t>(i)]));
    }
    ::DestroyWindow(probe);
    return accepted;
}

// The control's saved set holds the custom buttons' placeholders already:
// a separator carrying the window's control id at the saved index.
bool IsPlaceholderOf(const TBBUTTON& b, UINT id)
{
    // The style alone is not enough, because a plain separator at the same index must not be taken
    // for the custom button's place.
    return (b.fsStyle & TBSTYLE_SEP) && static_cast<UINT>(b.idCommand) == id;
}

// Reads the types' settings straight into the registered types, each
// object's own data into the object; when anything is wrong (a type nobody
// registered, whose data's length is unknown, ends the reading) every object
// gets back what it had and the types keep their settings.
bool LoadCustomTypes(std::vector<BYTE>& value)
{
    // What an object held before its own data was read, kept in the object's own saved form so
    // that LoadButtonSettings can put it back.
    struct Before {
        COXCustomTBButtonTemplate* object;
        std::vector<BYTE> data;
    };
    std::vector<Before> before;
    std::vector<std::pair<int, OXCUSTOMBUTTONDESCRIPTOR>> read;
    bool sound = false;
    try {
        CMemFile file(value.data(), static_cast<UINT>(value.size()));
        CArchive ar(&file, CArchive::load);
        int count = 0;
        ar >> count;
        // Keeps a damaged count from driving the loop: a value of 64 bytes allows at most (64 - 4)
        // / 20 = 3 types.
        if (count >= 0 && static_cast<UINT>(count) <= (value.size() - 4) / 20) {
            sound = true;
            for (int i = 0; i < count && sound; ++i) {
                UINT id = 0;
                ar >> id;
                const int type = COXCoolToolBar::FindCustomButtonType(id);
                if (type < 0) {
                    sound = false;
                    break;
                }
                // A copy, so the registered type keeps its settings until the whole value has
                // proved sound.
                OXCUSTOMBUTTONDESCRIPTOR d = *COXCoolToolBar::GetCustomButtonType(type);
                ReadCustomButtonSettings(ar, d);
                if (COXCustomTBButtonTemplate* object = d.m_pCBTemplate) {
                    CMemFile keep;
                    {
                        CArchive out(&keep, CArchive::store);
                        object->SaveButtonSettings(out);
                        out.Close();
                    }
                    // Recorded before the object reads anything, so an object whose
                    // LoadButtonSettings throws half way is still put back.
                    before.push_back({object, Bytes(keep)});
                    object->LoadButtonSettings(ar);
                }
                read.emplace_back(type, d);
            }
            if (sound) sound = AtEnd(ar);
        }
    } catch (CException* e) {
        e->Delete();
        sound = false;
    } catch (...) {
        // An object's own code may throw something other than a CException, and the objects
        // already changed must be put back in that case too.
        sound = false;
    }
    if (!sound) {
        // Goes from last to first, so that an object met twice ends with its earliest copy, the
        // state from before the load.
        for (auto it = before.rbegin(); it != before.rend(); ++it) {
            // Each object has a try of its own, so one that fails to take its data back does not
            // keep the others from getting theirs.
            try {
                CMemFile file(it->data.data(), static_cast<UINT>(it->data.size()));
                CArchive in(&file, CArchive::load);
                it->object->LoadButtonSettings(in);
            } catch (CException* e) {
                e->Delete();
            } catch (...) {
            }
        }
        return false;
    }
    // Reached when the value was read to its last byte. The objects already hold their new data,
    // and now the descriptors follow.
    for (auto& [type, d] : read) {
        auto* registered = const_cast<OXCUSTOMBUTTONDESCRIPTOR*>(COXCoolToolBar::GetCustomButtonType(type));
        CopyCustomButtonSettings(d, *registered);
    }
    return true;
}

} // namespace

// Needs an application, a window and both names. The buttons are written for a customisable bar,
// the type settings until one save has succeeded in this process, and the options when bProperties
// is set.
BOOL COXCoolToolBar::SaveState(LPCTSTR lpszSection, LPCTSTR lpszName, BOOL bProperties)
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_hWnd || !lpszSection || !lpszName) return FALSE;
    try {
        if (IsCustomizable(TRUE) || IsCustomizable(FALSE)) {
            if (!RegistryUsable(app)) return FALSE;
            const CString name(lpszName);

            CMemFile buttons;
            {
                CArchive ar(&buttons, CArchive::store);
                const int count = GetCount();
                ar << count;
                for (int i = 0; i < count; ++i) {
                    TBBUTTON b;
                    GetControlButton(i, &b);
                    // The flag tells whether the label shows, and the text is kept either way: a
                    // button showing "Open" writes 1 and "Open", one switched to image only writes
                    // 0 and the remembered "Open", and one never labelled writes 0 and an empty
                    // text.
                    const CString shown = (b.fsStyle & TBSTYLE_SEP) ? CString() : GetButtonText(i);
                    const BOOL hasText = !shown.IsEmpty();
                    ar << b.idCommand << b.iBitmap << b.fsStyle << static_cast<int>(hasText ? 1 : 0);
                    ar << (hasText ? shown : GetRememberedText(static_cast<UINT>(b.idCommand)));
                }
                // Flushes the archive into the memory file, which Bytes reads next.
                ar.Close();
            }
            std::vector<BYTE> data = Bytes(buttons);
            WriteBinary(app, lpszSection, name + u"_ButtonsSettings", data);

            CMemFile positions;
            {
                CArchive ar(&positions, CArchive::store);
                ar << static_cast<int>(m_mapCustomButtons.size());
                for (const auto& [index, d] : m_mapCustomButtons) {
                    const CWnd* window = d.m_pCBTemplate ? d.m_pCBTemplate->GetButtonWindow() : nullptr;
                    // A live window's control id goes before the descriptor's id. LoadState works
                    // out the ids of the buttons on the bar in the same way, which is how a saved
                    // entry finds its window again.
                    const UINT id = window && ::IsWindow(window->m_hWnd) ? static_cast<UINT>(window->GetDlgCtrlID())
                                                                         : d.m_nID;
                    ar << index << id;
                }
                ar.Close();
            }
            data = Bytes(positions);
            WriteBinary(app, lpszSection, name + u"_CustomButtonsPositions", data);

            if (HKEY appKey = app->GetAppRegistryKey()) {
                // The control keeps its set under lpszSection as the value lpszName, beside the
                // two binary entries. LoadState expects all three or none.
                TBSAVEPARAMS params{appKey, lpszSection, lpszName};
                SendMessage(TB_SAVERESTORE, TRUE, reinterpret_cast<LPARAM>(&params));
                ::RegCloseKey(appKey);
            }
        }

        if (!s_bCustomTypesSaved) {
            CMemFile types;
            {
                CArchive ar(&types, CArchive::store);
                const int count = GetCustomButtonTypeCount();
                ar << count;
                for (int i = 0; i < count; ++i) {
                    const OXCUSTOMBUTTONDESCRIPTOR& d = *GetCustomButtonType(i);
                    // For each type the id, the settings and then the object's data, the order in
                    // which LoadCustomTypes reads them. No length is stored for the object's data,
                    // so each object must read back exactly what it wrote.
                    ar << d.m_nID;
                    WriteCustomButtonSettings(d, ar);
                    if (d.m_pCBTemplate) d.m_pCBTemplate->SaveButtonSettings(ar);
                }
                ar.Close();
            }
            std::vector<BYTE> data = Bytes(types);
            WriteBinary(app, lpszSection, kTypesEntry, data);
            // Set after the write, so that a save that throws leaves the types to the next one.
            s_bCustomTypesSaved = TRUE;
        }

        if (bProperties) {
            // The options get a section for each bar: Main and File give Main_File.
            const CString section = Joined(lpszSection, u"_", lpszName);
            // Flat and list are asked of the control itself, while most other options come from
            // the bar's own members.
            const DWORD style = static_cast<DWORD>(SendMessage(TB_GETSTYLE));
            const int values[kOptionCount] = {
                m_bCool,
                m_bGripper,
                m_bSeparator,
                (style & TBSTYLE_FLAT) ? 1 : 0,
                (style & TBSTYLE_LIST) ? 1 : 0,
                GetDropDownArrows(),
                m_nIndent,
                static_cast<int>(m_clrDefaultText),
                static_cast<int>(m_clrHotText),
                m_nTextType,
                static_cast<int>(SendMessage(TB_GETTEXTROWS)),
                m_nMinButtonWidth,
                m_nMaxButtonWidth,
                IsCustomizable(TRUE),
            };
            // LoadState takes -1 for an option that is not there, so a value of -1 written here
            // reads back as no setting and leaves the bar's current one.
            for (int i = 0; i < kOptionCount; ++i) app->WriteProfileInt(section, kOptionNames[i], values[i]);
        }
    } catch (CException* e) {
        e->Delete();
        return FALSE;
    } catch (...) {
        return FALSE;
    }
    return TRUE;
}

BOOL COXCoolToolBar::LoadState(LPCTSTR lpszSection, LPCTSTR lpszName, BOOL bProperties)
{
    CWinApp* app = AfxGetApp();
    if (!app || !m_hWnd || !lpszSection || !lpszName) return FALSE;
    // What a load throws (it reads into the objects of custom types and
    // through the layer) ends it with FALSE; the bar's layout lock is put back.
    const BOOL lock = m_bLayoutLock;
    // Holding the work in a lambda lets one try block around the call catch what it throws,
    // including from the apply steps, and put the layout lock back.
    auto load = [&]() -> BOOL {
        const CString name(lpszName);

        // --- Everything is read and checked first; nothing changes yet.
        int options[kOptionCount];
        // -1 stands for an option that was not found or was not asked for, and the apply steps
        // below pass over it.
        for (int& v : options) v = -1;
        if (bProperties) {
            const CString section = Joined(lpszSection, u"_", lpszName);
            for (int i = 0; i < kOptionCount; ++i)
                options[i] = static_cast<int>(app->GetProfileInt(section, kOptionNames[i], -1));
        }

        std::vector<BYTE> typesValue;
        const Value types =
            s_bCustomTypesLoaded ? Value::Absent : ReadBinary(app, lpszSection, kTypesEntry, kTypesSizeEntry, typesValue);

        std::vector<BYTE> buttonsValue, positionsValue;
        const Value buttons = ReadBinary(app, lpszSection, name + u"_ButtonsSettings",
                                         name + u"_ButtonsSettings_Size", buttonsValue);
        const Value positions = ReadBinary(app, lpszSection, name + u"_CustomButtonsPositions",
                                           name + u"_CustomButtonsPositions_Size", positionsValue);
        // Damage in the type settings is left for later, so that a bar whose own values are bad is
        // refused before the types' one attempt is used up.
        if (buttons == Value::Damaged || positions == Value::Damaged) return FALSE;
        std::vector<SavedButton> savedButtons;
        std::vector<SavedPosition> savedPositions;
        if (buttons == Value::Read && !ParseButtons(buttonsValue, savedButtons)) return FALSE;
        if (positions == Value::Read && !ParsePositions(positionsValue, savedPositions)) return FALSE;

        // The custom buttons on the bar now, by their windows' control ids: a
        // saved one whose window is still here comes back with that window.
        struct SetAside {
            OXCUSTOMBUTTONDESCRIPTOR descriptor;
            bool reusable;
        };
        std::map<UINT, SetAside> setAside;
        for (const auto& [index, d] : m_mapCustomButtons) {
            const CWnd* window = d.m_pCBTemplate ? d.m_pCBTemplate->GetButtonWindow() : nullptr;
            const bool alive = window && ::IsWindow(window->m_hWnd);
            const UINT id = alive ? static_cast<UINT>(window->GetDlgCtrlID()) : d.m_nID;
            // The descriptor is copied now because the buttons are deleted before they are
            // restored. A window counts for reuse when it is alive and its object does not delete
            // itself; alive already implies that there is an object.
            setAside[id] = {d, alive && !d.m_pCBTemplate->IsAutoDelete()};
        }

        const bool registry = RegistryUsable(app);
        const bool saved = buttons == Value::Read || positions == Value::Read;
        bool haveSet = false;
        std::vector<TBBUTTON> restored;
        // Without a usable registry these checks are skipped. The options are still applied then,
        // and a customisable bar gets FALSE at the end.
        if (registry) {
            HKEY appKey = app->GetAppRegistryKey();
            if (!appKey) return FALSE;
            if (RegistryValueExists(appKey, lpszSection, lpszName)) {
                TBSAVEPARAMS params{appKey, lpszSection, lpszName};
                haveSet = true;
                if (!ProbeRestore(params, restored)) {
                    ::RegCloseKey(appKey);
                    return FALSE;
                }
            }
            ::RegCloseKey(appKey);
            // The three are saved together: one without the others is damage.
            if (saved != haveSet || (saved && (buttons != Value::Read || positions != Value::Read))) return FALSE;
            // Every custom button must be one the bar can make again, at an index
            // the bar will have by then.
            std::map<UINT, bool> usable;
            // A copy of the flags, so that the trial run does not use up the windows the real run
            // needs.
            for (const auto& [id, s] : setAside) usable[id] = s.reusable;
            // Plays the restore through on paper. With 4 restored buttons and custom ones saved at
            // 1 and 5, the first insertion makes 5 buttons, so index 5 is the end of the bar and
            // passes, while 6 would be refused.
            std::vector<TBBUTTON> simulated = restored;
            for (const SavedPosition& p : savedPositions) {
                if (p.index > static_cast<int>(simulated.size())) return FALSE;
                auto it = usable.find(p.id);
                const bool reuse = it != usable.end() && it->second;
                if (!reuse && FindCustomButtonType(p.id) < 0) return FALSE;
                // A window can serve one entry. A second entry with the same id needs a registered
                // type to make a new window from.
                if (reuse) it->second = false;
                const auto at = static_cast<size_t>(p.index);
                // The control's set already holds this place, so the number of buttons does not
                // grow.
                if (at < simulated.size() && IsPlaceholderOf(simulated[at], p.id)) continue;
                TBBUTTON placeholder{};
                placeholder.idCommand = static_cast<int>(p.id);
                placeholder.fsStyle = TBSTYLE_SEP;
                simulated.insert(simulated.begin() + p.index, placeholder);
            }
        }

        if (types == Value::Damaged) {
            // Marked as loaded although it failed, so the damaged value refuses one load and later
            // loads in this process pass over it.
            s_bCustomTypesLoaded = TRUE;
            return FALSE;
        }
        if (types == Value::Read) {
            s_bCustomTypesLoaded = TRUE;
            // The last check, because this one changes the registered types when it succeeds; the
            // bar's own values have passed by now.
            if (!LoadCustomTypes(typesValue)) return FALSE;
        }

        // --- Applied: nothing below can fail on what was read.
        BOOL relayout = FALSE;
        // Goes first among the options, because whether the bar is customisable decides below if
        // its buttons are restored at all.
        if (options[kCustomizable] != -1) SetAdvancedCustomizable(options[kCustomizable]);
        if (options[kCool] != -1) m_bCool = options[kCool];
        if (options[kGripper] != -1) m_bGripper = options[kGripper];
        if (options[kSeparator] != -1) m_bSeparator = options[kSeparator];
        // Changes one style bit and leaves the others as the control has them now.
        auto setControlStyle = [this](DWORD bit, int value) {
            const DWORD style = static_cast<DWORD>(SendMessage(TB_GETSTYLE));
            SendMessage(TB_SETSTYLE, 0, static_cast<LPARAM>(value ? (style | bit) : (style & ~bit)));
        };
        if (options[kFlat] != -1) setControlStyle(TBSTYLE_FLAT, options[kFlat]);
        if (options[kList] != -1) {
            setControlStyle(TBSTYLE_LIST, options[kList]);
            relayout = TRUE;
        }
        if (options[kDropDownArrow] != -1) SetDropDownArrows(options[kDropDownArrow]);
        // The member follows when the control has accepted the indent, so the two do not drift
        // apart.
        if (options[kIndent] != -1 && SendMessage(TB_SETINDENT, static_cast<WPARAM>(options[kIndent])))
            m_nIndent = options[kIndent];
        if (options[kDefaultTextColor] != -1) m_clrDefaultText = static_cast<COLORREF>(options[kDefaultTextColor]);
        if (options[kHotTextColor] != -1) m_clrHotText = static_cast<COLORREF>(options[kHotTextColor]);
        if (options[kTextType] != -1 && options[kTextType] != m_nTextType) {
            // Leaving labels alone starts from none.
            if (options[kTextType] == 3) SetButtonTextType(4);
            SetButtonTextType(options[kTextType]);
            relayout = TRUE;
        }
        // Compared with the control's present rows, so that an unchanged value causes no new
        // layout.
        if (options[kTextRows] != -1 && options[kTextRows] != static_cast<int>(SendMessage(TB_GETTEXTROWS))) {
            SendMessage(TB_SETMAXTEXTROWS, static_cast<WPARAM>(options[kTextRows]));
            relayout = TRUE;
        }
        if (options[kMinButtonsWidth] != -1 && options[kMinButtonsWidth] != m_nMinButtonWidth) {
            m_nMinButtonWidth = options[kMinButtonsWidth];
            SetButtonsWidth(m_nMinButtonWidth, m_nMaxButtonWidth);
        }
        if (options[kMaxButtonsWidth] != -1 && options[kMaxButtonsWidth] != m_nMaxButtonWidth) {
            m_nMaxButtonWidth = options[kMaxButtonsWidth];
            SetButtonsWidth(m_nMinButtonWidth, m_nMaxButtonWidth);
            relayout = TRUE;
        }

        BOOL result = TRUE;
        if (IsCustomizable(FALSE) || IsCustomizable(TRUE)) {
            if (!registry) {
                result = FALSE;
            } else if (haveSet) {
                // Held while buttons go and come, and put back before the final layout. The loop
                // below runs from the last index down, because a deletion moves the buttons after
                // it.
                m_bLayoutLock = TRUE;
                // The custom buttons go; those saved come back below.
                for (int i = GetCount() - 1; i >= 0; --i)
                    if (IsCustomButton(i)) SendMessage(TB_DELETEBUTTON, static_cast<WPARAM>(i));
                if (HKEY appKey = app->GetAppRegistryKey()) {
                    TBSAVEPARAMS params{appKey, lpszSection, lpszName};
                    // The probe has already accepted this same set, and the result shows in the
                    // buttons looked up next.
                    SendMessage(TB_SAVERESTORE, FALSE, reinterpret_cast<LPARAM>(&params));
                    ::RegCloseKey(appKey);
                }
                for (const SavedButton& b : savedButtons) {
                    if (b.style & TBSTYLE_SEP) continue;
                    // Matched by command, not by place: the control's set fixes the order, and
                    // these entries add image, style and label. A command that is not on the bar
                    // is passed over.
                    const int index = CommandToIndex(static_cast<UINT>(b.id));
                    if (index < 0) continue;
                    TBBUTTON now;
                    GetControlButton(index, &now);
                    // MFC's style word uses the enabled bit the other way round, as disabled, so
                    // it is flipped: state 0x04, enabled, becomes 0, and 0 becomes 0x04. The state
                    // is the button's present one, while style and image are the saved ones.
                    SetButtonInfo(index, static_cast<UINT>(b.id), MAKELONG(b.style, now.fsState ^ TBSTATE_ENABLED),
                                  b.image);
                    if (b.hasText) {
                        SetButtonText(index, b.text);
                    } else {
                        // Saved without a label: none now either (the control's
                        // set keeps the label a button of that command has now).
                        if (!GetButtonText(index).IsEmpty()) SetButtonText(index, u"");
                        // Not shown, but remembered, so that Image and Text can bring back the
                        // user's label after a restart.
                        if (!b.text.IsEmpty()) m_mapRememberedText[static_cast<UINT>(b.id)] = b.text;
                    }
                }
                LPCTSTR windowClass = AfxRegisterWndClass(CS_DBLCLKS);
                for (const SavedPosition& p : savedPositions) {
                    const int type = FindCustomButtonType(p.id);
                    TBBUTTON there;
                    // True when the control's set has put this button's separator back and no
                    // custom button has been attached to it yet.
                    const bool standing = p.index < GetCount() && GetControlButton(p.index, &there) &&
                                          IsPlaceholderOf(there, p.id) && !IsCustomButton(p.index);
                    auto it = setAside.find(p.id);
                    bool reuse = false;
                    if (it != setAside.end() && it->second.reusable) {
                        // Used up at the first match, as in the trial run, so that a repeated id
                        // gets a window of its own.
                        it->second.reusable = false;
                        // Its object may have let the window go with the button.
                        const COXCustomTBButtonTemplate* object = it->second.descriptor.m_pCBTemplate;
                        const CWnd* window = object ? object->GetButtonWindow() : nullptr;
                        reuse = window && ::IsWindow(window->m_hWnd);
                    }
                    if (reuse) {
                        // The window still stands: it goes back over its placeholder.
                        OXCUSTOMBUTTONDESCRIPTOR d = it->second.descriptor;
                        // The set-aside copy is older than the type settings loaded above, so it
                        // takes them over before it goes back.
                        if (type >= 0) CopyCustomButtonSettings(*GetCustomButtonType(type), d);
                        if (!standing) {
                            TBBUTTON placeholder{};
                            // For a separator the control reads iBitmap as the width in pixels,
                            // which keeps room for the window.
                            placeholder.iBitmap = d.m_nWidth;
                            placeholder.idCommand = static_cast<int>(p.id);
                            placeholder.fsStyle = TBSTYLE_SEP;
                            placeholder.iString = -1;
                            if (!SendMessage(TB_INSERTBUTTONA, static_cast<WPARAM>(p.index),
                                             reinterpret_cast<LPARAM>(&placeholder)))
                                continue;
                        }
                        SetCustomButton(p.index, d);
                        continue;
                    }
                    if (!standing) {
                        // Neither window nor placeholder is left, so the button is made anew from
                        // its type. The checks above made sure that a button without a reusable
                        // window has a registered one.
                        InsertCustomButton(p.index, type, WS_CHILD | WS_VISIBLE, 0, windowClass, u"");
                        continue;
                    }
                    OXCUSTOMBUTTONDESCRIPTOR d;
                    // The placeholder stands but its window is gone, so just the window is made
                    // and attached; inserting the button would add a second separator.
                    if (CreateCustomButtonWindow(type, d, WS_CHILD | WS_VISIBLE, 0, windowClass, u""))
                        SetCustomButton(p.index, d);
                }
                // Applied once all the buttons stand, so that the restored ones follow the text
                // type too.
                SetButtonTextType(m_nTextType);
            }
        }
        // Back to the caller's value before the layout below; a lock that was already on stays on.
        m_bLayoutLock = lock;

        if (relayout) {
            if (SendMessage(TB_GETTEXTROWS)) {
                UpdateButtonSizes();
            } else {
                // Without text rows the size comes from the image plus a margin: an image of 16 by
                // 15 gives a button of 24 by 21.
                SetSizes(CSize(m_sizeImage.cx + 8, m_sizeImage.cy + 6), m_sizeImage);
                SendMessage(TB_AUTOSIZE);
            }
            RedrawToolBar(TRUE, FALSE);
        } else {
            // The button sizes need no new layout here, but the placeholders may have moved, and
            // the custom windows have to follow them.
            RepositionCustomButtons(0, -1);
        }
        return result;
    };
    try {
        return load();
    } catch (CException* e) {
        e->Delete();
    } catch (...) {
    }
    // Reached when the load threw, possibly with the lock still on.
    m_bLayoutLock = lock;
    return FALSE;
}
