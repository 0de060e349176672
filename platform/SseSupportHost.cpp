#include "platform/SseSupport.h"

// Every system the host build runs on saves the SSE state.
bool SystemSupportsSse() {
    return true;
}
