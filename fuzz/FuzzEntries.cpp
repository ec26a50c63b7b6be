/*
 * Maps target names to reader functions and gives them one private place on disk. A harness finds
 * an entry by name, sets the process up once and hands the input bytes to the entry's function.
 * The set-up makes a fresh temporary folder, points the data path, log and settings into it and
 * has it removed at exit. WriteInput runs the set-up itself, so a caller need not have done so
 * first.
 */
#include "fuzz/FuzzEntries.h"

#include "app/shell/AppFolders.h"

#include "platform/base/utf.h"
#include "platform/mfc/CWinApp.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace vesk::fuzz {

namespace {

// The names are looked up by exact match and also name the seed folders, so renaming a row means
// renaming both uses.
constexpr std::array kEntries = {
    Entry {"variant_archive", VariantArchive},
    Entry {"map_file", MapFile},
    Entry {"project_file", ProjectFile},
    Entry {"syntax_colors", SyntaxColorsFile},
    Entry {"outline_block", OutlineBlock},
    Entry {"image_file", ImageFile},
    Entry {"dib_calls", DibCalls},
    Entry {"code_pages", CodePageText},
    Entry {"ini_file", IniFile},
    Entry {"vbs_parser", VbsParser},
    Entry {"aux_info", AuxInfoMap},
    Entry {"marks_file", MarksFile},
    Entry {"script_file", ScriptFile},
    Entry {"command_line", CommandLine},
    Entry {"document_open", DocumentOpen},
    Entry {"lines_file", LinesFile},
    Entry {"prop_file", PropFile},
    Entry {"keyword_files", KeywordFiles},
    Entry {"registry_file", RegistryFile},
    Entry {"mail_text", MailText},
    Entry {"hand_over", HandOver},
    Entry {"vbs_interpreter", VbsInterpreter},
    Entry {"jscript_parser", JScriptParser},
    Entry {"tag_scan", TagScan},
    Entry {"java_parser", JavaParser},
    Entry {"class_file", ClassFile},
    Entry {"zip_archive", ZipArchive},
    Entry {"template_compiler", TemplateCompiler},
    Entry {"html_pieces", HtmlPieces},
    Entry {"help_index", HelpIndexFiles},
    Entry {"help_matchers", HelpMatchers},
    Entry {"site_file", SiteFile},
    Entry {"ftp_listing", FtpListing},
    Entry {"page_messages", PageMessages},
    Entry {"moniker_form", MonikerForm},
    // C#
    Entry {"csharp_parser", CSharpParser},
};

std::string g_folder;

} // namespace

std::span<const Entry> Entries() { return kEntries; }

const Entry* FindEntry(std::string_view name)
{
    for (const Entry& entry : kEntries)
        if (name == entry.name) return &entry;
    return nullptr;
}

void SetUpOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/vesk-fuzz-XXXXXX";
        // mkdtemp overwrites the six X characters in place, so pattern holds the real folder name
        // only after this call.
        if (!mkdtemp(pattern.data())) std::abort();
        g_folder = pattern;
        // The registry and other settings of the layer live there too.
        setenv("VESK_CONFIG_HOME", (g_folder + "/config").c_str(), 1);
        g_dataPath = vesk::Utf8ToUtf16(g_folder).c_str();
        g_logPath = vesk::Utf8ToUtf16(g_folder + "/log.txt").c_str();
        // A reader that tells the user about a file answers at once: nobody
        // is there to close a message box.
        AfxSetMessageBoxHandler([](HWND, LPCTSTR, LPCTSTR, UINT) { return IDOK; });
        // g_folder is constructed before this handler is registered, so it is still alive when the
        // handler reads it.
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(g_folder, ignored);
        });
    });
}

std::string WriteInput(const char* name, const std::uint8_t* data, std::size_t size)
{
    SetUpOnce();
    const std::string path = g_folder + "/" + name;
    // An earlier input of the same name is replaced, not appended to; size 0 leaves an empty file.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return path;
}

} // namespace vesk::fuzz
