// libFuzzer target of the command line a host starts the saver with: any text gives one mode,
// with a window exactly where the mode takes one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "saver/framework/CommandLine.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The command line ends at its first zero, as the system hands it over.
    const std::string text(reinterpret_cast<const char*>(data), size);
    const SaverCommand command = ParseCommandLine(text.c_str());
    switch (command.mode) {
        case SaverMode::Preview:
        case SaverMode::ChangePassword:
            if (command.window == 0 || command.ownedByForeground) {
                std::abort();
            }
            break;
        case SaverMode::Settings:
            if (command.window != 0 && command.ownedByForeground) {
                std::abort();
            }
            break;
        case SaverMode::FullScreen:
        case SaverMode::Malformed:
            if (command.window != 0 || command.ownedByForeground) {
                std::abort();
            }
            break;
    }
    return 0;
}
