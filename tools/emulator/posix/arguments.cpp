/*
 * Turns the emulator's command-line words into an EmulatorArguments record, then applies that
 * record to a Processor. ParseEmulatorArguments reads the words left to right, filling server
 * options and start-up state, and stops at the first bad word with a message. StartProcessor runs
 * after parsing. It applies identity first, then the pattern, then the link-group mask, then the
 * update mode, so the mask is written on top of any pattern. EmulatorHelp returns the usage text
 * shown for --help.
 */
#include "tools/emulator/posix/arguments.h"

#include <cstdlib>

#include "model/blocks.h"

namespace kestra::emu {

namespace {

// Accepts only text that strtol reads in base 10 right to its end, with a value in [low, high]:
// "6000" passes for --port, while "", "60x" and "70000" fail. value is written even when the check
// fails.
bool ParseInt(const std::string& text, long low, long high, long& value) {
    char* end = nullptr;
    value = std::strtol(text.c_str(), &end, 10);
    return end != text.c_str() && *end == '\0' && value >= low && value <= high;
}

}  // namespace

const char* EmulatorHelp() {
    return "Usage: kestra_emulator [options]\n"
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
           "  --update-mode          start in the update mode, as a processor whose update was cut\n"
           "                         short: its boot loader announces itself (reply 254) on every\n"
           "                         new connection and takes firmware commands only, until an\n"
           "                         update completes\n"
           "  --log FILE             write the frame log to FILE instead of standard output\n"
           "  --pace-ms N            milliseconds between two replies (default 6; 0 = no pacing)\n"
           "  --fault KIND:CODE[/INDEX]:NTH[:COUNT]\n"
           "                         fault on COUNT replies (default 1, * = all) with code CODE\n"
           "                         (* = any) and, with /INDEX, that chunk index, from the NTH\n"
           "                         (from 0) on; KIND is drop, corrupt, badlength, short,\n"
           "                         truncate, close or hold (sent 1.5 s late); may be given\n"
           "                         several times\n"
           "  --once                 stop when the first connection ends\n";
}

// Options may come in any order, and a repeated option overrides the earlier one, except --fault,
// whose rules accumulate. A missing value (the option is the last word) fails the same way as a
// malformed one.
bool ParseEmulatorArguments(const std::vector<std::string>& args, EmulatorArguments& out, std::string& error) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // v points at the following word, or is null when arg is the last one; value() also moves
        // i past that word, so the loop does not read it as an option.
        const std::string* v = i + 1 < args.size() ? &args[i + 1] : nullptr;
        // Options with a value take the next argument.
        auto value = [&]() -> const std::string* {
            if (v) ++i;
            return v;
        };
        auto fail = [&](const char* message) {
            error = message;
            return false;
        };
        long number = 0;
        // Returns at once, so nothing after --help is checked, not even an unknown option.
        if (arg == "--help" || arg == "-h") {
            out.help = true;
            return true;
        } else if (arg == "--port") {
            const auto* text = value();
            if (!text || !ParseInt(*text, 0, 65535, number)) return fail("--port needs a number from 0 to 65535");
            out.server.port = static_cast<uint16_t>(number);
        } else if (arg == "--device") {
            const auto* text = value();
            out.kind = text ? FindDeviceKind(*text) : nullptr;
            if (!out.kind) return fail("--device needs one of 6ch, 8ch, 8ch-v1, 10ch, 12ch, 16ch");
        } else if (arg == "--date") {
            const auto* text = value();
            if (!text || !ParseInt(*text, 0, 999999, number)) return fail("--date needs YYMMDD");
            out.date = static_cast<int>(number);
        } else if (arg == "--variant-b") {
            out.variantB = true;
        } else if (arg == "--version-text") {
            const auto* text = value();
            // The option demands exactly kVersionTextLength characters, although
            // Processor::SetVersionText would cut or pad other lengths.
            if (!text || text->size() != kVersionTextLength) return fail("--version-text needs 14 characters");
            out.versionText = *text;
        } else if (arg == "--pattern") {
            const auto* text = value();
            // The range starts at 1 because StartProcessor takes a seed of 0 to mean no pattern.
            if (!text || !ParseInt(*text, 1, 0x7FFFFFFF, number)) return fail("--pattern needs a positive number");
            out.seed = static_cast<uint32_t>(number);
        } else if (arg == "--link-group") {
            const auto* text = value();
            // Parsed straight into out.linkGroup; its default of -1 remains only when the option
            // is absent, and StartProcessor then leaves the mask alone.
            if (!text || !ParseInt(*text, 0, 0xFFFF, out.linkGroup))
                return fail("--link-group needs a mask from 0 to 65535");
        } else if (arg == "--update-mode") {
            out.updateMode = true;
        } else if (arg == "--log") {
            const auto* text = value();
            if (!text) return fail("--log needs a file");
            out.logPath = *text;
        } else if (arg == "--pace-ms") {
            const auto* text = value();
            if (!text || !ParseInt(*text, 0, 10000, number)) return fail("--pace-ms needs a number from 0 to 10000");
            out.server.paceMs = static_cast<int>(number);
        } else if (arg == "--fault") {
            const auto* text = value();
            const auto rule = text ? ParseFaultRule(*text) : std::nullopt;
            if (!rule) return fail("--fault needs KIND:CODE:NTH[:COUNT]");
            out.server.faults.push_back(*rule);
        } else if (arg == "--once") {
            out.server.once = true;
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

void StartProcessor(const EmulatorArguments& arguments, Processor& processor) {
    // A version text given on the command line takes precedence: kind, date and --variant-b are
    // then ignored.
    if (arguments.versionText.empty()) {
        processor.SetDevice(*arguments.kind, arguments.date, arguments.variantB);
    } else {
        processor.SetVersionText(arguments.versionText);
    }
    if (arguments.seed != 0) processor.FillPattern(arguments.seed);
    // The mask is stored high byte first: 0x0103 puts 0x01 at EQ_USER2_LINK_GROUPS and 0x03 after
    // it. This step comes after FillPattern, which, given a seed, rewrites the EqUser2 bytes.
    if (arguments.linkGroup >= 0) {
        processor.EqUser2()[EQ_USER2_LINK_GROUPS] = static_cast<uint8_t>(arguments.linkGroup >> 8);
        processor.EqUser2()[EQ_USER2_LINK_GROUPS + 1] = static_cast<uint8_t>(arguments.linkGroup);
    }
    // The update mode of a processor that was switched off in the middle of
    // an update: its boot loader runs at once.
    if (arguments.updateMode) processor.SetBootMode(true);
}

}  // namespace kestra::emu
