/*
 * Replaces the two symbolic encodings with concrete ones; every other value passes through
 * unchanged.
 */
#include "text/CharacterEncoding.h"

#include "text/LocaleCodePage.h"

CharacterEncoding ResolveEncoding(CharacterEncoding encoding)
{
    if (encoding == EncodingInternal) {
        return EncodingUtf8;
    }
    if (encoding == EncodingLocale) {
        return LocaleCodePage();
    }
    return encoding;
}
