#include "saver/SaverSession.h"

SaverSession::SaverSession(HWND saverWindow) : window(saverWindow) {}

SaverSession::~SaverSession() {
    walkerFromX.Free();
    walkerFromY.Free();
    walkerToX.Free();
    walkerToY.Free();
    walkerProgress.Free();
    ringAngles.Free();
    waterSurfaceB.Release();
    waterSurfaceA.Release();
    backgroundSurface.Release();
    outputSurface.Release();
    startPicture.Release();
}
