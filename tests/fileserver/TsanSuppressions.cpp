// Read by ThreadSanitizer when the tests are built with it. The content server is the
// system's prebuilt cpp-httplib, which is not instrumented: its own threads look racy
// to the sanitizer although the server under test has no part in them.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n"
           "race:libcpp-httplib.so\n";
}
