// ThreadSanitizer reads this when the tests are built with it. The loopback servers run
// the system's prebuilt cpp-httplib, which is not instrumented: its threads synchronise
// in ways the sanitizer cannot see, so accesses inside that library are reported as
// races although the client under test has no part in them.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libcpp-httplib.so\n"
           "race:libcpp-httplib.so\n";
}
