// What the main window shows for one device: the input-source list and its
// selection, which controls are shown and enabled, the resets of the input
// source and the current channel, the overlay curves to drop, and the texts
// of the routing labels. Decided from one snapshot of the model, so a reply
// thread that writes the device identity meanwhile cannot tear a layout.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

namespace kestra {

struct Model;

// The model values a layout reads, copied once under the model's lock.
struct LayoutSnapshot {
    int deviceType = 0;
    int firmwareDate = 0;
    int inputSource = 1;
    int modelVariantB = 1;
    int deviceVariant = 0;
    int currentChannel = 0;
    uint16_t overlayMask = 0;
    // The source the routing labels were last drawn for.
    int shownInputSource = 1;
};

LayoutSnapshot TakeLayoutSnapshot(const Model& m, int shownInputSource);

struct ModelLayout {
    // False for a device type outside 0..4: nothing is changed.
    bool apply = false;
    // Items of the input-source combo (string ids), and the item to select
    // (-1: none).
    std::vector<int> sourceItems;
    int sourceSelection = -1;
    // The source the device cannot show goes back to High Level (1).
    bool resetInputSource = false;
    // A current channel the device does not have goes back to channel 0.
    bool resetCurrentChannel = false;
    // Controls shown (true) or hidden, in the order they are applied.
    std::vector<std::pair<int, bool>> show;
    // Bridge buttons enabled (true) or disabled.
    std::vector<std::pair<int, bool>> enable;
    // Overlay curves of channels the device does not have, to clear.
    uint16_t overlayClear = 0;
};

ModelLayout DecideModelLayout(const LayoutSnapshot& s);

// The string ids of the input-source combo for a device type, index 0 first.
std::vector<int> InputSourceComboItems(int deviceType);

// Texts of the routing labels for the device: (label id, string id), in the
// order they are written.
std::vector<std::pair<int, int>> RoutingLabelTexts(const LayoutSnapshot& s);

// Whether the Sub Setup and Delay Group tools exist for the device.
bool HasGroupTools(int deviceType, int firmwareDate);

}  // namespace kestra
