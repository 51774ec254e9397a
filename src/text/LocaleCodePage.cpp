#include "text/LocaleCodePage.h"

#include <clocale>
#include <cstring>

namespace {

constexpr std::int32_t kNotYetKnown = -3;
// Code page numbers have at most five digits; anything longer is not one.
constexpr std::int32_t kLargestCodePage = 99999;

std::int32_t g_localeCodePage = kNotYetKnown;

// The decimal number after the first "." of a locale name such as
// "English_United States.1252"; 0 when there is none.
std::int32_t CodePageFromLocaleName(const char* name)
{
    const char* dot = std::strchr(name, '.');
    if (dot == nullptr) {
        return 0;
    }
    std::int32_t codePage = 0;
    for (const char* digit = dot + 1; *digit >= '0' && *digit <= '9'; ++digit) {
        codePage = codePage * 10 + (*digit - '0');
        if (codePage > kLargestCodePage) {
            return 0;
        }
    }
    return codePage;
}

}  // namespace

std::int32_t LocaleCodePage()
{
    if (g_localeCodePage != kNotYetKnown) {
        return g_localeCodePage;
    }
    g_localeCodePage = 0;
    const char* name = std::setlocale(LC_ALL, nullptr);
    if (name == nullptr) {
        return 0;
    }
    // A process that never chose a locale still runs in "C", which names no
    // code page: move it to the user's default once.
    if (std::strcmp(name, "C") == 0) {
        name = std::setlocale(LC_ALL, "");
        if (name == nullptr) {
            return 0;
        }
    }
    g_localeCodePage = CodePageFromLocaleName(name);
    return g_localeCodePage;
}
