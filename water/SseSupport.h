// Whether the system saves the SSE registers across task switches. A CPU may have SSE2 under a
// system that predates it (Windows 95, NT 4.0), where the first SSE instruction faults.
#pragma once

bool SystemSupportsSse();
