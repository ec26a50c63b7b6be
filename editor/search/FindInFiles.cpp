#include "editor/search/FindInFiles.h"

#include "app/documents/CExpressDocManager.h"
#include "app/shared/CodePages.h"
#include "app/shared/EventScripts.h"
#include "app/shared/MainWndMessaging.h"
#include "app/shared/NamedFolders.h"
#include "app/shared/OutputLines.h"
#include "app/shared/PathRoutines.h"
#include "app/shared/SharedUtilities.h"
#include "app/shell/AppSettings.h"
#include "app/shell/GlobalObjects.h"
#include "app/templates/CEditorMultiDocTemplate.h"
#include "editor/search/CStopFindInFilesCommand.h"
#include "editor/search/FileByteIterator.h"
#include "editor/search/RegexStatusTexts.h"
#include "platform/base/file.h"
#include "platform/base/handle.h"
#include "platform/base/path.h"
#include "platform/base/utf.h"
#include "platform/base/wstring.h"
#include "platform/mfc/CWinApp.h"
#include "platform/win/sysparams.h"

#include <boost/regex.hpp>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

std::atomic<int> g_bStopFindInFiles{0};
CStopFindInFilesCommand* g_findInFilesStopCommand = nullptr;

namespace {

// Whether a search runs, for refusing a second one and for waiting.
std::mutex g_runMutex;
std::condition_variable g_runEnded;
bool g_running = false;
std::thread::id g_workerThread;

ProjectFileListFn& ProjectProvider()
{
    static ProjectFileListFn provider;
    return provider;
}

// The flag is atomic: the lock orders its changes with the command's, a
// reader needs none.
bool StopRequested() { return g_bStopFindInFiles.load(std::memory_order_acquire) != 0; }

std::wstring ToWide32(const CString& text)
{
    std::wstring out;
    out.reserve(static_cast<size_t>(text.GetLength()));
    for (int i = 0; i < text.GetLength(); ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.GetLength() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            out.push_back(static_cast<wchar_t>(0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00)));
            ++i;
        } else {
            out.push_back(static_cast<wchar_t>(c));
        }
    }
    return out;
}

bool EndsWithSlash(const CString& path)
{
    const int n = path.GetLength();
    return n > 0 && (path[n - 1] == u'/' || path[n - 1] == u'\\');
}

CString JoinPath(const CString& folder, LPCTSTR name)
{
    return EndsWithSlash(folder) ? folder + name : folder + u"/" + name;
}

// Hit text as the output shows it: no control characters but tabs.
CString Printable(const char16_t* text, int length)
{
    CString out(text, length);
    for (int i = 0; i < out.GetLength(); ++i)
        if (out[i] < 0x20 && out[i] != u'\t') out.SetAt(i, u'\uFFFD');
    return out;
}

// Finding the find text's bytes: memchr for the needle's rarest byte (by a
// rough frequency of bytes in text and source code), then a comparison; far
// faster than a general search where that byte is rare. Runs that keep
// failing fall back to the general search.
class ByteFinder {
public:
    explicit ByteFinder(std::string needle) : m_needle(std::move(needle))
    {
        // From the most to the least common.
        static const char kCommon[] = " etaoinsrhldcu\n\tmfpgwyb;().,v=k_\"{}/*-x0123456789:'<>[]+jqzETAOINSRHLDCUMFPGWYBVKXJQZ";
        int rank[256];
        for (int& r : rank) r = 0;
        for (int i = 0; kCommon[i]; ++i) rank[static_cast<unsigned char>(kCommon[i])] = 255 - i;
        for (size_t i = 0; i < m_needle.size(); ++i)
            if (rank[static_cast<unsigned char>(m_needle[i])] < rank[static_cast<unsigned char>(m_needle[m_rare])])
                m_rare = i;
    }
    size_t Size() const { return m_needle.size(); }
    const char* Find(const char* hay, size_t length)
    {
        const size_t m = m_needle.size();
        if (m == 0 || length < m) return nullptr;
        const char rare = m_needle[m_rare];
        const char* const end = hay + length;
        const char* from = hay + m_rare;
        const char* const last = end - (m - m_rare) + 1; // past the last place of the rare byte
        size_t misses = 0;
        while (from < last) {
            const char* p = static_cast<const char*>(std::memchr(from, rare, size_t(last - from)));
            if (!p) return nullptr;
            const char* start = p - m_rare;
            if (std::memcmp(start, m_needle.data(), m) == 0) return start;
            from = p + 1;
            if (++misses > 256 && misses * 64 > size_t(from - hay))
                return static_cast<const char*>(memmem(from - m_rare, size_t(end - (from - m_rare)), m_needle.data(), m));
        }
        return nullptr;
    }

private:
    std::string m_needle;
    size_t m_rare = 0;
};

