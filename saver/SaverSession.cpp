#include "saver/SaverSession.h"

#include "water/WaterField.h"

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

void SaverSession::InitWaterField() {
    // fieldWidth is a multiple of 4, the only width the field takes, so Init cannot refuse it.
    WaterField& water = TheWaterField();
    water.Init(fieldWidth, fieldHeight, waterSurfaceA.pixels, waterSurfaceB.pixels);
    water.SetDampingShift(settings.waveSize);
    water.SetRefractionShift(RefractionShiftFor(settings.waveDepth, cellPixels));
    water.SetLightShift(LightShiftFor(settings.waveDepth, cellPixels));
    water.SetLightOnWater(settings.lightOnWater != 0);
    water.SetLightStrength(static_cast<std::int32_t>(settings.lightStrength));
}
