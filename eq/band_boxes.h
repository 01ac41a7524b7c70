// The equaliser grid's frequency, gain and Q boxes and the two crossover
// frequency boxes: their steps, commits and focus moves, and the main
// window's commit when one of them loses the focus.
#pragma once

#include <string>
#include <vector>

#include "model/model.h"
#include "view/entry_box.h"

namespace kestra {

// "%.2lf" of a Q.
std::string FormatQ(double q);

// One box of the equaliser grid: a band of the current channel.
class BandBoxRules : public BoxRules {
public:
    BandBoxRules(Model& m, int band) : m_model(m), m_band(band) {}

protected:
    Model& m_model;
    int m_band;
};

class BandFreqBoxRules : public BandBoxRules {
public:
    using BandBoxRules::BandBoxRules;
    void Step(int key, bool byWheel, std::vector<BoxCommand>& out) override;
    void Enter(const std::string& text, std::vector<BoxCommand>& out) override;
    void EnterUp(std::vector<BoxCommand>& out) override;
    void Move(int key, std::vector<BoxCommand>& out) override;
};

class BandGainBoxRules : public BandBoxRules {
public:
    using BandBoxRules::BandBoxRules;
    void Step(int key, bool byWheel, std::vector<BoxCommand>& out) override;
    void Enter(const std::string& text, std::vector<BoxCommand>& out) override;
    void Move(int key, std::vector<BoxCommand>& out) override;
};

class BandQBoxRules : public BandBoxRules {
public:
    using BandBoxRules::BandBoxRules;
    void Step(int key, bool byWheel, std::vector<BoxCommand>& out) override;
    void Enter(const std::string& text, std::vector<BoxCommand>& out) override;
    void Move(int key, std::vector<BoxCommand>& out) override;
};

// kind: FREQ_KIND_HIGH_PASS (box 1051) or FREQ_KIND_LOW_PASS (box 1052).
class CrossoverBoxRules : public BoxRules {
public:
    CrossoverBoxRules(Model& m, int kind) : m_model(m), m_kind(kind) {}
    void Step(int key, bool byWheel, std::vector<BoxCommand>& out) override;
    void Enter(const std::string& text, std::vector<BoxCommand>& out) override;
    void EnterUp(std::vector<BoxCommand>& out) override;
    void Move(int key, std::vector<BoxCommand>& out) override;

private:
    int& Value();
    Model& m_model;
    int m_kind;
};

// The main window's commit of a box's text when the box loses the focus;
// the commands are for that box (its text, a gain box's slider).
std::vector<BoxCommand> BandFreqKillFocus(Model& m, int band, const std::string& text);
std::vector<BoxCommand> BandGainKillFocus(Model& m, int band, const std::string& text);
std::vector<BoxCommand> BandQKillFocus(Model& m, int band, const std::string& text);
std::vector<BoxCommand> CrossoverKillFocus(Model& m, int kind, const std::string& text);

}  // namespace kestra