// A file found by the walk: read through its folder's open handle, its
// program path made only when a hit or a type check needs it.
struct FoundFile {
    int folder = -1;          // the open folder, or -1 for a path of its own
    const char* native = nullptr; // the name in that folder
    const CString* folderPath = nullptr;
    const char16_t* name = nullptr;
    mutable CString path;

    const CString& Path() const
    {
        if (path.IsEmpty() && folderPath) path = JoinPath(*folderPath, name);
        return path;
    }
};

class Search {
public:
    explicit Search(const FindInFilesJob& job) : m_job(job) {}

    // False (and the error line written) when the expression does not compile.
    bool Prepare();
    // `top` starts a walk of its own: every folder may be walked again.
    void SearchFolder(const CString& folder, const CString& mask, bool top = false);
    void SearchFile(const CString& mask, const FoundFile& file);
    int Hits() const { return m_hits; }

private:
    // Walks an open folder (the handle is closed at the end).
    void WalkFolder(int fd, const CString& folder, const CString& mask);
    bool TextMatches(const CString& text) const;
    void SearchWithExpression(const CString& path);
    // `size` is the file's size when it was opened: the bytes searched.
    void SearchPlain(int fd, off_t size, const FoundFile& file);
    // One piece of a line: whether the find text counts in it; writes the hit.
    void SearchPiece(const char* bytes, int length, int line, const FoundFile& file);
    bool IsSkippedType(const CString& mask, const CString& path) const;

    const FindInFilesJob& m_job;
    std::unique_ptr<boost::wregex> m_regex;
    CString m_find;          // lower-cased without match case
    std::string m_findBytes; // the find text in the default code page, for a byte pre-check
    std::unique_ptr<ByteFinder> m_finder;
    bool m_byteCheck = false;
    int m_hits = 0;
    // The folders walked, by device and inode, so that a link cycle or two
    // links to one folder walk it once.
    std::set<std::pair<dev_t, ino_t>> m_walked;
    // The read buffer, one for the whole search.
    std::vector<char> m_buffer;
};

bool Search::Prepare()
{
    m_find = m_job.findText;
    if (m_job.regularExpression) {
        auto flags = boost::regex_constants::perl | boost::regex_constants::no_except;
        if (!m_job.matchCase) flags |= boost::regex_constants::icase;
        m_regex = std::make_unique<boost::wregex>(ToWide32(m_job.findText), flags);
        if (m_regex->status() != 0) {
            CString error;
            error.Format(u"Error: %s in regular expression: '%s'\r\n", RegexStatusText(m_regex->status()),
                         m_job.findText.GetString());
            WriteOutput(error, -1, m_job.output, 1, 1);
            return false;
        }
        return true;
    }
    if (!m_job.matchCase) {
        m_find.MakeLower();
        return true;
    }
    // With match case every hit's bytes stand in the file as they are, so a
    // piece without them needs no conversion.
    m_findBytes = WideToNewMultiByte(m_find, m_find.GetLength());
    m_byteCheck = !m_findBytes.empty() && m_findBytes.size() <= 4096 && MultiByteToNewWide(m_findBytes.data(), int(m_findBytes.size())) == m_find &&
                  m_findBytes.find_first_of(std::string("\r\n\0", 3)) == std::string::npos;
    if (m_byteCheck) m_finder = std::make_unique<ByteFinder>(m_findBytes);
    return true;
}

bool Search::TextMatches(const CString& text) const
{
    if (m_regex) {
        const std::wstring wide = ToWide32(text);
        try {
            return boost::regex_search(wide.begin(), wide.end(), *m_regex, boost::match_not_null);
        } catch (const std::exception&) {
            return false;
        }
    }
    const CString& find = m_job.findText;
    return FindSubstring(text.GetString(), text.GetLength(), find.GetString(), find.GetLength(), m_job.matchCase) >= 0;
}

