/*
 * Shows a font dialog with face, style, size, effects, colour and a live sample, and turns the
 * choice into a LOGFONT or CHARFORMAT. OnInitDialog lists the faces and selects the current font;
 * a new face refills the style and size lists, and changes to the controls end in UpdateSample,
 * which builds the sample font from BuildChoice. The font and colour live in members while there
 * is no window, so the setters work before the dialog opens and the getters after it closes.
 * Heights are in pixels inside and are converted with the screen's pixels per inch.
 */
#include "controls/optiontree/COptionTreeFontSel.h"

#include "controls/optiontree/COptionTreeColorPopUp.h"

#include "platform/base/stringtable.h"
#include "platform/base/wstring.h"
#include "platform/com/oleauto.h"
#include "platform/gdi/text.h"
#include "platform/mfc/CDataExchange.h"
#include "platform/mfc/afxmsg.h"
#include "platform/win/dialogs/dialogs.h"
#include "platform/win/winuser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Style, size and script share one handler for list selections because a new sample is all they
// need. Typing has its own handlers, since typed text must first be matched against the lists.
IMPLEMENT_DYNAMIC(COptionTreeFontSel, CDialog)

BEGIN_MESSAGE_MAP(COptionTreeFontSel, CDialog)
    ON_CBN_SELCHANGE(kFaceBox, OnFaceChanged)
    ON_CBN_EDITCHANGE(kFaceBox, OnFaceEdited)
    ON_CBN_SELCHANGE(kStyleBox, OnStyleOrSizeChanged)
    ON_CBN_SELCHANGE(kSizeBox, OnStyleOrSizeChanged)
    ON_CBN_SELCHANGE(kScriptBox, OnStyleOrSizeChanged)
    ON_CBN_EDITCHANGE(kStyleBox, OnStyleEdited)
    ON_CBN_EDITCHANGE(kSizeBox, OnSizeEdited)
    ON_BN_CLICKED(kStrikeoutBox, OnEffects)
    ON_BN_CLICKED(kUnderlineBox, OnEffects)
    ON_COMMAND(kAccept, OnAccept)
    ON_COMMAND(kFaceOnly, OnFaceOnly)
    ON_COMMAND(kDefaultButton, OnDefault)
    ON_COMMAND(kApplyButton, OnApply)
    ON_MESSAGE(OTREECP_ACCEPT, OnColorAccepted)
END_MESSAGE_MAP()

