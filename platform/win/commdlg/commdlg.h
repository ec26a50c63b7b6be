// Common dialogs: file open and save (GetOpenFileName, GetSaveFileName), with
// their records, flags, notifications and messages, and CommDlgExtendedError.
//
// The dialogs are built from the layer's dialog manager and standard
// controls. An explorer-style hook runs as a child dialog of the common
// dialog (its WM_INITDIALOG gets the OPENFILENAME pointer); notifications
// come to it as WM_NOTIFY with an OFNOTIFY, and it sends the CDM_ messages to
// its parent. Paths use '/' here; typed names accept '\' and '~'.
#pragma once

#include "platform/gdi/gdidefs.h"
#include "platform/win/dialogs/dialogs.h"

// ---------------------------------------------------------------------------
// Extended errors
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_GENERALCODES = 0x0000;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD CDERR_NOTEMPLATE = 0x0003;
constexpr DWORD CDERR_NOHINSTANCE = 0x0004;
constexpr DWORD CDERR_LOADSTRFAILURE = 0x0005;
constexpr DWORD CDERR_FINDRESFAILURE = 0x0006;
constexpr DWORD CDERR_LOADRESFAILURE = 0x0007;
constexpr DWORD CDERR_LOCKRESFAILURE = 0x0008;
constexpr DWORD CDERR_MEMALLOCFAILURE = 0x0009;
constexpr DWORD CDERR_MEMLOCKFAILURE = 0x000A;
constexpr DWORD CDERR_NOHOOK = 0x000B;
constexpr DWORD FNERR_FILENAMECODES = 0x3000;
constexpr DWORD FNERR_SUBCLASSFAILURE = 0x3001;
constexpr DWORD FNERR_INVALIDFILENAME = 0x3002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// The error of the last common dialog call of this thread (0: none, or the
// user cancelled).
DWORD CommDlgExtendedError();

// ---------------------------------------------------------------------------
// File dialogs
constexpr DWORD OFN_READONLY = 0x00000001;
constexpr DWORD OFN_OVERWRITEPROMPT = 0x00000002;
constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_NOCHANGEDIR = 0x00000008;
constexpr DWORD OFN_SHOWHELP = 0x00000010;
constexpr DWORD OFN_ENABLEHOOK = 0x00000020;
constexpr DWORD OFN_ENABLETEMPLATE = 0x00000040;
constexpr DWORD OFN_ENABLETEMPLATEHANDLE = 0x00000080;
constexpr DWORD OFN_NOVALIDATE = 0x00000100;
constexpr DWORD OFN_ALLOWMULTISELECT = 0x00000200;
constexpr DWORD OFN_EXTENSIONDIFFERENT = 0x00000400;
constexpr DWORD OFN_PATHMUSTEXIST = 0x00000800;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_CREATEPROMPT = 0x00002000;
constexpr DWORD OFN_SHAREAWARE = 0x00004000;
constexpr DWORD OFN_NOREADONLYRETURN = 0x00008000;
constexpr DWORD OFN_NOTESTFILECREATE = 0x00010000;
constexpr DWORD OFN_NONETWORKBUTTON = 0x00020000;
constexpr DWORD OFN_NOLONGNAMES = 0x00040000;
constexpr DWORD OFN_EXPLORER = 0x00080000;
constexpr DWORD OFN_NODEREFERENCELINKS = 0x00100000;
constexpr DWORD OFN_LONGNAMES = 0x00200000;
constexpr DWORD OFN_ENABLEINCLUDENOTIFY = 0x00400000;
constexpr DWORD OFN_ENABLESIZING = 0x00800000;
constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;
constexpr DWORD OFN_FORCESHOWHIDDEN = 0x10000000;

using LPOFNHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAME {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance; // with OFN_ENABLETEMPLATEHANDLE: an LPCDLGTEMPLATE
    LPCWSTR lpstrFilter;  // "Text\0*.txt;*.log\0All\0*.*\0\0"
    LPWSTR lpstrCustomFilter;
    DWORD nMaxCustFilter;
    DWORD nFilterIndex; // 1-based
    LPWSTR lpstrFile;
    DWORD nMaxFile;
    LPWSTR lpstrFileTitle;
    DWORD nMaxFileTitle;
    LPCWSTR lpstrInitialDir;
    LPCWSTR lpstrTitle;
    DWORD Flags;
    WORD nFileOffset;
    WORD nFileExtension;
    LPCWSTR lpstrDefExt;
    LPARAM lCustData;
    LPOFNHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    void* pvReserved;
    DWORD dwReserved;
    DWORD FlagsEx;
};
using OPENFILENAMEW = OPENFILENAME;
using LPOPENFILENAME = OPENFILENAME*;
using LPOPENFILENAMEW = OPENFILENAME*;

