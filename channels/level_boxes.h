// The level boxes: a channel level or a mix cell (reporting to the window
// that shows them), the master volume box (which keeps its own text), and
// the two Setup boxes that only forward their keys.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"
#include "view/entry_box.h"

namespace kestra {

// A channel level box (inputMask 0, reporting to the main window) or a mix
// cell (its input's mask, reporting to its dialog). fixedChannel: the boxes
// of CH1 to CH6, which take the focus before they report a wheel step.
class LevelBoxRules : public BoxRules {
public:
    LevelBoxRules(Model& m, int channel, int inputMask, bool fixedChannel)
        : m_model(m), m_channel(channel), m_inputMask(inputMask), m_fixedChannel(fixedChannel) {}
    void Step(int key, bool byWheel, std::vector<BoxCommand>& out) override;
    void Enter(const std::string& text, std::vector<BoxCommand>& out) override;
    void Move(int key, std::vector<BoxCommand>& out) override;
    void KillFocus(std::vector<BoxCommand>& out) override;

private:
    MessageTarget Target() const { return m_inputMask == 0 ? MessageTarget::MainWindow : MessageTarget::Parent; }
    Model& m_model;
    int m_channel;
    int m_inputMask;
    bool m_fixedChannel;
};

// The master volume box; its mute button follows at each key release.
class MasterBoxRules : public BoxRules {
public:
    explicit MasterBoxRules(Model& m) : m_model(m) {}
    void Step(int key, bool byWheel, std::vector<BoxCommand>& out) override;
    void KeyUp(int key, std::vector<BoxCommand>& out) override;
    void Enter(const std::string& text, std::vector<BoxCommand>& out) override;
    void EnterUp(std::vector<BoxCommand>& out) override;
    bool TakesFocusRequests() const override { return false; }

private:
    void UpdateMuteButton(std::vector<BoxCommand>& out);
    Model& m_model;
};

// The Setup dialog's high-level mix volume box (seconds false) and its
// power-save seconds box (seconds true): they own no value.
class ForwardingBoxRules : public BoxRules {
public:
    explicit ForwardingBoxRules(bool seconds) : m_seconds(seconds) {}
    void Step(int key, bool byWheel, std::vector<BoxCommand>& out) override;
    void Enter(const std::string& text, std::vector<BoxCommand>& out) override;
    void KillFocus(std::vector<BoxCommand>& out) override;
    bool TakesFocusRequests() const override { return false; }

private:
    bool m_seconds;
};

}  // namespace kestra
