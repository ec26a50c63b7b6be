// fontconfig and Pango keep their caches for the life of the process; the
// browser engine's libraries keep their process-wide state (the engine
// context, its IPC connections and type registrations) until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libpango\nleak:libwebkit2gtk-4.1\nleak:libjavascriptcoregtk-4.1\n";
}