BOOL GetOpenFileName(LPOPENFILENAME ofn);
BOOL GetSaveFileName(LPOPENFILENAME ofn);

// Notifications to the hook (WM_NOTIFY, lParam an OFNOTIFY*).
constexpr UINT CDN_FIRST = 0U - 601U;
constexpr UINT CDN_LAST = 0U - 699U;
constexpr UINT CDN_INITDONE = CDN_FIRST - 0;
constexpr UINT CDN_SELCHANGE = CDN_FIRST - 1;
constexpr UINT CDN_FOLDERCHANGE = CDN_FIRST - 2;
constexpr UINT CDN_SHAREVIOLATION = CDN_FIRST - 3;
constexpr UINT CDN_HELP = CDN_FIRST - 4;
constexpr UINT CDN_FILEOK = CDN_FIRST - 5;
constexpr UINT CDN_TYPECHANGE = CDN_FIRST - 6;
constexpr UINT CDN_INCLUDEITEM = CDN_FIRST - 7;

struct OFNOTIFY {
    NMHDR hdr;
    LPOPENFILENAME lpOFN;
    LPWSTR pszFile; // CDN_SHAREVIOLATION: the file
};
using LPOFNOTIFY = OFNOTIFY*;

// Messages a hook sends to the dialog (its parent). The GET messages take
// the buffer size in characters in wParam and the buffer in lParam and
// answer the size needed, terminator included, or a negative number.
constexpr UINT CDM_FIRST = WM_USER + 100;
constexpr UINT CDM_LAST = WM_USER + 200;
constexpr UINT CDM_GETSPEC = CDM_FIRST + 0;
constexpr UINT CDM_GETFILEPATH = CDM_FIRST + 1;
constexpr UINT CDM_GETFOLDERPATH = CDM_FIRST + 2;
constexpr UINT CDM_GETFOLDERIDLIST = CDM_FIRST + 3;
constexpr UINT CDM_SETCONTROLTEXT = CDM_FIRST + 4;
constexpr UINT CDM_HIDECONTROL = CDM_FIRST + 5;
constexpr UINT CDM_SETDEFEXT = CDM_FIRST + 6;

// Ids of the standard controls of the file dialog (for CDM_SETCONTROLTEXT,
// CDM_HIDECONTROL and GetDlgItem on the hook's parent).
constexpr int chx1 = 0x0410; // read-only box
constexpr int stc2 = 0x0441; // "Files of type" label
constexpr int stc3 = 0x0442; // "File name" label
constexpr int stc4 = 0x0443; // "Look in" label
constexpr int cmb1 = 0x0470; // file types
constexpr int cmb2 = 0x0471; // folders (look in)
constexpr int cmb13 = 0x047C;
constexpr int edt1 = 0x0480; // file name
constexpr int lst1 = 0x0460; // files and folders
constexpr int psh1 = 0x0400; // up one level
constexpr int stc32 = 0x045F;

// ---------------------------------------------------------------------------
// Colour dialog: 48 basic colours, 16 custom colours kept by the caller, and
// red/green/blue fields for any colour.
constexpr DWORD CC_RGBINIT = 0x00000001;
constexpr DWORD CC_FULLOPEN = 0x00000002;
constexpr DWORD CC_PREVENTFULLOPEN = 0x00000004;
constexpr DWORD CC_SHOWHELP = 0x00000008;
constexpr DWORD CC_ENABLEHOOK = 0x00000010;
constexpr DWORD CC_ENABLETEMPLATE = 0x00000020;
constexpr DWORD CC_ENABLETEMPLATEHANDLE = 0x00000040;
constexpr DWORD CC_SOLIDCOLOR = 0x00000080;
constexpr DWORD CC_ANYCOLOR = 0x00000100;

using LPCCHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSECOLOR {
    DWORD lStructSize;
    HWND hwndOwner;
    HWND hInstance;
    COLORREF rgbResult;
    COLORREF* lpCustColors; // 16 colours, in and out
    DWORD Flags;
    LPARAM lCustData;
    LPCCHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};
using CHOOSECOLORW = CHOOSECOLOR;
using LPCHOOSECOLOR = CHOOSECOLOR*;