// The walk opens each folder once and reads its entries through that
// handle: no entry costs a lookup of its whole path, and only links and
// entries of unknown kind cost a status call. Entries come in the order the
// folder listing of the layer gives them (case-insensitive name order).
void Search::SearchFolder(const CString& folder, const CString& mask, bool top)
{
    if (top) m_walked.clear();
    std::string native;
    if (!vesk::ResolvePath(std::u16string(folder.GetString(), folder.GetLength()), native)) return;
    const int fd = ::open(native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    WalkFolder(fd, folder, mask);
}

void Search::WalkFolder(int fd, const CString& folder, const CString& mask)
{
    // Each folder once: a link back up the tree would walk forever.
    struct stat st;
    if (::fstat(fd, &st) != 0 || !m_walked.insert({st.st_dev, st.st_ino}).second) {
        ::close(fd);
        return;
    }
    DIR* listing = ::fdopendir(fd);
    if (!listing) {
        ::close(fd);
        return;
    }
    struct Entry {
        std::string native;
        std::u16string name;
        bool folder;
    };
    std::vector<Entry> entries;
    while (const dirent* e = ::readdir(listing)) {
        if (e->d_name[0] == '.' && (e->d_name[1] == 0 || (e->d_name[1] == '.' && e->d_name[2] == 0))) continue;
        Entry entry{e->d_name, vesk::Utf8ToUtf16(e->d_name), false};
        // Names the listing cannot report whole are left out, as it does.
        if (entry.name.size() >= size_t(MAX_PATH)) continue;
        unsigned char type = e->d_type;
        if (type == DT_LNK || type == DT_UNKNOWN) {
            // A link counts as what it points at; a broken one as nothing.
            struct stat target;
            if (::fstatat(fd, e->d_name, &target, 0) != 0) continue;
            type = S_ISDIR(target.st_mode) ? DT_DIR : S_ISREG(target.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        // Pipes, sockets and devices hold no text to search (a pipe would
        // block the search for good).
        if (type != DT_DIR && type != DT_REG) continue;
        entry.folder = type == DT_DIR;
        entries.push_back(std::move(entry));
    }
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        const int c = vesk::CompareNoCase16(a.name.data(), a.name.size(), b.name.data(), b.name.size());
        return c ? c < 0 : a.name < b.name;
    });
    for (const Entry& entry : entries) {
        if (StopRequested()) break;
        if (entry.folder) {
            // Hidden folders are those whose names start with a dot.
            if (!m_job.searchSubFolders || (entry.name[0] == u'.' && g_bIgnoreHiddenFolders)) continue;
            const int sub = ::openat(fd, entry.native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (sub >= 0) WalkFolder(sub, JoinPath(folder, entry.name.c_str()), mask);
        } else if (MatchesFileMask(entry.name.c_str(), mask)) {
            FoundFile file;
            file.folder = fd;
            file.native = entry.native.c_str();
            file.folderPath = &folder;
            file.name = entry.name.c_str();
            SearchFile(mask, file);
        }
    }
    ::closedir(listing);
}

bool Search::IsSkippedType(const CString& mask, const CString& path) const
{
    if (mask.IsEmpty() || mask[mask.GetLength() - 1] != u'*') return false;
    LPCTSTR ext = FindFileExtension(path);
    if (!ext) return false;
    auto* manager = dynamic_cast<CExpressDocManager*>(AfxGetApp() ? AfxGetApp()->m_pDocManager : nullptr);
    if (!manager) return false;
    CString key(ext);
    key.MakeLower();
    CDocTemplate* type = manager->FindTemplateForExtension(key);
    return type && !dynamic_cast<CEditorMultiDocTemplate*>(type);
}

void Search::SearchFile(const CString& mask, const FoundFile& file)
{
    if (m_job.fileNamesOnly) {
        if (TextMatches(file.Path())) {
            WriteLocatedRangeMessage(u"1:1:1:1", u"", file.Path(), m_job.output);
            ++m_hits;
        }
        return;
    }
    if (!mask.IsEmpty() && mask[mask.GetLength() - 1] == u'*' && IsSkippedType(mask, file.Path())) return;
    if (m_regex) {
        SearchWithExpression(file.Path());
        return;
    }
    int fd = -1;
    if (file.folder >= 0) {
        fd = ::openat(file.folder, file.native, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    } else {
        std::string native;
        const CString& path = file.Path();
        if (vesk::ResolvePath(std::u16string(path.GetString(), path.GetLength()), native))
            fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    }
    if (fd < 0) return;
    struct stat st;
    // Only a file's bytes are searched (not a pipe's or a device's).
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) SearchPlain(fd, st.st_size, file);
    ::close(fd);
}

void Search::SearchWithExpression(const CString& path)
{
    HANDLE file = ::CreateFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    try {
        FileByteSource source(file, &g_bStopFindInFiles);
        const FileByteIterator begin(&source);
        const FileByteIterator end(&source, FileByteIterator::AtEnd{});
        FileByteIterator from = begin;
        auto flags = boost::match_not_null;
        int lastLine = -1;
        boost::match_results<FileByteIterator> match;
        while (from != end && boost::regex_search(from, end, match, *m_regex, flags, begin)) {
            const FileByteIterator& start = match[0].first;
            if (start.Line() != lastLine) {
                // The end's place, walked from the start: the end of the
                // range itself carries none.
                FileByteIterator stop = start;
                while (stop != match[0].second) ++stop;
                CString location;
                location.Format(u"%d:%d:%d:%d", start.Line() + 1, start.Column(), stop.Line() + 1, stop.Column());
                const std::u16string text = ReadLineAtPosition(start);
                WriteLocatedRangeMessage(location, Printable(text.data(), int(text.size())), path, m_job.output);
                ++m_hits;
                lastLine = start.Line();
            }
            from = match[0].second;
            flags = flags | boost::match_prev_avail;
            if (StopRequested()) break;
        }
    } catch (const std::wstring&) {
        // Stopped: this file ends here.
    } catch (const std::exception&) {
        // Too complex for the matcher: the rest of this file is skipped.
    }
    ::CloseHandle(file);
}

void Search::SearchPiece(const char* bytes, int length, int line, const FoundFile& file)
{
    CString piece = MultiByteToNewWide(bytes, length);
    CString lowered;
    const CString* searched = &piece;
    if (!m_job.matchCase) {
        lowered = piece;
        lowered.MakeLower();
        searched = &lowered;
    }
    const char16_t* text = searched->GetString();
    const int n = searched->GetLength();
    const int fl = m_find.GetLength();
    int from = 0;
    while (from <= n - fl) {
        int at = FindSubstring(text + from, n - from, m_find.GetString(), fl, true);
        if (at < 0) return;
        at += from;
        if (m_job.wholeWord) {
            const bool before = at > 0 && ::IsCharAlphaNumeric(text[at - 1]);
            const bool after = at + fl < n && ::IsCharAlphaNumeric(text[at + fl]);
            if (before || after) {
                from = at + fl;
                continue;
            }
        }
        WriteLocatedMessage(line, Printable(piece.GetString(), piece.GetLength()), file.Path(), -2, m_job.output, 1);
        ++m_hits;
        return;
    }
}

// The file read line by line in pieces of at most 1022 bytes: a carriage
// return, a line feed or both end a line; a longer line comes in several
// pieces, each searched on its own. With the byte pre-check the pieces
// before the next place where the find text's bytes stand are only counted.
void Search::SearchPlain(int fd, off_t size, const FoundFile& file)
{
    constexpr size_t kPiece = 1022;
    constexpr size_t kBuffer = 256 * 1024;
    m_buffer.resize(kBuffer);
    char* buf = m_buffer.data();
    size_t start = 0, end = 0;
    off_t total = 0;
    bool eof = false;
    int line = 1;
    auto fill = [&] {
        if (start > 0) {
            std::memmove(buf, buf + start, end - start);
            end -= start;
            start = 0;
        }
        // Reads until the buffer is full or the file ends; an error ends it
        // too. A file that grows meanwhile is searched as it was opened.
        while (!eof && end < kBuffer) {
            const ssize_t got = ::read(fd, buf + end, kBuffer - end);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                eof = true;
            } else {
                end += size_t(got);
                total += got;
                if (size > 0 && total >= size) eof = true;
            }
        }
    };
    // Line breaks in [from, to): a pair counts once. Carriage returns are
    // rare, so line feeds are counted in one sweep and returns looked up.
    auto countBreaks = [&](size_t from, size_t to) {
        int n = static_cast<int>(std::count(buf + from, buf + to, '\n'));
        for (const char* p = static_cast<const char*>(std::memchr(buf + from, '\r', to - from)); p;) {
            const size_t i = static_cast<size_t>(p - buf);
            if (i + 1 >= end || buf[i + 1] != '\n') ++n;
            p = i + 1 < to ? static_cast<const char*>(std::memchr(p + 1, '\r', to - i - 1)) : nullptr;
        }
        return n;
    };
    auto lastBreak = [&](size_t from, size_t to) -> ptrdiff_t {
        if (to <= from) return -1;
        const void* lf = memrchr(buf + from, '\n', to - from);
        const void* cr = memrchr(buf + from, '\r', to - from);
        const char* last = std::max(static_cast<const char*>(lf), static_cast<const char*>(cr));
        return last ? last - buf : -1;
    };
    const size_t needle = m_findBytes.size();
    fill();
    while (true) {
        if (end - start < kPiece + 2 && !eof) fill();
        if (start >= end) break;
        if (m_byteCheck) {
            const char* hit = m_finder->Find(buf + start, end - start);
            if (!hit) {
                if (eof) break;
                // Keep what could begin a hit across the buffer's end, and a
                // carriage return whose line feed may follow.
                const size_t limit = std::max(start, end - std::min(end - start, needle));
                if (limit <= start) {
                    fill();
                    continue;
                }
                ptrdiff_t b = lastBreak(start, std::min(limit, end - 1));
                if (b >= 0) {
                    if (buf[b] == '\r' && size_t(b) + 1 < end && buf[b + 1] == '\n') ++b;
                    line += countBreaks(start, size_t(b) + 1);
                    start = size_t(b) + 1;
                } else {
                    start += kPiece * ((limit - start) / kPiece);
                }
                fill();
                continue;
            }
            // Move to the piece that holds the candidate.
            const size_t c = static_cast<size_t>(hit - buf);
            const ptrdiff_t b = lastBreak(start, c);
            size_t lineStart = start;
            if (b >= 0) {
                line += countBreaks(start, size_t(b) + 1);
                lineStart = size_t(b) + 1;
            }
            start = lineStart + kPiece * ((c - lineStart) / kPiece);
            if (end - start < kPiece + 2 && !eof) fill();
        }
        // One piece, as a line reader with a 1023-byte buffer returns it.
        size_t i = start;
        const size_t stop = std::min(end, start + kPiece);
        while (i < stop && buf[i] != '\n' && buf[i] != '\r') ++i;
        const size_t contentEnd = i;
        bool ended = false;
        if (i < end && i < start + kPiece && (buf[i] == '\n' || buf[i] == '\r')) {
            ended = true;
            if (buf[i] == '\r' && i + 1 < end && buf[i + 1] == '\n') ++i;
            ++i;
        }
        SearchPiece(buf + start, int(contentEnd - start), line, file);
        start = i;
        if (ended) ++line;
    }
}

} // namespace

