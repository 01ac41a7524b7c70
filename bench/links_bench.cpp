// The link's figures against the emulator on loopback: how long the read-back
// of all three blocks takes, how long an edit takes to reach the wire, and
// what one pass of the window writer costs. Prints; asserts nothing.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "link/sync.h"
#include "model/blocks.h"
#include "model/defaults.h"
#include "tests/e2e/links_emulator.h"

using namespace kestra;
using namespace kestra::links_e2e;

namespace {

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

// Read-backs of all three blocks, each on a fresh connection: from the start
// of the read-back (first information answer seen by timer 2) until EqUser,
// EqUser2 and EqUser3 are decoded.
void ReadBackTimes(const char* kind, int paceMs, int runs) {
    InProcessEmulator emu(kind, paceMs);
    if (!emu.Start()) return;
    LinkHarness h(emu.Port());
    Clock::time_point started{};
    int dialogs = 0;
    h.idle = [&] {
        if (h.ProgressDialogs() != dialogs) {
            dialogs = h.ProgressDialogs();
            started = Clock::now();
        }
    };
    h.Start();
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        const int e2 = h.Count(ParamBlock::EqUser2), e3 = h.Count(ParamBlock::EqUser3);
        if (!h.RunUntil([&] { return h.Count(ParamBlock::EqUser2) > e2 && h.Count(ParamBlock::EqUser3) > e3; },
                        20000)) {
            std::printf("  %s: read-back %d did not complete\n", kind, run);
            return;
        }
        times.push_back(Ms(Clock::now() - started));
        h.tcp.Client().Close();  // the next connection reads back again
    }
    std::printf("read-back of all three blocks, %s (EqUser %zu, EqUser2 %zu, EqUser3 36 bytes), emulator pacing %d ms/reply:\n"
                "  median %.1f ms, min %.1f ms, max %.1f ms over %d connections\n",
                kind, emu.processor.EqUserLength(), emu.processor.EqUser2Length(), paceMs, Percentile(times, 0.5),
                *std::min_element(times.begin(), times.end()), *std::max_element(times.begin(), times.end()), runs);
}

// Edits made while the window writer runs at its 100 ms period: from the
// change of the model to the window write leaving the program.
void EditToWire(int edits) {
    InProcessEmulator emu("16ch");
    if (!emu.Start()) return;
    LinkHarness h(emu.Port());
    h.Start();
    if (!h.WaitReadBack(0)) {
        std::printf("edit-to-wire: no read-back\n");
        return;
    }
    h.RunFor(300);
    std::vector<double> latencies;
    for (int i = 0; i < edits; ++i) {
        h.ClearWire();
        // A varying pause puts the edits at every phase of the 100 ms timer.
        h.RunFor(7 + (i * 37) % 60);
        const Clock::time_point t0 = Clock::now();
        h.Edit([i](Model& m) { m.eqGain[i % 16][i % 31] = m.eqGain[i % 16][i % 31] == 100 ? 101 : 100; });
        Clock::time_point at{};
        const bool seen = h.RunUntil(
            [&] {
                for (const auto& f : h.Wire())
                    if (f.bytes.size() > 3 && f.bytes[2] == 0x11) {
                        at = f.at;
                        return true;
                    }
                return false;
            },
            2000);
        if (!seen) continue;
        latencies.push_back(Ms(at - t0));
    }
    if (latencies.empty()) return;
    std::printf("edit-to-wire latency (model edit -> window write on the socket), %zu edits:\n"
                "  median %.1f ms, p99 %.1f ms, max %.1f ms\n",
                latencies.size(), Percentile(latencies, 0.5), Percentile(latencies, 0.99),
                *std::max_element(latencies.begin(), latencies.end()));
}

// One pass of the window writer on a 16-output model with nothing to send:
// pack all three blocks and compare them with what the processor holds.
void SyncPassCost(int passes) {
    Model m;
    m.deviceType = DEVICE_16CH;
    m.firmwareDate = 220905;
    ResetAllParameters(m);
    PackEqUser(m);
    PackEqUser2(m);
    PackEqUser3(m);
    std::copy(std::begin(m.eqUser), std::end(m.eqUser), m.eqUserSent);
    std::copy(std::begin(m.eqUser2), std::end(m.eqUser2), m.eqUser2Sent);
    std::copy(std::begin(m.eqUser3), std::end(m.eqUser3), m.eqUser3Sent);
    m.eqUser3Valid = 1;
    std::vector<double> us;
    int differing = 0;
    for (int i = 0; i < passes; ++i) {
        const auto t0 = Clock::now();
        differing += PackAndCompare(m);
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    DeviceLink link(m);
    std::vector<double> full;
    for (int i = 0; i < passes; ++i) {
        const auto t0 = Clock::now();
        SyncPass(link);
        full.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    std::printf("one window-writer pass, 16 outputs (EqUser 3163 + EqUser2 405 + EqUser3 36 bytes), %d passes:\n"
                "  pack + compare: median %.2f us, p99 %.2f us; whole pass with its lock: median %.2f us%s\n",
                passes, Percentile(us, 0.5), Percentile(us, 0.99), Percentile(full, 0.5),
                differing ? " (unexpected differences)" : "");
}

}  // namespace

int main() {
    std::printf("kestra link benchmarks (loopback TCP, in-process emulator)\n");
    SyncPassCost(5000);
    ReadBackTimes("12ch", 6, 5);
    ReadBackTimes("16ch", 6, 5);
    ReadBackTimes("16ch", 0, 5);  // the link's own share
    EditToWire(250);
    return 0;
}
