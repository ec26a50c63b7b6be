// fontconfig keeps its configuration and caches for the life of the process
// and frees them only on FcFini, which nothing calls: not leaks of ours. The
// browser engine's libraries (the HTML edit view's control) keep their
// process-wide state until exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig\nleak:libpango\nleak:libwebkit2gtk-4.1\nleak:libjavascriptcoregtk-4.1\n";
}
