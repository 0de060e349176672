// The pictures of a folder in name order, and where in that order a start begins: the logic of
// the picture folder source, apart from listing the folder and reading its files.
#pragma once

#include <cstdint>

#include "platform/GrowableList.h"

// The most pictures one start takes from a folder, one for each monitor; further monitors show
// them again in turn.
constexpr std::int32_t kMostFolderPictures = 16;

// The bounds of one start's search for pictures that work, run behind the water: at most this
// many files that fail (one colour, unreadable, a format no decoder takes), and no file started
// after this many milliseconds. Moving on, the search stores each file's name before it reads
// it, so that a start ended early, or a file whose decode never ends, has still moved on.
constexpr std::int32_t kMostSkippedFolderPictures = 64;
constexpr std::uint32_t kFolderSearchMs = 2000;

// True for a file name ending in one of the types the picture sources read (the platform's
// picture loader and the imaging component): the types Browse offers as "All Pictures".
bool IsFolderPictureName(const char16_t* name);

// Name order: letters a to z compared as A to Z, everything else by its UTF-16 code
// unit; names that differ in case alone (a file system that tells them apart) by their code
// units. Negative, 0 or positive as a comes before, equals or follows b.
int CompareFolderNames(const char16_t* a, const char16_t* b);

// A folder's picture names. Adding never throws: it reports false when memory runs out, and the
// list keeps what it had.
class FolderNames {
  public:
    bool Add(const char16_t* name);
    // Puts the names in name order, which Name and FirstFolderPicture then follow.
    void SortByName();
    std::int32_t Count() const { return starts_.Size(); }
    const char16_t* Name(std::int32_t index) const { return &text_[starts_[index]]; }

  private:
    GrowableList<char16_t> text_;
    // Where each name starts in text_.
    GrowableList<std::int32_t> starts_;
};

// The index of the first name a start tries, in the sorted names: with moveOn (a full-screen
// start), the first after the last one shown; without (the preview), the last one shown itself, or
// where it would stand. No last one (its memory empty, or the folder chosen afresh) starts at the
// chosen picture, or where it would stand. Past the last name the order wraps round to the first.
// -1 for no names.
std::int32_t FirstFolderPicture(const FolderNames& names, const char16_t* last,
                                const char16_t* chosen, bool moveOn);
