// The main window's commits of the equaliser grid's and the crossover boxes'
// texts when they lose the focus.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "app/kestradlg.h"
#include "eq/band_boxes.h"
#include "res/control_ids.h"
#include "res/resource.h"

namespace kestra {

namespace {

// A rule runs under the model's lock; its commands go out without it.
template <class Rule>
std::vector<BoxCommand> UnderLock(std::recursive_mutex& mutex, Rule rule)
{
    // The lock lasts only while the rule runs; the returned commands are applied to the box after
    // it is released.
    std::lock_guard lock(mutex);
    return rule();
}

int BandOf(const res::BandIds31& ids, UINT id)
{
    const auto it = std::find(ids.begin(), ids.end(), static_cast<int>(id));
    // Answers the band as a position in the 31-id array, or -1 when the id is not in it.
    return it == ids.end() ? -1 : static_cast<int>(it - ids.begin());
}

}  // namespace

// The graph follows the box the user is in: its band, with its Q handles.
void CKestraDlg::OnEnSetfocusBandEdit(UINT id)
{
    // The frequency, gain and Q id arrays are searched in that order; the first array holding the
    // id gives the band, and an id found in none selects nothing.
    for (const res::BandIds31* ids : {&res::BAND_FREQ_EDIT_IDS, &res::BAND_GAIN_EDIT_IDS, &res::BAND_Q_EDIT_IDS}) {
        if (const int band = BandOf(*ids, id); band >= 0) {
            m_spectrum.SelectBand(band);
            return;
        }
    }
}

// Handle 0 is the high-pass marker and handle 1 is the low-pass one.
void CKestraDlg::OnEnSetfocusHighPassFreq() { m_spectrum.SelectFilterHandle(0, true); }

void CKestraDlg::OnEnSetfocusLowPassFreq() { m_spectrum.SelectFilterHandle(1, true); }

void CKestraDlg::OnEnKillfocusBandFreq(UINT id)
{
    const int band = BandOf(res::BAND_FREQ_EDIT_IDS, id);
    // An id that is no band frequency box is ignored.
    if (band < 0) return;
    CEdit& box = m_bandFreqEdits[band];
    // The box text is read before the model lock is taken, so the window call never runs under the
    // lock.
    const std::string text = controls::WindowTextUtf8(box);
    controls::ApplyBoxCommands(box, UnderLock(m_link.ModelMutex(), [&] { return BandFreqKillFocus(g_model, band, text); }));
}

void CKestraDlg::OnEnKillfocusBandGain(UINT id)
{
    const int band = BandOf(res::BAND_GAIN_EDIT_IDS, id);
    if (band < 0) return;
    CEdit& box = m_bandGainEdits[band];
    const std::string text = controls::WindowTextUtf8(box);
    // Only the gain commit also passes the band's slider to ApplyBoxCommands; the frequency and Q
    // commits pass only the box.
    controls::ApplyBoxCommands(box, UnderLock(m_link.ModelMutex(), [&] { return BandGainKillFocus(g_model, band, text); }),
                               &m_bandSliders[band]);
}

void CKestraDlg::OnEnKillfocusBandQ(UINT id)
{
    const int band = BandOf(res::BAND_Q_EDIT_IDS, id);
    if (band < 0) return;
    CEdit& box = m_bandQEdits[band];
    const std::string text = controls::WindowTextUtf8(box);
    controls::ApplyBoxCommands(box, UnderLock(m_link.ModelMutex(), [&] { return BandQKillFocus(g_model, band, text); }));
}

void CKestraDlg::OnEnKillfocusHighPassFreq()
{
    const std::string text = controls::WindowTextUtf8(m_hpfFreqEdit);
    // The crossover boxes have no band, so the frequency kind alone picks which value
    // CrossoverKillFocus writes.
    controls::ApplyBoxCommands(
        m_hpfFreqEdit, UnderLock(m_link.ModelMutex(), [&] { return CrossoverKillFocus(g_model, FREQ_KIND_HIGH_PASS, text); }));
}

void CKestraDlg::OnEnKillfocusLowPassFreq()
{
    const std::string text = controls::WindowTextUtf8(m_lpfFreqEdit);
    controls::ApplyBoxCommands(
        m_lpfFreqEdit, UnderLock(m_link.ModelMutex(), [&] { return CrossoverKillFocus(g_model, FREQ_KIND_LOW_PASS, text); }));
}

}  // namespace kestra