bool IsFindInFilesRunning()
{
    std::lock_guard<std::mutex> guard(g_runMutex);
    return g_running;
}

bool WaitForFindInFiles(unsigned milliseconds)
{
    std::unique_lock<std::mutex> guard(g_runMutex);
    return g_runEnded.wait_for(guard, std::chrono::milliseconds(milliseconds), [] { return !g_running; });
}

bool WaitForFindInFilesWithMessages(unsigned milliseconds)
{
    {
        std::lock_guard<std::mutex> guard(g_runMutex);
        // The worker itself cannot wait for its own end.
        if (!g_running || g_workerThread == std::this_thread::get_id()) return !g_running;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!WaitForFindInFiles(10)) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        // The worker's output reaches the main window through sent messages.
        PumpPendingMessages(TRUE);
    }
    return true;
}

bool StartFindInFiles(FindInFilesJob* job)
{
    {
        std::lock_guard<std::mutex> guard(g_runMutex);
        if (g_running) {
            delete job;
            return false;
        }
        g_running = true;
    }
    g_bStopFindInFiles = 0;
    auto* command = new CStopFindInFilesCommand();
    ::EnterCriticalSection(&g_findInFilesLock);
    g_findInFilesStopCommand = command;
    ::LeaveCriticalSection(&g_findInFilesLock);
    // Recorded before the start: the worker may end, and delete the
    // command, before this thread runs on.
    command->SetThreadStarted();
    std::thread worker([job] {
        FindInFilesThread(job);
        std::lock_guard<std::mutex> guard(g_runMutex);
        g_running = false;
        g_workerThread = std::thread::id();
        g_runEnded.notify_all();
    });
    {
        std::lock_guard<std::mutex> guard(g_runMutex);
        if (g_running) g_workerThread = worker.get_id();
    }
    worker.detach();
    return true;
}

