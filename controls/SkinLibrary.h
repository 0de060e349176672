// The outside skinning library of NT 4.0 and Windows 2000. It is looked up at run time, by full
// path in the program's own folder; where it is missing the platform's look stays and nothing
// else changes.
#pragma once

// The library's file, next to the program.
constexpr char kSkinLibraryFile[] = "SkinPlusPlusDLL.dll";
// The skin it is started with, found in the current directory.
constexpr char kSkinFile[] = "XPCorona.ssk";

// True on the NT family from version 4 on, except on the versions 5 and up with a non-zero
// minor number (XP and Server 2003).
bool SkinLibraryApplies();

// Before the program's entry point: arranges for EndSkinLibrary at exit; where the library
// applies, makes the program's folder the current directory and starts the library with the
// skin file.
void StartSkinLibrary();
// At exit: ends the library where it applies and was started.
void EndSkinLibrary();