BOOL ChooseColor(LPCHOOSECOLOR cc);

// Ids of the colour dialog's controls.
constexpr int COLOR_RED = 706;
constexpr int COLOR_GREEN = 707;
constexpr int COLOR_BLUE = 708;
constexpr int COLOR_CURRENT = 709;
constexpr int COLOR_ADD = 712;
constexpr int COLOR_BOX1 = 720;     // first basic colour; 48 follow in order
constexpr int COLOR_CUSTOM1 = 721 + 47; // first custom colour; 16 follow

// ---------------------------------------------------------------------------
// Folder browsing. An item id list here is one allocated record holding a
// path: free it with CoTaskMemFree (it is plain malloc memory) or ILFree.
struct ITEMIDLIST;
using LPITEMIDLIST = ITEMIDLIST*;
using LPCITEMIDLIST = const ITEMIDLIST*;
using PIDLIST_ABSOLUTE = ITEMIDLIST*;
using PCIDLIST_ABSOLUTE = const ITEMIDLIST*;

using BFFCALLBACK = int (*)(HWND, UINT, LPARAM, LPARAM);

struct BROWSEINFO {
    HWND hwndOwner;
    LPCITEMIDLIST pidlRoot; // null: the file system root
    LPWSTR pszDisplayName;  // MAX_PATH: the chosen folder's name
    LPCWSTR lpszTitle;
    UINT ulFlags;
    BFFCALLBACK lpfn;
    LPARAM lParam;
    int iImage;
};
using BROWSEINFOW = BROWSEINFO;
using LPBROWSEINFO = BROWSEINFO*;

constexpr UINT BIF_RETURNONLYFSDIRS = 0x00000001;
constexpr UINT BIF_DONTGOBELOWDOMAIN = 0x00000002;
constexpr UINT BIF_STATUSTEXT = 0x00000004;
constexpr UINT BIF_RETURNFSANCESTORS = 0x00000008;
constexpr UINT BIF_EDITBOX = 0x00000010;
constexpr UINT BIF_VALIDATE = 0x00000020;
constexpr UINT BIF_NEWDIALOGSTYLE = 0x00000040;
constexpr UINT BIF_USENEWUI = BIF_NEWDIALOGSTYLE | BIF_EDITBOX;
constexpr UINT BIF_BROWSEINCLUDEURLS = 0x00000080;
constexpr UINT BIF_NONEWFOLDERBUTTON = 0x00000200;
constexpr UINT BIF_BROWSEFORCOMPUTER = 0x00001000;
constexpr UINT BIF_BROWSEINCLUDEFILES = 0x00004000;

// Callback messages (to lpfn) and messages to the browse dialog.
constexpr UINT BFFM_INITIALIZED = 1;
constexpr UINT BFFM_SELCHANGED = 2;
constexpr UINT BFFM_VALIDATEFAILED = 4;
constexpr UINT BFFM_SETSTATUSTEXT = WM_USER + 104;
constexpr UINT BFFM_ENABLEOK = WM_USER + 101;
constexpr UINT BFFM_SETSELECTION = WM_USER + 103; // wParam TRUE: lParam is a path
constexpr UINT BFFM_SETOKTEXT = WM_USER + 105;
constexpr UINT BFFM_SETEXPANDED = WM_USER + 106;

// Null when cancelled.
LPITEMIDLIST SHBrowseForFolder(LPBROWSEINFO bi);
// The path of an id list into a MAX_PATH buffer.
BOOL SHGetPathFromIDList(LPCITEMIDLIST pidl, LPWSTR path);
// An id list of a path (null when it does not exist); free it as above.
LPITEMIDLIST ILCreateFromPath(LPCWSTR path);
void ILFree(LPITEMIDLIST pidl);