void StopFindInFiles()
{
    ::EnterCriticalSection(&g_findInFilesLock);
    CStopFindInFilesCommand* command = g_findInFilesStopCommand;
    g_findInFilesStopCommand = nullptr;
    g_bStopFindInFiles = 1;
    ::LeaveCriticalSection(&g_findInFilesLock);
    if (command && (!command->IsListed() || CStopCommand::Withdraw(command))) delete command;
}

unsigned FindInFilesThread(FindInFilesJob* job)
{
    std::unique_ptr<FindInFilesJob> owned(job);
    CString header;
    header.Format(u"Searching for '%s'", job->findText.GetString());
    header += job->matchCase ? u", Case sensitive" : u", Case insensitive";
    if (job->wholeWord) header += u", Whole word";
    if (job->regularExpression) header += u", Regular expression";
    if (job->searchSubFolders) header += u", Sub-folders";
    if (job->fileNamesOnly) header += u", File names only";
    std::vector<CString> projectFiles;
    if (job->inCurrentProject && GetProjectFileList(projectFiles)) {
        header += u", in current project";
    } else {
        if (!job->fileTypes.IsEmpty()) header += u", in files matching: '" + job->fileTypes + u"'";
        if (!job->folder.IsEmpty() && job->folder[0] == u'$')
            header += u", in document set: " + job->folder;
        else if (!job->folder.IsEmpty())
            header += u", in folder: " + ToNamedPath(job->folder);
    }
    WriteOutput(header, -2, job->output, 1, 1);

    Search search(*job);
    const bool ready = search.Prepare();
    if (ready) {
        // Masks run from one ';' to the next, as typed: a space after a ';'
        // is part of the next mask.
        std::vector<CString> masks;
        const CString& types = job->fileTypes;
        const int n = types.GetLength();
        for (int pos = 0; pos < n;) {
            if (types[pos] == u';') ++pos;
            int stop = pos;
            while (stop < n && types[stop] != u';') ++stop;
            masks.push_back(types.Mid(pos, stop - pos));
            pos = stop;
        }
        if (!job->files.empty()) {
            // Listed files are tested against the masks like walked ones,
            // and each is searched once, whatever number of masks it matches.
            std::set<CString> seen;
            for (const CString& path : job->files) {
                if (StopRequested()) break;
                CString name;
                if (!GetFileNamePart(path, name)) name = path;
                for (const CString& mask : masks) {
                    if (!MatchesFileMask(name, mask)) continue;
                    if (seen.insert(path).second) {
                        FoundFile file;
                        file.path = path;
                        search.SearchFile(mask, file);
                    }
                    break;
                }
            }
        } else {
            for (const CString& mask : masks) {
                search.SearchFolder(job->folder, mask, true);
                if (StopRequested()) break;
            }
        }
    }
    COutputEdit* output = job->output;
    owned.reset();

    ::EnterCriticalSection(&g_findInFilesLock);
    CStopFindInFilesCommand* command = g_findInFilesStopCommand;
    g_findInFilesStopCommand = nullptr;
    ::LeaveCriticalSection(&g_findInFilesLock);
    if (command && (!command->IsListed() || CStopCommand::Withdraw(command))) delete command;

    if (!ready) return 0;
    CString found;
    found.Format(u"Found %d occurrence(s)", search.Hits());
    WriteOutput(found, -2, output, 1, 1);
    if (!RunApplicationNoticeScript(u"CompletedFindInFile", found)) ::MessageBeep(MB_ICONEXCLAMATION);
    return 0;
}

