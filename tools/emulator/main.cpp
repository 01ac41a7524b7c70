// kestra_emulator: the processor on 127.0.0.1, for running the program and
// the end-to-end tests without hardware.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "tools/emulator/posix/arguments.h"
#include "tools/emulator/posix/tcp_server.h"

namespace {

// Atomic because the signal handler writes it while the server loop reads it.
std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

// Exit status 2 for bad arguments or a failed start, distinct from 0 for a normal stop or --help.
int Fail(const std::string& message) {
    std::fprintf(stderr, "kestra_emulator: %s (try --help)\n", message.c_str());
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kestra::emu;
    EmulatorArguments arguments;
    std::string error;
    if (!ParseEmulatorArguments(std::vector<std::string>(argv + 1, argv + argc), arguments, error)) return Fail(error);
    if (arguments.help) {
        std::fputs(EmulatorHelp(), stdout);
        return 0;
    }

    Processor processor;
    StartProcessor(arguments, processor);

    std::ofstream logFile;
    if (!arguments.logPath.empty()) {
        // Appends, so runs sharing one log file keep earlier lines.
        logFile.open(arguments.logPath, std::ios::app);
        if (!logFile) return Fail("cannot open " + arguments.logPath);
    }
    std::ostream& logStream = arguments.logPath.empty() ? std::cout : logFile;
    // Flushed after every line so the log is current even if the process is killed.
    LogSink log = [&logStream](std::string_view line) { logStream << line << '\n' << std::flush; };

    TcpServer server(processor, arguments.server, log);
    if (!server.Listen(error))
        return Fail("cannot listen on 127.0.0.1:" + std::to_string(arguments.server.port) + ": " + error);
    // Handlers go in only once the port is bound, so an earlier failure exits with its own
    // message.
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("kestra_emulator: %s (device type %d)%s, EqUser %zu, EqUser2 %zu, %d preset blocks, listening on 127.0.0.1:%u\n",
                processor.VersionText().c_str(), processor.DeviceType(),
                processor.Firmware().bootMode ? ", in its update mode" : "", processor.EqUserLength(),
                processor.EqUser2Length(), processor.PresetBlocks(), server.Port());
    // Flushed so the listening line reaches a pipe or a waiting test before serving begins.
    std::fflush(stdout);
    server.Run(g_stop);
    return 0;
}