namespace {

// The four names must stay consecutive and in the order of the table in FillStylesAndSizes, which
// adds its loop index to this id.
constexpr UINT kStyleNames = 65049; // Regular, Bold, Italic, Bold Italic
constexpr UINT kSampleString = 65053;

const vesk::StringTableEntry kStrings[] = {
    {65049, u"Regular"}, {65050, u"Bold"}, {65051, u"Italic"}, {65052, u"Bold Italic"}, {65053, u"AaBbYyZz"},
};

// Built on the first call and kept in a static, so the address given to RegisterDialogTemplate
// stays valid. Positions are in dialog units.
const DLGTEMPLATE& FontDialogTemplate()
{
    static const DLGTEMPLATE dialog = [] {
        using F = COptionTreeFontSel;
        constexpr DWORD tab = WS_VISIBLE | WS_TABSTOP;
        constexpr DWORD label = WS_VISIBLE | SS_LEFT;
        DLGTEMPLATE t;
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;
        t.cx = 292;
        t.cy = 172;
        t.title = u"Font";
        // The order matters: it is the tab order, and a label's Alt key moves to the control that
        // follows it, so each label must stand just before its box.
        t.items = {
            {u"Static", u"&Font:", 148, 7, 7, 98, 9, label},
            {u"ComboBox", u"", F::kFaceBox, 7, 18, 98, 100,
             tab | WS_VSCROLL | CBS_DROPDOWN | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS | CBS_AUTOHSCROLL | CBS_SORT},
            {u"Static", u"Font st&yle:", 149, 112, 7, 72, 9, label},
            {u"ComboBox", u"", F::kStyleBox, 112, 18, 72, 80, tab | WS_VSCROLL | CBS_DROPDOWN},
            {u"Static", u"&Size:", 150, 191, 7, 36, 9, label},
            {u"ComboBox", u"", F::kSizeBox, 191, 18, 36, 100, tab | WS_VSCROLL | CBS_DROPDOWN},
            {u"Button", u"OK", F::kAccept, 235, 18, 50, 14, tab | BS_DEFPUSHBUTTON},
            {u"Button", u"Cancel", F::kFaceOnly, 235, 35, 50, 14, tab},
            {u"Button", u"&Apply", F::kApplyButton, 235, 52, 50, 14, tab},
            {u"Button", u"&Default", F::kDefaultButton, 235, 69, 50, 14, tab},
            {u"Button", u"Effects", 147, 7, 38, 98, 72, WS_VISIBLE | BS_GROUPBOX},
            {u"Button", u"Stri&keout", F::kStrikeoutBox, 13, 50, 80, 10, tab | BS_AUTOCHECKBOX},
            {u"Button", u"&Underline", F::kUnderlineBox, 13, 63, 80, 10, tab | BS_AUTOCHECKBOX},
            {u"Static", u"&Color:", 144, 13, 78, 80, 9, label},
            {u"Button", u"", F::kColorButton, 13, 89, 80, 14, tab | BS_OWNERDRAW},
            {u"Button", u"Sample", 151, 112, 38, 115, 72, WS_VISIBLE | BS_GROUPBOX},
            {u"Static", u"", F::kSampleBox, 118, 50, 103, 54, WS_VISIBLE | SS_OWNERDRAW},
            {u"Static", u"Sc&ript:", 153, 112, 115, 115, 9, label},
            {u"ComboBox", u"", F::kScriptBox, 112, 126, 115, 60, tab | WS_VSCROLL | CBS_DROPDOWNLIST},
        };
        return t;
    }();
    return dialog;
}

bool StartsWithNoCase(const char16_t* text, const char16_t* prefix)
{
    const size_t n = std::char_traits<char16_t>::length(prefix);
    return std::char_traits<char16_t>::length(text) >= n && _wcsnicmp(text, prefix, n) == 0;
}

// What AddFamily needs, passed through the single LPARAM of the enumeration.
struct FaceWalk {
    COptionTreeFontSelFontCombo* combo;
    bool trueTypeOnly;
};

int CALLBACK AddFamily(const LOGFONT* font, const TEXTMETRIC*, DWORD type, LPARAM data)
{
    auto* walk = reinterpret_cast<FaceWalk*>(data);
    // Returning 1 goes on with the enumeration; 0 would stop it at the first skipped face.
    if (walk->trueTypeOnly && !(type & TRUETYPE_FONTTYPE)) return 1;
    // A face already listed (or one whose name begins the same) is not
    // listed again, TrueType or not.
    for (int i = 0; i < walk->combo->GetCount(); ++i) {
        CString listed;
        walk->combo->GetLBText(i, listed);
        if (StartsWithNoCase(listed, font->lfFaceName)) return 1;
    }
    walk->combo->AddFace(*font, type);
    return 1;
}

// Carries the request to AddStylesAndSizes and brings back the styles found. rasterSizes tells
// FillStylesAndSizes that the face brought its own sizes, so the standard list isn't added.
struct StyleWalk {
    DWORD styles = 0;
    bool trueTypeOnly = false;
    COptionTreeFontSelSizeCombo* sizes = nullptr;
    int pixelsPerInch = 96;
    bool rasterSizes = false;
};

int CALLBACK AddStylesAndSizes(const LOGFONT* font, const TEXTMETRIC* metric, DWORD type, LPARAM data)
{
    auto* walk = reinterpret_cast<StyleWalk*>(data);
    const bool bold = font->lfWeight >= FW_BOLD, italic = font->lfItalic != 0;
    // A TrueType face reports its styles here but no sizes, since it scales to any. Bold and
    // italic are noted separately; FillStylesAndSizes combines them.
    if (type & TRUETYPE_FONTTYPE) {
        if (!bold && !italic) walk->styles |= COptionTreeFontSel::kRegular;
        if (italic) walk->styles |= COptionTreeFontSel::kItalic;
        if (bold) walk->styles |= COptionTreeFontSel::kBold;
    } else if (!walk->trueTypeOnly) {
        // Fixed sizes of a raster face (the display lists none today).
        const int points = (metric->tmHeight - metric->tmInternalLeading) * 72 / walk->pixelsPerInch;
        // The point size leaves out the internal leading, but the stored height is the full cell:
        // a cell of 16 with leading 3 at 96 pixels per inch is listed as 13 * 72 / 96 = 9 points
        // with height 16. A positive height asks GDI for a cell height, a negative one for a
        // character height.
        walk->sizes->AddSize(points, metric->tmHeight);
        walk->rasterSizes = true;
        walk->styles |= bold && italic ? COptionTreeFontSel::kBoldItalic
                        : bold         ? COptionTreeFontSel::kBold
                        : italic       ? COptionTreeFontSel::kItalic
                                       : COptionTreeFontSel::kRegular;
    }
    return 1;
}

CString StringResource(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

} // namespace

// The static initializer runs once however many dialogs are made. The constructor calls this
// before the CDialog base gets the IDD, so the template is known by the time it is needed.
void COptionTreeFontSel::RegisterResources()
{
    static const bool registered = [] {
        vesk::RegisterStringTable(kStrings, std::size(kStrings));
        ::RegisterDialogTemplate(nullptr, MAKEINTRESOURCE(IDD), &FontDialogTemplate());
        return true;
    }();
    (void)registered;
}

int COptionTreeFontSel::ScreenPixelsPerInch()
{
    HDC screen = ::GetDC(nullptr);
    const int dpi = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    // The fallback keeps the divisions by this value valid if the screen reports nothing.
    return dpi > 0 ? dpi : 96;
}

CHARFORMAT COptionTreeFontSel::ToCharFormat(const LOGFONT& font, COLORREF color, int pixelsPerInch)
{
    CHARFORMAT format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT | CFM_COLOR | CFM_FACE | CFM_SIZE;
    // A twip is 1/1440 inch, so at 96 pixels per inch one pixel is 15 twips and a height of -16
    // gives 240, or 12 points. The sign is dropped because yHeight has no cell or character
    // distinction.
    format.yHeight = std::abs(font.lfHeight) * (1440 / pixelsPerInch);
    // Only bold or not bold survives the conversion: a weight of 600 comes back from
    // FromCharFormat as FW_NORMAL.
    if (font.lfWeight >= FW_BOLD) format.dwEffects |= CFE_BOLD;
    if (font.lfItalic) format.dwEffects |= CFE_ITALIC;
    if (font.lfUnderline) format.dwEffects |= CFE_UNDERLINE;
    if (font.lfStrikeOut) format.dwEffects |= CFE_STRIKEOUT;
    std::copy(std::begin(font.lfFaceName), std::end(font.lfFaceName), format.szFaceName);
    format.bPitchAndFamily = font.lfPitchAndFamily;
    format.crTextColor = color;
    return format;
}

LOGFONT COptionTreeFontSel::FromCharFormat(const CHARFORMAT& format, int pixelsPerInch)
{
    LOGFONT font{};
    // The reverse step: 240 twips at 96 pixels per inch give 16, negated to ask for a character
    // height. Fields that aren't set below stay zero, the character set among them.
    font.lfHeight = -(format.yHeight * pixelsPerInch / 1440);
    font.lfPitchAndFamily = format.bPitchAndFamily;
    std::copy(std::begin(format.szFaceName), std::end(format.szFaceName), font.lfFaceName);
    font.lfWeight = (format.dwEffects & CFE_BOLD) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (format.dwEffects & CFE_ITALIC) ? 1 : 0;
    font.lfUnderline = (format.dwEffects & CFE_UNDERLINE) ? 1 : 0;
    font.lfStrikeOut = (format.dwEffects & CFE_STRIKEOUT) ? 1 : 0;
    return font;
}

// The comma expression registers the resources before the base is constructed. Both fonts are
// copied, so the caller's needn't outlive the call.
COptionTreeFontSel::COptionTreeFontSel(DWORD options, const LOGFONT& current, const LOGFONT& defaultFont,
                                       COLORREF color, COLORREF defaultColor, CWnd* parent)
    : CDialog((RegisterResources(), IDD), parent), m_current(current), m_default(defaultFont), m_options(options),
      m_color(color), m_defaultColor(defaultColor)
{
}

// Uses the same font as current and default, so the Default button goes back to the font the
// dialog was opened with.
COptionTreeFontSel::COptionTreeFontSel(DWORD options, const LOGFONT& font, COLORREF color, COLORREF defaultColor,
                                       CWnd* parent)
    : COptionTreeFontSel(options, font, font, color, defaultColor, parent)
{
}

COptionTreeFontSel::COptionTreeFontSel(DWORD options, const CHARFORMAT& current, const CHARFORMAT& defaultFont,
                                       COLORREF color, COLORREF defaultColor, CWnd* parent)
    : COptionTreeFontSel(options, FromCharFormat(current, ScreenPixelsPerInch()),
                         FromCharFormat(defaultFont, ScreenPixelsPerInch()), color, defaultColor, parent)
{
}

COptionTreeFontSel::~COptionTreeFontSel() = default;

// Attaches the member objects to the controls. CDialog::OnInitDialog triggers it, so until then
// their m_hWnd is null, which HasControls and the setters test for.
void COptionTreeFontSel::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, kSampleBox, m_sample);
    DDX_Control(dx, kStyleBox, m_style);
    DDX_Control(dx, kSizeBox, m_size);
    DDX_Control(dx, kFaceBox, m_face);
    DDX_Control(dx, kUnderlineBox, m_underlineBox);
    DDX_Control(dx, kStrikeoutBox, m_strikeoutBox);
    DDX_Control(dx, kDefaultButton, m_defaultButton);
    DDX_Control(dx, kApplyButton, m_applyButton);
    DDX_Control(dx, kColorButton, m_colorButton);
}

