// For every test program that loads the driver. The sanitizers of g++ 12 guess where a loaded library's
// thread-local storage lies, now and then guess wrong, and then crash in their own leak check.
extern "C" {

const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}

// Called before the sanitizer can serve instrumented code.
__attribute__((no_sanitize("thread"))) const char* __tsan_default_options() {
  return "intercept_tls_get_addr=0";
}

}  // extern "C"
