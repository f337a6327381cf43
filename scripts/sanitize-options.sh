# How the sanitizer builds run: sourced by scripts/test.sh and scripts/fuzz.sh, and by hand.
# intercept_tls_get_addr=0: clang 14's leak checker guesses the bounds of a dynamic TLS block from
# the 16 bytes before it when the block starts 16 bytes into a page, which under ASan is the
# heap's own chunk header; the scan then reads a wild address and the checker dies ("Tracer
# caught signal 11") in about one process of a few hundred that load libraries with dynamic TLS
# (the GL driver). Blocks stay reachable through glibc's own thread vector, so no leak is missed.
export ASAN_OPTIONS="detect_leaks=1:intercept_tls_get_addr=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/sanitize.supp:print_suppressions=0"