// Guards the methods that may run before the window exists. The sample isn't among the tested
// controls; UpdateSample checks it separately.
bool COptionTreeFontSel::HasControls() const
{
    return m_face.m_hWnd && m_style.m_hWnd && m_size.m_hWnd && m_underlineBox.m_hWnd && m_strikeoutBox.m_hWnd &&
           m_colorButton.m_hWnd;
}

BOOL COptionTreeFontSel::OnInitDialog()
{
    // Must come first, because it attaches the controls used below.
    CDialog::OnInitDialog();
    m_colorButton.SetColor(m_color);
    m_colorButton.SetDefaultColor(m_defaultColor);
    const bool apply = (m_options & OTREEFS_SHOWAPPLY) != 0;
    const bool restore = (m_options & OTREEFS_SHOWDEFAULT) != 0;
    m_applyButton.ShowWindow(apply ? SW_SHOW : SW_HIDE);
    m_defaultButton.ShowWindow(restore ? SW_SHOW : SW_HIDE);
    // With Apply hidden, Default moves into its place so that no gap is left. MoveWindow wants the
    // parent's client coordinates, hence the conversion from screen coordinates.
    if (restore && !apply) {
        CRect place;
        m_applyButton.GetWindowRect(&place);
        ScreenToClient(&place);
        m_defaultButton.MoveWindow(&place);
    }
    if (m_options & OTREEFS_NOEFFECTS) {
        m_underlineBox.EnableWindow(FALSE);
        m_strikeoutBox.EnableWindow(FALSE);
    }
    if (m_options & OTREEFS_NOCOLOR) m_colorButton.EnableWindow(FALSE);
    if (m_options & OTREEFS_FIXEDFACE) m_face.EnableWindow(FALSE);
    if (m_options & OTREEFS_FIXEDSTYLE) m_style.EnableWindow(FALSE);
    // The single entry is only shown: BuildChoice doesn't read this box.
    if (HWND script = ::GetDlgItem(m_hWnd, kScriptBox)) {
        ::SendMessage(script, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u"Western"));
        ::SendMessage(script, CB_SETCURSEL, 0, 0);
    }
    // The faces must be listed before SelectFont can look for the current one among them.
    FillFaces();
    UpdateSample();
    SelectFont(m_current);
    return TRUE;
}

