// printf-style texts of the polar viewer's chart, titles and exports, always
// with the C locale's number forms ("1.5", never "1,5"), whatever locale the
// process runs in.
#pragma once

#include <string>

std::string CText(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
