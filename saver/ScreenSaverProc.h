// The saver window's procedure and the one session of the process.
#pragma once

class SaverSession;

// The process-wide session; null while none exists. Only ScreenSaverProc sets and clears it.
SaverSession* ActiveSession();