void COptionTreeFontSel::FillFaces()
{
    if (!HasControls()) return;
    m_face.RemoveAll();
    HDC screen = ::GetDC(nullptr);
    LOGFONT all{};
    // DEFAULT_CHARSET with an empty face name asks for every family in every character set, so one
    // face can arrive several times; AddFamily drops the repeats.
    all.lfCharSet = DEFAULT_CHARSET;
    FaceWalk walk{&m_face, (m_options & OTREEFS_TRUETYPEONLY) != 0};
    ::EnumFontFamiliesEx(screen, &all, AddFamily, reinterpret_cast<LPARAM>(&walk), 0);
    ::ReleaseDC(nullptr, screen);
    m_face.SetCurSel(0);
    // Without a single face there is nothing to choose, so the controls are disabled and the style
    // and size lists aren't filled.
    const bool none = m_face.GetCount() == 0;
    for (CWnd* control : std::initializer_list<CWnd*>{&m_face, &m_size, &m_style, &m_underlineBox, &m_strikeoutBox})
        if (none) control->EnableWindow(FALSE);
    if (!none) FillStylesAndSizes();
}

// Rebuilds both lists for the selected face, then puts back the wanted size and style from
// m_sizeText and m_wantedStyle, which survive the emptying of the lists. Without a selected face
// the lists stay empty and the sample isn't updated.
void COptionTreeFontSel::FillStylesAndSizes()
{
    if (!HasControls()) return;
    m_style.ResetContent();
    m_size.ResetContent();
    const OptionTreeFaceRecord* face = m_face.GetFace(m_face.GetCurSel());
    if (!face) return;
    StyleWalk walk;
    walk.trueTypeOnly = (m_options & OTREEFS_TRUETYPEONLY) != 0;
    walk.sizes = &m_size;
    walk.pixelsPerInch = ScreenPixelsPerInch();
    HDC screen = ::GetDC(nullptr);
    ::EnumFontFamilies(screen, face->font.lfFaceName, AddStylesAndSizes, reinterpret_cast<LPARAM>(&walk));
    ::ReleaseDC(nullptr, screen);
    if (!walk.rasterSizes) {
        // Standard sizes for a scalable face. At 96 pixels per inch 12 points become -(12 * 96 /
        // 72) = -16, and 10 points become -13 after the division drops the fraction.
        for (int points : {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72})
            m_size.AddSize(points, -(points * walk.pixelsPerInch / 72));
    }
    DWORD styles = walk.styles;
    // GDI can embolden and slant a regular face itself, so all four styles are offered then.
    // Otherwise bold italic is added only when the face has both a bold and an italic.
    if (styles & kRegular) styles = kRegular | kBold | kItalic | kBoldItalic;
    else if ((styles & kBold) && (styles & kItalic)) styles |= kBoldItalic;
    m_availableStyles = styles;
    const DWORD order[] = {kRegular, kBold, kItalic, kBoldItalic};
    for (int i = 0; i < 4; ++i) {
        // Compares with the whole value, not just for a common bit, so a style made of several
        // bits is listed only when all of them are present.
        if ((styles & order[i]) == order[i]) {
            const int index = m_style.AddString(StringResource(kStyleNames + static_cast<UINT>(i)));
            m_style.SetItemData(index, order[i]);
        }
    }
    // A size that isn't in the list, such as 13, is kept as plain text in the edit part, and
    // ReadSize works it out from there.
    const int sized = m_size.FindStringExact(-1, m_sizeText);
    if (sized >= 0) m_size.SetCurSel(sized);
    else m_size.SetWindowText(m_sizeText);
    // Takes the first entry with the wanted style, or the top one if this face lacks it.
    int styled = -1;
    for (int i = 0; i < m_style.GetCount() && styled < 0; ++i)
        if (m_style.GetItemData(i) == m_wantedStyle) styled = i;
    m_style.SetCurSel(styled >= 0 ? styled : 0);
    UpdateSample();
}

