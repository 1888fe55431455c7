// AddressSanitizer builds (the asan preset) of the Qt suites: the page engine and the
// font configuration library it loads are prebuilt and not instrumented, and what
// they do inside is not this project's to fix. The runtimes read these hooks at
// start-up; other builds never call them. Compiled into every suite that links
// test_support_qt (a library member would not be linked: nothing refers to it).
//  - Leaks whose allocating stack passes through those two libraries (the engine keeps
//    process-wide caches and font sets alive until exit on purpose).
//  - The engine frees some objects through a base with a different size than they
//    were allocated with; the sanitizer can only turn that check off per process, so
//    it is off in these suites alone (the core suites keep it).
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libQt6WebEngineCore.so\n"
           "leak:libfontconfig.so\n";
}

extern "C" const char* __asan_default_options() { return "new_delete_type_mismatch=0"; }
