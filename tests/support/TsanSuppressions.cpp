// ThreadSanitizer reads this when the net tests are built with it. Their loopback servers run
// the system's prebuilt cpp-httplib, which is not instrumented: its threads synchronise
// in ways the sanitizer cannot see, so accesses inside that library are reported as
// races although the code under test has no part in them.
extern "C" const char* __tsan_default_suppressions() {
    return "called_from_lib:libcpp-httplib.so\n"
           "race:libcpp-httplib.so\n";
}