DWORD COptionTreeFontSel::SelectedStyle() const
{
    const int index = m_style.m_hWnd ? m_style.GetCurSel() : -1;
    // With no selection, as when the typed text matches no style, the font counts as regular.
    return index >= 0 ? static_cast<DWORD>(m_style.GetItemData(index)) : kRegular;
}

// Returns a value for lfHeight: the stored height of the selected or exactly matching entry,
// otherwise one computed from the typed number. Text that isn't a number above zero falls back to
// the first listed size, or to 0 when the list is empty.
LONG COptionTreeFontSel::ReadSize()
{
    if (!m_size.m_hWnd) return 0;
    const int selected = m_size.GetCurSel();
    if (selected >= 0) return m_size.GetHeight(selected);
    CString typed;
    m_size.GetWindowText(typed);
    typed = typed.Left(20);
    const int listed = m_size.FindStringExact(-1, typed);
    if (listed >= 0) return m_size.GetHeight(listed);
    // A typed size: a fixed-point number, rounded to whole points.
    CY cy{};
    LONGLONG points = 0;
    // CY holds the number times 10000, so adding 5000 before dividing rounds to the nearest point:
    // "10.5" is 105000, becomes 110000 and gives 11 points, at 96 pixels per inch a height of -14.
    if (SUCCEEDED(::VarCyFromStr(typed, 0, 0, &cy))) points = (cy.int64 + (cy.int64 >= 0 ? 5000 : -5000)) / 10000;
    if (points <= 0) return m_size.GetCount() > 0 ? m_size.GetHeight(0) : 0;
    return -static_cast<LONG>(points * ScreenPixelsPerInch() / 72);
}

