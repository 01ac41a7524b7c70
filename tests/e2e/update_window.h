// The main window of the end-to-end tests as far as the firmware update and
// the USB link go: the link harness with the USB link beside the TCP one, the
// update's own rules, and the emulated processor behind the fake USB device.
#pragma once

#ifndef _WIN32

#include <filesystem>
#include <fstream>
#include <mutex>

#include "link/hid_fake.h"
#include "link/hid_link.h"
#include "presets/firmware_update.h"
#include "temp_path.h"
#include "tests/e2e/links_harness.h"
#include "tools/emulator/session.h"

namespace kestra::links_e2e {

// The processor behind the fake USB device: it answers every report written
// to it, and re-enumerates as the real one does, with the update-mode product
// id while its boot loader runs.
class UsbProcessor {
public:
    explicit UsbProcessor(FakeHidTransport& transport) : m_transport(transport) {}

    void Plug() {
        std::lock_guard lock(m_mutex);
        PlugLocked();
    }
    void Unplug() {
        std::lock_guard lock(m_mutex);
        UnplugLocked();
    }
    // Re-enumeration: into the boot loader after 0x14, back to normal after
    // a completed update (unless it does not restart then).
    void Follow() {
        std::lock_guard lock(m_mutex);
        if (!m_port) return;
        const bool restarted = processor.TakeRestart();
        const bool showsBoot = m_port->Info().productId == HID_PRODUCT_ID_BOOT;
        if (!restartsAfterUpdate && showsBoot && !processor.Firmware().bootMode) return;
        if (processor.Firmware().bootMode != showsBoot || restarted) {
            UnplugLocked();
            PlugLocked();
        }
    }
    // The interface path of the device as plugged last.
    std::string Path() {
        std::lock_guard lock(m_mutex);
        return "usb#" + std::to_string(m_plugs);
    }
    template <typename F>
    auto With(F&& f) {
        std::lock_guard lock(m_mutex);
        return f(processor, session);
    }

    emu::Processor processor;
    emu::Session session{processor, emu::LinkKind::Hid};
    // False: a processor that takes its new firmware without a restart and
    // stays on the connection the update came over.
    bool restartsAfterUpdate = true;

private:
    void PlugLocked() {
        session.Reconnect();
        const bool boot = processor.Firmware().bootMode;
        m_port = m_transport.Plug("usb#" + std::to_string(++m_plugs), HID_VENDOR_ID,
                                  boot ? HID_PRODUCT_ID_BOOT : HID_PRODUCT_ID);
        m_port->SetResponder([this](const HidReport& report, FakeHidPort& port) {
            std::lock_guard lock(m_mutex);
            session.FeedReport(report);
            while (session.Pump(1) > 0)
                while (auto reply = session.TakeReport()) port.PushInput(*reply);
            if (!restartsAfterUpdate && session.Closed() && !processor.Firmware().bootMode) session.Reconnect();
        });
    }
    void UnplugLocked() {
        if (m_port) m_transport.Unplug(m_port->Info().path);
        m_port.reset();
    }

    FakeHidTransport& m_transport;
    std::recursive_mutex m_mutex;
    std::shared_ptr<FakeHidPort> m_port;
    int m_plugs = 0;
};

// The main window as far as the update goes: it posts the announcement to
// itself and runs the update's own rules, with the progress dialog as a loop
// of this thread that ends at 1000 or at the give-up.
struct UpdateWindow : LinkHarness, HidLinkEvents {
    UpdateWindow(uint16_t port, int stallMs, int restartTicks = UPDATE_RESTART_TICKS)
        : LinkHarness(port, {}, restartTicks), update(link, stallMs) {}
    // Shut down first: a USB dispatcher that waits inside a message to this
    // thread is let go before its thread is joined.
    ~UpdateWindow() override {
        Shutdown();
        hid.Stop();
    }

    FirmwareUpdate update;
    FakeHidTransport transport;
    HidLink hid{link, transport, *this, [this] { return tcp.GetState(); },
                HidLinkTiming{.holdOffMs = 5, .perInterfaceMs = 1, .pumpCycleMs = 1, .readPollMs = 20}};
    std::vector<unsigned> messages;
    int updatesBegun = 0;
    // Called while a message box is up, as the user reads it.
    std::function<void(unsigned)> onMessage;

    void OnBootMode() override {
        Post([this] {
            if (update.OnBootMode()) Run();
        });
    }
    void OnRemoved() override {
        Post([this] { timers.readBack().NoticeLoss(); });
    }

    static int64_t NowMs() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
    }
    void Run() {
        update.Run({[this] { ++updatesBegun; },
                    [this] {
                        bool gaveUp = false;
                        const bool ended = RunUntil(
                            [&] { return link.progress.load() >= 1000 || (gaveUp = update.Stalled(NowMs())); },
                            30000);
                        CHECK_MESSAGE(ended, "the progress dialog never closed");
                        return gaveUp;
                    },
                    [this](unsigned message) {
                        messages.push_back(message);
                        if (onMessage) onMessage(message);
                    }},
                   NowMs);
    }
};

// A good image of `blocks` blocks of the link's size, the last one half full.
inline std::vector<uint8_t> Image(size_t blockSize, int blocks) {
    std::vector<uint8_t> image(blocks * blockSize - blockSize / 2);
    for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>((i * 7 + 3) % 251);
    image.push_back(Checksum8(image));
    return image;
}

// The image in a folder of its own under the name a 16-output processor takes.
struct ImageFile {
    explicit ImageFile(const std::vector<uint8_t>& image) : dir(test::UniqueTempPath("system_Jorra.img")) {
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "system_Jorra.img", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    }
    ~ImageFile() { std::filesystem::remove_all(dir); }
    std::string Path() const { return test::Utf8Path(dir / "system_Jorra.img"); }
    std::filesystem::path dir;
};

}  // namespace kestra::links_e2e

#endif
