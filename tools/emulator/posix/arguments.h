// The emulator program's command line: the processor's start-up state and the
// server's options, so that a test starts the processor exactly as
// `kestra_emulator ARGS` would.
#pragma once

#include <string>
#include <vector>

#include "tools/emulator/posix/tcp_server.h"
#include "tools/emulator/processor.h"

namespace kestra::emu {

struct EmulatorArguments {
    bool help = false;
    ServerOptions server;
    const DeviceKind* kind = &kDeviceKinds[5];
    int date = kDefaultFirmwareDate;
    bool variantB = false;
    std::string versionText;
    uint32_t seed = 0;
    long linkGroup = -1;
    bool updateMode = false;
    std::string logPath;
};

// The arguments after the program's name. False with error set on a wrong one.
bool ParseEmulatorArguments(const std::vector<std::string>& args, EmulatorArguments& out, std::string& error);

// The processor as the arguments start it.
void StartProcessor(const EmulatorArguments& arguments, Processor& processor);

const char* EmulatorHelp();

}  // namespace kestra::emu