// Assembles the font that the controls show. The selected face's enumerated record replaces the
// current font as a whole, so fields such as the character set fit the face; height, style and
// effects are then laid over it.
LOGFONT COptionTreeFontSel::BuildChoice()
{
    LOGFONT font = m_current;
    if (const OptionTreeFaceRecord* face = m_face.m_hWnd ? m_face.GetFace(m_face.GetCurSel()) : nullptr)
        font = face->font;
    font.lfHeight = ReadSize();
    // Zero lets GDI pick the width that suits the new height.
    font.lfWidth = 0;
    const DWORD style = SelectedStyle();
    // Both tests look at single bits, so a bold italic choice works only if kBoldItalic carries
    // the bits of kBold and of kItalic.
    font.lfWeight = (style & kBold) ? FW_BOLD : FW_NORMAL;
    font.lfItalic = (style & kItalic) ? 1 : 0;
    font.lfUnderline = m_underline ? 1 : 0;
    font.lfStrikeOut = m_strikeout ? 1 : 0;
    return font;
}

void COptionTreeFontSel::SelectFont(const LOGFONT& font)
{
    if (!HasControls()) return;
    // FindString matches by beginning and ignores case. A font that isn't listed falls back to the
    // first face.
    int face = m_face.FindString(-1, font.lfFaceName);
    if (face < 0) face = 0;
    m_face.SetCurSel(face);
    // At 96 pixels per inch a height of -16 gives "12". The size, effects and wanted style must be
    // set before the final FillStylesAndSizes, which reads them and refreshes the sample.
    m_sizeText.Format(u"%d", std::abs(font.lfHeight * 72 / ScreenPixelsPerInch()));
    m_underline = font.lfUnderline != 0;
    m_strikeout = font.lfStrikeOut != 0;
    m_underlineBox.SetCheck(m_underline ? BST_CHECKED : BST_UNCHECKED);
    m_strikeoutBox.SetCheck(m_strikeout ? BST_CHECKED : BST_UNCHECKED);
    const bool bold = font.lfWeight >= FW_BOLD, italic = font.lfItalic != 0;
    m_wantedStyle = bold && italic ? kBoldItalic : bold ? kBold : italic ? kItalic : kRegular;
    FillStylesAndSizes();
}

