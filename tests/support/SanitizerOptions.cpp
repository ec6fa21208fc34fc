// The sanitizers' settings for every test binary. ctest hands discovered tests only the first
// entry of an ENVIRONMENT list, so they are built in rather than passed as variables.

extern "C" const char* __asan_default_options() {
    return "detect_leaks=1:abort_on_error=0";
}

extern "C" const char* __lsan_default_options() {
    return "suppressions=" MELVARIN_LSAN_SUPPRESSIONS ":print_suppressions=0";
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1:halt_on_error=1";
}
