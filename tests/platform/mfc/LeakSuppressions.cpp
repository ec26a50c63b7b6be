// fontconfig keeps its configuration and caches for the life of the process
// and frees them only on FcFini, which nothing calls: not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\nleak:libpango\n"; }
