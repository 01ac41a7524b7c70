// kestra_emulator: the processor on 127.0.0.1, for running the program and
// the end-to-end tests without hardware.
#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "model/blocks.h"
#include "tools/emulator/posix/tcp_server.h"

namespace {

std::atomic<bool> g_stop{false};

void OnSignal(int) { g_stop = true; }

void PrintHelp() {
    std::printf(
        "Usage: kestra_emulator [options]\n"
        "Serves an emulated processor over TCP on 127.0.0.1 and logs every frame.\n"
        "\n"
        "  --help                 this text\n"
        "  --port N               TCP port (default 6000; 0 picks a free one and prints it)\n"
        "  --device KIND          6ch, 8ch, 8ch-v1, 10ch, 12ch or 16ch (default 16ch)\n"
        "  --date YYMMDD          firmware date for --device (default 220905)\n"
        "  --variant-b            the alternate model names (character 3 'B')\n"
        "  --version-text TEXT    the 14-character version text itself (overrides the above)\n"
        "  --pattern SEED         fill the blocks and the preset memory from SEED\n"
        "  --link-group MASK      the first link group holds these channels (bit c for CH c+1)\n"
        "  --log FILE             write the frame log to FILE instead of standard output\n"
        "  --pace-ms N            milliseconds between two replies (default 6; 0 = no pacing)\n"
        "  --fault KIND:CODE[/INDEX]:NTH[:COUNT]\n"
        "                         fault on COUNT replies (default 1, * = all) with code CODE\n"
        "                         (* = any) and, with /INDEX, that chunk index, from the NTH\n"
        "                         (from 0) on; KIND is drop, corrupt, badlength, short,\n"
        "                         truncate, close or hold (sent 1.5 s late); may be given\n"
        "                         several times\n"
        "  --once                 stop when the first connection ends\n");
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "kestra_emulator: %s (try --help)\n", message.c_str());
    return 2;
}

bool ParseInt(const char* text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace kestra::emu;
    ServerOptions options;
    const DeviceKind* kind = &kDeviceKinds[5];
    long date = kDefaultFirmwareDate;
    long seed = 0;
    long linkGroup = -1;
    bool variantB = false;
    std::string versionText;
    std::string logPath;

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        long number = 0;
        if (arg == "--help" || arg == "-h") {
            PrintHelp();
            return 0;
        } else if (arg == "--port") {
            const char* v = value();
            if (!v || !ParseInt(v, 0, 65535, number)) return Fail("--port needs a number from 0 to 65535");
            options.port = static_cast<uint16_t>(number);
        } else if (arg == "--device") {
            const char* v = value();
            kind = v ? FindDeviceKind(v) : nullptr;
            if (!kind) return Fail("--device needs one of 6ch, 8ch, 8ch-v1, 10ch, 12ch, 16ch");
        } else if (arg == "--date") {
            const char* v = value();
            if (!v || !ParseInt(v, 0, 999999, date)) return Fail("--date needs YYMMDD");
        } else if (arg == "--variant-b") {
            variantB = true;
        } else if (arg == "--version-text") {
            const char* v = value();
            if (!v || std::string_view(v).size() != kVersionTextLength) return Fail("--version-text needs 14 characters");
            versionText = v;
        } else if (arg == "--pattern") {
            const char* v = value();
            if (!v || !ParseInt(v, 1, 0x7FFFFFFF, seed)) return Fail("--pattern needs a positive number");
        } else if (arg == "--link-group") {
            const char* v = value();
            if (!v || !ParseInt(v, 0, 0xFFFF, linkGroup)) return Fail("--link-group needs a mask from 0 to 65535");
        } else if (arg == "--log") {
            const char* v = value();
            if (!v) return Fail("--log needs a file");
            logPath = v;
        } else if (arg == "--pace-ms") {
            const char* v = value();
            if (!v || !ParseInt(v, 0, 10000, number)) return Fail("--pace-ms needs a number from 0 to 10000");
            options.paceMs = static_cast<int>(number);
        } else if (arg == "--fault") {
            const char* v = value();
            const auto rule = v ? ParseFaultRule(v) : std::nullopt;
            if (!rule) return Fail("--fault needs KIND:CODE:NTH[:COUNT]");
            options.faults.push_back(*rule);
        } else if (arg == "--once") {
            options.once = true;
        } else {
            return Fail("unknown option " + std::string(arg));
        }
    }

    Processor processor;
    if (versionText.empty()) {
        processor.SetDevice(*kind, static_cast<int>(date), variantB);
    } else {
        processor.SetVersionText(versionText);
    }
    if (seed != 0) processor.FillPattern(static_cast<uint32_t>(seed));
    if (linkGroup >= 0) {
        processor.EqUser2()[kestra::EQ_USER2_LINK_GROUPS] = static_cast<uint8_t>(linkGroup >> 8);
        processor.EqUser2()[kestra::EQ_USER2_LINK_GROUPS + 1] = static_cast<uint8_t>(linkGroup);
    }

    std::ofstream logFile;
    if (!logPath.empty()) {
        logFile.open(logPath, std::ios::app);
        if (!logFile) return Fail("cannot open " + logPath);
    }
    std::ostream& logStream = logPath.empty() ? std::cout : logFile;
    LogSink log = [&logStream](std::string_view line) { logStream << line << '\n' << std::flush; };

    TcpServer server(processor, options, log);
    std::string error;
    if (!server.Listen(error)) return Fail("cannot listen on 127.0.0.1:" + std::to_string(options.port) + ": " + error);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("kestra_emulator: %s (device type %d), EqUser %zu, EqUser2 %zu, %d preset blocks, listening on 127.0.0.1:%u\n",
                processor.VersionText().c_str(), processor.DeviceType(), processor.EqUserLength(),
                processor.EqUser2Length(), processor.PresetBlocks(), server.Port());
    std::fflush(stdout);
    server.Run(g_stop);
    return 0;
}