void SetProjectFileListProvider(ProjectFileListFn provider) { ProjectProvider() = std::move(provider); }

bool GetProjectFileList(std::vector<CString>& files)
{
    files.clear();
    const ProjectFileListFn& provider = ProjectProvider();
    return provider && provider(files);
}

bool WildcardMatch(LPCTSTR name, LPCTSTR pattern) { return MatchWildcard(name, pattern, false); }

bool MatchesFileMask(LPCTSTR name, LPCTSTR mask)
{
    return WildcardMatch(name && *name ? name : u".", mask ? mask : u"");
}

int FindSubstring(const char16_t* text, int textLength, const char16_t* find, int findLength, bool matchCase)
{
    if (findLength <= 0 || textLength < findLength) return -1;
    if (matchCase) {
        const char16_t first = find[0];
        for (int i = 0; i <= textLength - findLength; ++i)
            if (text[i] == first && std::memcmp(text + i, find, sizeof(char16_t) * size_t(findLength)) == 0) return i;
        return -1;
    }
    for (int i = 0; i <= textLength - findLength; ++i) {
        int k = 0;
        while (k < findLength && vesk::ToLower16(text[i + k]) == vesk::ToLower16(find[k])) ++k;
        if (k == findLength) return i;
    }
    return -1;
}