// ---------------------------------------------------------------------------
// Font dialog: faces from the font enumeration, style, size, effects and a
// sample.
constexpr DWORD CF_SCREENFONTS = 0x00000001;
constexpr DWORD CF_PRINTERFONTS = 0x00000002;
constexpr DWORD CF_BOTH = CF_SCREENFONTS | CF_PRINTERFONTS;
constexpr DWORD CF_SHOWHELP = 0x00000004;
constexpr DWORD CF_ENABLEHOOK = 0x00000008;
constexpr DWORD CF_ENABLETEMPLATE = 0x00000010;
constexpr DWORD CF_ENABLETEMPLATEHANDLE = 0x00000020;
constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
constexpr DWORD CF_USESTYLE = 0x00000080;
constexpr DWORD CF_EFFECTS = 0x00000100;
constexpr DWORD CF_APPLY = 0x00000200;
constexpr DWORD CF_ANSIONLY = 0x00000400;
constexpr DWORD CF_SCRIPTSONLY = CF_ANSIONLY;
constexpr DWORD CF_NOVECTORFONTS = 0x00000800;
constexpr DWORD CF_NOSIMULATIONS = 0x00001000;
constexpr DWORD CF_LIMITSIZE = 0x00002000;
constexpr DWORD CF_FIXEDPITCHONLY = 0x00004000;
constexpr DWORD CF_WYSIWYG = 0x00008000;
constexpr DWORD CF_FORCEFONTEXIST = 0x00010000;
constexpr DWORD CF_SCALABLEONLY = 0x00020000;
constexpr DWORD CF_TTONLY = 0x00040000;
constexpr DWORD CF_NOFACESEL = 0x00080000;
constexpr DWORD CF_NOSTYLESEL = 0x00100000;
constexpr DWORD CF_NOSIZESEL = 0x00200000;
constexpr DWORD CF_SELECTSCRIPT = 0x00400000;
constexpr DWORD CF_NOSCRIPTSEL = 0x00800000;
constexpr DWORD CF_NOVERTFONTS = 0x01000000;
constexpr DWORD CFERR_CHOOSEFONTCODES = 0x2000;
constexpr DWORD CFERR_NOFONTS = 0x2001;
constexpr DWORD CFERR_MAXLESSTHANMIN = 0x2002;

constexpr WORD SIMULATED_FONTTYPE = 0x8000;
constexpr WORD PRINTER_FONTTYPE = 0x4000;
constexpr WORD SCREEN_FONTTYPE = 0x2000;
constexpr WORD BOLD_FONTTYPE = 0x0100;
constexpr WORD ITALIC_FONTTYPE = 0x0200;
constexpr WORD REGULAR_FONTTYPE = 0x0400;

using LPCFHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct CHOOSEFONT {
    DWORD lStructSize;
    HWND hwndOwner;
    HDC hDC;
    LPLOGFONTW lpLogFont;
    INT iPointSize; // tenths of a point
    DWORD Flags;
    COLORREF rgbColors;
    LPARAM lCustData;
    LPCFHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
    HINSTANCE hInstance;
    LPWSTR lpszStyle;
    WORD nFontType;
    WORD ___MISSING_ALIGNMENT__;
    INT nSizeMin;
    INT nSizeMax;
};
using CHOOSEFONTW = CHOOSEFONT;
using LPCHOOSEFONT = CHOOSEFONT*;

BOOL ChooseFont(LPCHOOSEFONT cf);

// Ids of the font dialog's controls.
constexpr int FONT_FACE = 0x0470;  // cmb1
constexpr int FONT_STYLE = 0x0471; // cmb2
constexpr int FONT_SIZE = 0x0472;  // cmb3
constexpr int FONT_STRIKEOUT = 0x0410;
constexpr int FONT_UNDERLINE = 0x0411;
constexpr int FONT_SAMPLE = 0x0444;

// ---------------------------------------------------------------------------
// Printing: one printer, "PDF", whose DC writes a PDF file (the layer's
// printer DC); hDevMode/hDevNames are GlobalAlloc blocks the caller frees.
constexpr DWORD PD_ALLPAGES = 0x00000000;
constexpr DWORD PD_SELECTION = 0x00000001;
constexpr DWORD PD_PAGENUMS = 0x00000002;
constexpr DWORD PD_NOSELECTION = 0x00000004;
constexpr DWORD PD_NOPAGENUMS = 0x00000008;
constexpr DWORD PD_COLLATE = 0x00000010;
constexpr DWORD PD_PRINTTOFILE = 0x00000020;
constexpr DWORD PD_PRINTSETUP = 0x00000040;
constexpr DWORD PD_NOWARNING = 0x00000080;
constexpr DWORD PD_RETURNDC = 0x00000100;
constexpr DWORD PD_RETURNIC = 0x00000200;
constexpr DWORD PD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PD_SHOWHELP = 0x00000800;
constexpr DWORD PD_ENABLEPRINTHOOK = 0x00001000;
constexpr DWORD PD_ENABLESETUPHOOK = 0x00002000;
constexpr DWORD PD_USEDEVMODECOPIES = 0x00040000;
constexpr DWORD PD_USEDEVMODECOPIESANDCOLLATE = PD_USEDEVMODECOPIES;
constexpr DWORD PD_DISABLEPRINTTOFILE = 0x00080000;
constexpr DWORD PD_HIDEPRINTTOFILE = 0x00100000;
constexpr DWORD PD_NONETWORKBUTTON = 0x00200000;
constexpr DWORD PDERR_PRINTERCODES = 0x1000;
constexpr DWORD PDERR_SETUPFAILURE = 0x1001;
constexpr DWORD PDERR_NODEFAULTPRN = 0x1008;

using LPPRINTHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPSETUPHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PRINTDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    HDC hDC;
    DWORD Flags;
    WORD nFromPage;
    WORD nToPage;
    WORD nMinPage;
    WORD nMaxPage;
    WORD nCopies;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPRINTHOOKPROC lpfnPrintHook;
    LPSETUPHOOKPROC lpfnSetupHook;
    LPCWSTR lpPrintTemplateName;
    LPCWSTR lpSetupTemplateName;
    HGLOBAL hPrintTemplate;
    HGLOBAL hSetupTemplate;
};
using PRINTDLGW = PRINTDLG;
using LPPRINTDLG = PRINTDLG*;

struct DEVNAMES {
    WORD wDriverOffset; // character offsets from the start of the record
    WORD wDeviceOffset;
    WORD wOutputOffset;
    WORD wDefault;
};

BOOL PrintDlg(LPPRINTDLG pd);

constexpr DWORD PSD_DEFAULTMINMARGINS = 0x00000000;
constexpr DWORD PSD_INWININIINTLMEASURE = 0x00000000;
constexpr DWORD PSD_MINMARGINS = 0x00000001;
constexpr DWORD PSD_MARGINS = 0x00000002;
constexpr DWORD PSD_INTHOUSANDTHSOFINCHES = 0x00000004;
constexpr DWORD PSD_INHUNDREDTHSOFMILLIMETERS = 0x00000008;
constexpr DWORD PSD_DISABLEMARGINS = 0x00000010;
constexpr DWORD PSD_DISABLEPRINTER = 0x00000020;
constexpr DWORD PSD_NOWARNING = 0x00000080;
constexpr DWORD PSD_DISABLEORIENTATION = 0x00000100;
constexpr DWORD PSD_RETURNDEFAULT = 0x00000400;
constexpr DWORD PSD_DISABLEPAPER = 0x00000200;
constexpr DWORD PSD_ENABLEPAGESETUPHOOK = 0x00002000;
constexpr DWORD PSD_ENABLEPAGEPAINTHOOK = 0x00040000;
constexpr DWORD PSD_DISABLEPAGEPAINTING = 0x00080000;

using LPPAGESETUPHOOK = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
using LPPAGEPAINTHOOK = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

struct PAGESETUPDLG {
    DWORD lStructSize;
    HWND hwndOwner;
    HGLOBAL hDevMode;
    HGLOBAL hDevNames;
    DWORD Flags;
    POINT ptPaperSize; // in the units of the flags
    RECT rtMinMargin;
    RECT rtMargin;
    HINSTANCE hInstance;
    LPARAM lCustData;
    LPPAGESETUPHOOK lpfnPageSetupHook;
    LPPAGEPAINTHOOK lpfnPagePaintHook;
    LPCWSTR lpPageSetupTemplateName;
    HGLOBAL hPageSetupTemplate;
};
using PAGESETUPDLGW = PAGESETUPDLG;
using LPPAGESETUPDLG = PAGESETUPDLG*;

BOOL PageSetupDlg(LPPAGESETUPDLG psd);

// Ids of the print dialogs' controls.
constexpr int PRINT_ALL = 0x0420;       // rad1
constexpr int PRINT_SELECTION = 0x0421; // rad2
constexpr int PRINT_PAGES = 0x0422;     // rad3
constexpr int PRINT_FROM = 0x0480;      // edt1
constexpr int PRINT_TO = 0x0481;        // edt2
constexpr int PRINT_COPIES = 0x0482;    // edt3
constexpr int PRINT_COLLATE = 0x0410;   // chx1
constexpr int SETUP_LEFT = 0x0483;      // edt4..edt7
constexpr int SETUP_TOP = 0x0484;
constexpr int SETUP_RIGHT = 0x0485;
constexpr int SETUP_BOTTOM = 0x0486;
// The print setup dialog (PD_PRINTSETUP): paper size and orientation.
constexpr int SETUP_PAPER = 0x0471;     // cmb2
constexpr int SETUP_PORTRAIT = 0x0420;  // rad1
constexpr int SETUP_LANDSCAPE = 0x0421; // rad2

