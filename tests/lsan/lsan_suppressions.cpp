// LeakSanitizer's suppressions, built into every test program: fontconfig
// keeps its caches for the life of the process (text drawn through the
// drawing layer fills them), which are not leaks of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
