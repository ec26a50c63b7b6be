/*
 * Keeps one counted copy of each distinct text in a program-wide table, so equal texts share an
 * entry. Constructors find or create the entry, copies raise its count, and the last holder to let
 * go removes and frees it. One mutex guards the table and the counts. A held entry's characters do
 * not change, so they are read without the lock. Empty text is a null pointer and never enters the
 * table.
 */
#include "languages/tags/SharedText.h"

#include "platform/base/CString.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_set>

struct SharedText::Entry {
    unsigned refs;
    int length;
    // Allocated beyond the struct's nominal size, so that the count and the characters share one
    // block.
    char16_t text[1]; // `length` characters and a terminating 0
    std::u16string_view View() const { return {text, static_cast<size_t>(length)}; }
};

namespace {

// Hashes the characters, not the pointer. Being transparent, it lets the table be searched with a
// plain view before any entry exists, and it must give views and entries of equal text the same
// hash.
struct EntryHash {
    using is_transparent = void;
    size_t operator()(std::u16string_view text) const { return std::hash<std::u16string_view>()(text); }
    size_t operator()(const SharedText::Entry* entry) const { return (*this)(entry->View()); }
};

struct EntryEqual {
    using is_transparent = void;
    static std::u16string_view View(std::u16string_view text) { return text; }
    static std::u16string_view View(const SharedText::Entry* entry) { return entry->View(); }
    template <class A, class B>
    bool operator()(const A& a, const B& b) const { return View(a) == View(b); }
};

using Table = std::unordered_set<SharedText::Entry*, EntryHash, EntryEqual>;

// Tags live on the thread that colours, but a text may be shared by tags of
// documents coloured elsewhere: every count and the table change under it.
std::mutex g_keptLock;

// The texts in use. Never destroyed: tags that static objects own go after
// every other static and still let go of their texts then.
Table& Kept()
{
    static auto* table = new Table;
    return *table;
}

} // namespace

SharedText::SharedText(LPCTSTR text) { Set(text, text ? static_cast<int>(std::char_traits<char16_t>::length(text)) : 0); }
SharedText::SharedText(const CString& text) { Set(text, text.GetLength()); }

SharedText::SharedText(const SharedText& other) : m_pEntry(other.m_pEntry)
{
    if (!m_pEntry) return;
    std::lock_guard<std::mutex> lock(g_keptLock);
    ++m_pEntry->refs;
}

SharedText& SharedText::operator=(const SharedText& other)
{
    // Taken before letting go of our own: `other` may be this text.
    Entry* entry = other.m_pEntry;
    if (entry) {
        std::lock_guard<std::mutex> lock(g_keptLock);
        ++entry->refs;
    }
    Drop();
    m_pEntry = entry;
    return *this;
}

SharedText& SharedText::operator=(LPCTSTR text)
{
    // The temporary takes its hold before the old entry is dropped, so text may point into this
    // object's own characters.
    SharedText kept(text);
    return *this = kept;
}

SharedText& SharedText::operator=(const CString& text)
{
    SharedText kept(text);
    return *this = kept;
}

SharedText::~SharedText() { Drop(); }

int SharedText::GetLength() const { return m_pEntry ? m_pEntry->length : 0; }

SharedText::operator LPCTSTR() const { return m_pEntry ? m_pEntry->text : u""; }

TCHAR SharedText::operator[](int index) const
{
    return m_pEntry && index >= 0 && index < m_pEntry->length ? m_pEntry->text[index] : TCHAR(0);
}

long SharedText::CountKept()
{
    std::lock_guard<std::mutex> lock(g_keptLock);
    return static_cast<long>(Kept().size());
}

void SharedText::Set(LPCTSTR text, int length)
{
    // Overwrites the pointer without dropping it, so this is only for construction; assignment
    // goes through a temporary.
    m_pEntry = nullptr;
    if (!text || length <= 0) return;
    const std::u16string_view view(text, static_cast<size_t>(length));
    // Held across both search and insertion, so two threads cannot each add the same text.
    std::lock_guard<std::mutex> lock(g_keptLock);
    Table& table = Kept();
    if (auto found = table.find(view); found != table.end()) {
        m_pEntry = *found;
        ++m_pEntry->refs;
        return;
    }
    // The size counts from the start of text: 3 characters need room for 4, which is 8 bytes after
    // the header.
    void* memory = std::malloc(offsetof(Entry, text) + (static_cast<size_t>(length) + 1) * sizeof(char16_t));
    if (!memory) throw std::bad_alloc();
    auto* entry = static_cast<Entry*>(memory);
    entry->refs = 1;
    entry->length = length;
    std::memcpy(entry->text, text, static_cast<size_t>(length) * sizeof(char16_t));
    entry->text[length] = 0;
    try {
        table.insert(entry);
    } catch (...) {
        // The table did not take the entry, so nothing else would free it.
        std::free(entry);
        throw;
    }
    m_pEntry = entry;
}

void SharedText::Drop()
{
    Entry* entry = m_pEntry;
    m_pEntry = nullptr;
    if (!entry) return;
    std::lock_guard<std::mutex> lock(g_keptLock);
    if (--entry->refs > 0) return;
    // Erasing hashes the entry's characters, so it must come before the free.
    Kept().erase(entry);
    std::free(entry);
}
