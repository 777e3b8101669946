// What the browser build's older standard library lacks and the game uses, filled in from the
// C library; included ahead of every file of that build only (cmake/web.cmake).
#pragma once

#if defined(__EMSCRIPTEN__) && defined(__cplusplus)

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <system_error>

#if !defined(__cpp_lib_to_chars)
namespace std {

// Decimal text to a double, correctly rounded like the full library's; `last` need not end
// the text. Only the general format is asked for.
inline from_chars_result from_chars(const char* first, const char* last, double& value) {
    char text[128];
    size_t length = size_t(last - first);
    if (length == 0 || length >= sizeof text) {
        return {first, errc::invalid_argument};
    }
    memcpy(text, first, length);
    text[length] = '\0';
    char* end = nullptr;
    errno = 0;
    double read = strtod(text, &end);
    if (end == text) {
        return {first, errc::invalid_argument};
    }
    const char* stop = first + (end - text);
    if (errno == ERANGE) {
        return {stop, errc::result_out_of_range};
    }
    value = read;
    return {stop, errc{}};
}

}  // namespace std
#endif

#endif
