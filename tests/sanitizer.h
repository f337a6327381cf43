// Whether this build runs under AddressSanitizer. Its shadow memory, redzones and quarantine of
// freed blocks count in a process's resident memory, so bounds on that hold in the plain build.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define TESTS_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TESTS_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef TESTS_ADDRESS_SANITIZER
inline constexpr bool kAddressSanitizer = true;
#else
inline constexpr bool kAddressSanitizer = false;
#endif
