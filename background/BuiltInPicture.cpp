// The picture built into the program: a BMP file among its resources, read like a picture file.
#include "background/BackgroundSources.h"
#include "resources/ResourceIds.h"

bool LoadBuiltInPicture(Surface& target) {
    HMODULE program = GetModuleHandleA(nullptr);
    // RT_RCDATA, in its ANSI form.
    HRSRC found =
        FindResourceA(program, MAKEINTRESOURCEA(IDR_BUILTIN_PICTURE), MAKEINTRESOURCEA(10));
    HGLOBAL resource = found != nullptr ? LoadResource(program, found) : nullptr;
    const void* bytes = resource != nullptr ? LockResource(resource) : nullptr;
    return bytes != nullptr && LoadPictureBytes(target, bytes, SizeofResource(program, found));
}