void COptionTreeFontSel::UpdateSample()
{
    if (!HasControls()) return;
    const LOGFONT font = BuildChoice();
    m_chosenStyle = SelectedStyle();
    // The old font has to be released before the CFont can take a new one. Invalidate then leads
    // through WM_DRAWITEM to DrawSample.
    m_sampleFont.DeleteObject();
    m_sampleFont.CreateFontIndirect(&font);
    if (m_sample.m_hWnd) m_sample.Invalidate();
}

// A custom text goes before the face name when both options are set; with neither, the sample
// string from the table is used.
CString COptionTreeFontSel::GetSampleShown() const
{
    if (m_options & OTREEFS_CUSTOMSAMPLE) return m_sampleText;
    if (m_options & OTREEFS_SAMPLEFACENAME) {
        const OptionTreeFaceRecord* face = m_face.m_hWnd ? m_face.GetFace(m_face.GetCurSel()) : nullptr;
        return face ? CString(face->font.lfFaceName) : CString();
    }
    return StringResource(kSampleString);
}

void COptionTreeFontSel::DrawSample(const DRAWITEMSTRUCT& item)
{
    CDC* dc = CDC::FromHandle(item.hDC);
    CRect r = item.rcItem;
    dc->FillSolidRect(&r, ::GetSysColor(COLOR_BTNFACE));
    if (!m_sampleFont.GetSafeHandle()) return;
    // Restoring the DC at the end deselects m_sampleFont, so that UpdateSample can delete it, and
    // also lifts the clipping.
    const int saved = dc->SaveDC();
    dc->IntersectClipRect(&r);
    dc->SelectObject(&m_sampleFont);
    const COLORREF color = m_colorButton.GetColor();
    // kDefault is a marker and not a colour that can be drawn, so it is replaced by the button's
    // default colour.
    dc->SetTextColor(color == COptionTreeFontSelColorButton::kDefault ? m_colorButton.GetDefaultColor() : color);
    dc->SetBkMode(TRANSPARENT);
    const CString text = GetSampleShown();
    const CSize size = dc->GetTextExtent(text);
    TEXTMETRIC metric{};
    dc->GetTextMetrics(&metric);
    // Text wider than the box starts at its left edge, so the beginning stays visible and the
    // clipping cuts the rest.
    const int x = size.cx < r.Width() ? r.left + (r.Width() - size.cx) / 2 : r.left;
    // Centres the cell vertically: in a box 54 high, ascent 15 and cell height 19 give 19 - 2 = 17
    // below the top.
    const int y = r.top + (r.Height() - metric.tmAscent) / 2 - (metric.tmHeight - metric.tmAscent) / 2;
    dc->TextOut(x, y, text);
    dc->RestoreDC(saved);
}

