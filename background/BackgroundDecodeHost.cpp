// The host build has none of the background's sources (they are the platform's decoders), so no
// decode is ever started there: Start answers as when no thread can be made, and a session keeps
// its stand-in.
#include "background/BackgroundDecode.h"

bool BackgroundDecode::Start(const SaverSettings&, bool, const BackgroundRequest&) {
    return false;
}

bool BackgroundDecode::TakeFinished(BackgroundPictures&) {
    return false;
}

void BackgroundDecode::Stop() {
    job_ = nullptr;
}

bool BackgroundDecode::AnyRunning() {
    return false;
}
