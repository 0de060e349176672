// Linked into the program only: the skinning library starts before the program's entry point.
#include "controls/SkinLibrary.h"

namespace {

const bool skinLibraryStarted = (StartSkinLibrary(), true);

}  // namespace
