#include "background/FolderPictures.h"

#include <algorithm>

namespace {

constexpr const char16_t* kPictureExtensions[] = {
    u"jpg",  u"jpeg", u"jpe",  u"bmp",  u"dib",  u"gif", u"png", u"tif",
    u"tiff", u"ico",  u"heic", u"heif", u"webp", u"jxr", u"wdp",
};

// Upper case, as the platform's ordinal comparison without case folds: "_" after "Z".
char16_t FoldCase(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

std::int32_t Length(const char16_t* text) {
    std::int32_t length = 0;
    while (text[length] != u'\0') {
        ++length;
    }
    return length;
}

bool SameWithoutCase(const char16_t* a, const char16_t* b) {
    for (; *a != u'\0' && *b != u'\0'; ++a, ++b) {
        if (FoldCase(*a) != FoldCase(*b)) {
            return false;
        }
    }
    return *a == *b;
}

}  // namespace

bool IsFolderPictureName(const char16_t* name) {
    const std::int32_t length = Length(name);
    std::int32_t dot = length - 1;
    while (dot >= 0 && name[dot] != u'.') {
        --dot;
    }
    // A name that is all extension (".png") names no picture of its own.
    if (dot <= 0) {
        return false;
    }
    for (const char16_t* extension : kPictureExtensions) {
        if (SameWithoutCase(name + dot + 1, extension)) {
            return true;
        }
    }
    return false;
}

int CompareFolderNames(const char16_t* a, const char16_t* b) {
    std::int32_t i = 0;
    for (; a[i] != u'\0' && FoldCase(a[i]) == FoldCase(b[i]); ++i) {
    }
    if (FoldCase(a[i]) != FoldCase(b[i])) {
        return FoldCase(a[i]) < FoldCase(b[i]) ? -1 : 1;
    }
    for (i = 0; a[i] != u'\0' && a[i] == b[i]; ++i) {
    }
    return a[i] == b[i] ? 0 : (a[i] < b[i] ? -1 : 1);
}

// A name cut short by a failed append is never referenced: its start is not listed.
bool FolderNames::Add(const char16_t* name) {
    const std::int32_t start = text_.Size();
    const std::int32_t length = Length(name);
    for (std::int32_t i = 0; i <= length; ++i) {
        if (!text_.Append(name[i])) {
            return false;
        }
    }
    return starts_.Append(start);
}

void FolderNames::SortByName() {
    if (starts_.Size() < 2) {
        return;
    }
    std::int32_t* first = &starts_[0];
    std::sort(first, first + starts_.Size(), [this](std::int32_t a, std::int32_t b) {
        return CompareFolderNames(&text_[a], &text_[b]) < 0;
    });
}

std::int32_t FirstFolderPicture(const FolderNames& names, const char16_t* last,
                                const char16_t* chosen, bool moveOn) {
    if (names.Count() == 0) {
        return -1;
    }
    const bool remembers = last != nullptr && last[0] != u'\0';
    const char16_t* from = remembers ? last : chosen;
    const bool after = remembers && moveOn;
    for (std::int32_t i = 0; i < names.Count(); ++i) {
        const int order = CompareFolderNames(names.Name(i), from != nullptr ? from : u"");
        if (order > 0 || (order == 0 && !after)) {
            return i;
        }
    }
    return 0;
}