LRESULT COptionTreeFontSel::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // wParam is the control's id. Other owner-drawn controls, such as the colour button and the
    // face box, go on to the base class.
    if (message == WM_DRAWITEM && wParam == kSampleBox) {
        DrawSample(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
        return TRUE;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

void COptionTreeFontSel::OnFaceChanged()
{
    FillStylesAndSizes();
}

void COptionTreeFontSel::OnFaceEdited()
{
    CString typed;
    m_face.GetWindowText(typed);
    const int exact = m_face.FindStringExact(-1, typed);
    // Acts only on a complete name, so the lists aren't rebuilt for each letter typed on the way
    // to it.
    if (exact >= 0) {
        m_face.SetCurSel(exact);
        FillStylesAndSizes();
    }
}

void COptionTreeFontSel::OnStyleOrSizeChanged()
{
    UpdateSample();
}

void COptionTreeFontSel::OnStyleEdited()
{
    CString typed;
    m_style.GetWindowText(typed);
    const int exact = m_style.FindStringExact(-1, typed);
    if (exact >= 0) m_style.SetCurSel(exact);
    UpdateSample();
}

void COptionTreeFontSel::OnSizeEdited()
{
    CString typed;
    m_size.GetWindowText(typed);
    // Kept so that FillStylesAndSizes can put the typed size back after a change of face.
    m_sizeText = typed;
    const int exact = m_size.FindStringExact(-1, typed);
    if (exact >= 0) m_size.SetCurSel(exact);
    UpdateSample();
}

void COptionTreeFontSel::OnEffects()
{
    m_underline = m_underlineBox.GetCheck() == BST_CHECKED;
    m_strikeout = m_strikeoutBox.GetCheck() == BST_CHECKED;
    UpdateSample();
}

// The arguments aren't needed: DrawSample reads the colour from the button, so a repaint is
// enough.
LRESULT COptionTreeFontSel::OnColorAccepted(WPARAM, LPARAM)
{
    UpdateSample();
    return 0;
}

// The choice is read before EndDialog, while the controls still exist. m_color must be stored as
// well, because GetColor returns it once the button's window is gone.
void COptionTreeFontSel::OnAccept()
{
    m_current = BuildChoice();
    m_color = m_colorButton.GetColor();
    EndDialog(kAccept);
}

// Takes over the selected face's record and the size, but doesn't read the style, the effects or
// the colour. The caller can tell this ending from OnAccept by the result kFaceOnly.
void COptionTreeFontSel::OnFaceOnly()
{
    if (const OptionTreeFaceRecord* face = m_face.GetFace(m_face.GetCurSel())) m_current = face->font;
    m_current.lfHeight = ReadSize();
    m_current.lfWidth = 0;
    EndDialog(kFaceOnly);
}

// Changes only what the controls show; m_current stays as it is until the dialog ends.
void COptionTreeFontSel::OnDefault()
{
    SelectFont(m_default);
    m_colorButton.SetColor(m_defaultColor);
    UpdateSample();
}

// Sends the present choice to the parent and leaves the dialog open, with m_current unchanged.
// lParam points to a local CHARFORMAT or LOGFONT, depending on OTREEFS_APPLYCHARFORMAT, so the
// receiver must copy it before returning. Only the CHARFORMAT carries the colour.
void COptionTreeFontSel::OnApply()
{
    CWnd* parent = GetParent();
    if (!parent) return;
    const LOGFONT font = BuildChoice();
    if (m_options & OTREEFS_APPLYCHARFORMAT) {
        CHARFORMAT format = ToCharFormat(font, m_colorButton.GetColor(), ScreenPixelsPerInch());
        parent->SendMessage(OTREEFS_APPLY, static_cast<WPARAM>(m_applyValue), reinterpret_cast<LPARAM>(&format));
    } else {
        parent->SendMessage(OTREEFS_APPLY, static_cast<WPARAM>(m_applyValue), reinterpret_cast<LPARAM>(&font));
    }
}

// The font comes from m_current, but the colour from GetColor, which follows the button while the
// dialog is open.
void COptionTreeFontSel::GetCharFormat(CHARFORMAT& format) const
{
    format = ToCharFormat(m_current, GetColor(), ScreenPixelsPerInch());
}

COLORREF COptionTreeFontSel::GetColor() const
{
    return m_colorButton.m_hWnd ? m_colorButton.GetColor() : m_color;
}

void COptionTreeFontSel::SetColor(COLORREF color)
{
    m_color = color;
    if (m_colorButton.m_hWnd) m_colorButton.SetColor(color);
}

void COptionTreeFontSel::SetDefaultColor(COLORREF color)
{
    m_defaultColor = color;
    if (m_colorButton.m_hWnd) m_colorButton.SetDefaultColor(color);
}

// Before the dialog opens storing the font is enough, as OnInitDialog selects it. With the
// controls present the faces are listed afresh first, since SelectFont searches that list.
void COptionTreeFontSel::SetCurrentFont(const LOGFONT& font)
{
    m_current = font;
    if (HasControls()) {
        FillFaces();
        SelectFont(font);
        UpdateSample();
    }
}

void COptionTreeFontSel::SetCurrentFont(const CHARFORMAT& format)
{
    SetCurrentFont(FromCharFormat(format, ScreenPixelsPerInch()));
}

// Only stored; the font shows when OnDefault selects it.
void COptionTreeFontSel::SetDefaultFont(const CHARFORMAT& format)
{
    m_default = FromCharFormat(format, ScreenPixelsPerInch());
}
