// The delay boxes: a channel's delay in the main window (which tells the
// main window after every change, so groups and partners follow) and a
// distance box of the delay calculator (which tells nobody).
#pragma once

#include <string>
#include <vector>

#include "model/model.h"
#include "view/entry_box.h"

namespace kestra {

class DelayBoxRules : public BoxRules {
public:
    // mainWindow false: a calculator box, whose holder keeps a distance.
    DelayBoxRules(DelayHolder& holder, int delayUnit, int maxDelay, bool mainWindow)
        : m_holder(holder), m_unit(delayUnit), m_maxDelay(maxDelay), m_mainWindow(mainWindow) {}
    void Step(int key, bool byWheel, std::vector<BoxCommand>& out) override;
    void Enter(const std::string& text, std::vector<BoxCommand>& out) override;
    void Move(int key, std::vector<BoxCommand>& out) override;
    bool TakesFocusRequests() const override { return m_mainWindow; }

private:
    void Changed(std::vector<BoxCommand>& out);
    DelayHolder& m_holder;
    int m_unit;
    int m_maxDelay;
    bool m_mainWindow;
};

}  // namespace kestra
