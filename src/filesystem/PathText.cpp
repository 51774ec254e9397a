#include "filesystem/PathText.h"

#include "filesystem/PathSplitting.h"
#include "string/StringConversion.h"

bool WidePathOf(ComString& path, PooledWideString* out) {
    out->assign(path.Length(), L'\0');
    std::uint32_t produced = path.Length();
    const std::uint32_t consumed = TextFromString(&path, &(*out)[0], &produced, EncodingUtf16);
    if (consumed != path.Length() || HoldsNul(path.Text())) {
        out->clear();
        return false;
    }
    out->resize(produced);
    return true;
}

bool AnsiPathOf(ComString& path, PooledString* out) {
    out->clear();
    ComString ansi;
    if (!StringFromInternal(&path, ansi, EncodingLocale) || HoldsNul(path.Text())) {
        return false;
    }
    // A character the code page lacks comes out as a space, or as a
    // look-alike: only a path that converts back to itself names the same file.
    ComString back;
    if (!StringToInternal(&ansi, EncodingLocale, back) || back.Text() != path.Text()) {
        return false;
    }
    out->assign(ansi.Data(), ansi.Length());
    return true;
}

SystemPath::SystemPath(ComString& path, bool wide)
    : valid_(wide ? WidePathOf(path, &wide_) : AnsiPathOf(path, &ansi_)) {}

ComString Utf8FromAnsi(const char* text) {
    ComString ansi(text);
    ComString utf8;
    StringToInternal(&ansi, EncodingLocale, utf8);
    return utf8;
}

ComString Utf8FromWide(const wchar_t* text, std::uint32_t length) {
    ComString utf8;
    StringFromText(text, length, EncodingUtf16, utf8);
    return utf8;
}