// The find-and-replace request: the record the find dialog sends its owner
// with the registered message FINDMSGSTRING. The dialog itself is not here
// yet; its owners and the windows that take the request on use the record.
using LPFRHOOKPROC = UINT_PTR (*)(HWND, UINT, WPARAM, LPARAM);
struct FINDREPLACE {
    DWORD lStructSize;
    HWND hwndOwner;
    HINSTANCE hInstance;
    DWORD Flags;
    LPWSTR lpstrFindWhat;
    LPWSTR lpstrReplaceWith;
    WORD wFindWhatLen;
    WORD wReplaceWithLen;
    LPARAM lCustData;
    LPFRHOOKPROC lpfnHook;
    LPCWSTR lpTemplateName;
};
using FINDREPLACEW = FINDREPLACE;
using LPFINDREPLACE = FINDREPLACE*;
constexpr DWORD FR_DOWN = 0x00000001;
constexpr DWORD FR_WHOLEWORD = 0x00000002;
constexpr DWORD FR_MATCHCASE = 0x00000004;
constexpr DWORD FR_FINDNEXT = 0x00000008;
constexpr DWORD FR_REPLACE = 0x00000010;
constexpr DWORD FR_REPLACEALL = 0x00000020;
constexpr DWORD FR_DIALOGTERM = 0x00000040;
inline constexpr const char16_t* FINDMSGSTRING = u"commdlg_FindReplace";
constexpr DWORD FR_SHOWHELP = 0x00000080;
constexpr DWORD FR_ENABLEHOOK = 0x00000100;
constexpr DWORD FR_ENABLETEMPLATE = 0x00000200;
constexpr DWORD FR_NOUPDOWN = 0x00000400;
constexpr DWORD FR_NOMATCHCASE = 0x00000800;
constexpr DWORD FR_NOWHOLEWORD = 0x00001000;
constexpr DWORD FR_ENABLETEMPLATEHANDLE = 0x00002000;
constexpr DWORD FR_HIDEUPDOWN = 0x00004000;
constexpr DWORD FR_HIDEMATCHCASE = 0x00008000;
constexpr DWORD FR_HIDEWHOLEWORD = 0x00010000;
constexpr DWORD FRERR_FINDREPLACECODES = 0x4000;
constexpr DWORD FRERR_BUFFERLENGTHZERO = 0x4001;
// The help button of a common dialog sends this registered message to the owner.
inline constexpr const char16_t* HELPMSGSTRING = u"commdlg_help";
// Ids of the find and replace dialogs' standard controls (their templates
// replace the dialog's own with FR_ENABLETEMPLATE and keep these ids).
constexpr int FR_FIND_TEXT = 0x0480;      // edt1
constexpr int FR_REPLACE_TEXT = 0x0481;   // edt2
constexpr int FR_WHOLE_WORD = 0x0410;     // chx1
constexpr int FR_MATCH_CASE = 0x0411;     // chx2
constexpr int FR_UP = 0x0420;             // rad1
constexpr int FR_DOWN_BUTTON = 0x0421;    // rad2
constexpr int FR_DIRECTION = 0x0430;      // grp1
constexpr int FR_REPLACE_BUTTON = 0x0400; // psh1
constexpr int FR_REPLACE_ALL = 0x0401;    // psh2
constexpr int FR_HELP_BUTTON = 0x040E;    // pshHelp

// The modeless find and replace dialogs. Each returns the dialog (owned by
// hwndOwner) or null with CommDlgExtendedError set. The record and its
// buffers must live as long as the dialog: every button copies the texts
// and options into them, sets one of FR_FINDNEXT, FR_REPLACE, FR_REPLACEALL
// or FR_DIALOGTERM and sends FINDMSGSTRING's message to the owner with the
// record as lParam. Cancel and the close box send FR_DIALOGTERM, then the
// dialog destroys itself. The hook sees WM_INITDIALOG with the record and
// every later message first; a nonzero answer keeps the dialog's own
// handling out. The replace dialog has no direction: it always reports FR_DOWN.
HWND FindText(LPFINDREPLACE fr);
HWND ReplaceText(LPFINDREPLACE fr);
