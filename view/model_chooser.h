// The start-up machine-model chooser's rules: the seven models and what
// accepting each writes, the selection it opens with, and where its pictures,
// names and buttons stand at each DPI band.
#pragma once

#include <array>
#include <cstdint>

#include "model/model.h"

namespace kestra {

struct ChooserModel {
    int pictureId;  // owner-drawn picture button
    int nameId;     // the static beside it
    const char* name;
    int deviceType;
    int modelVariantB;
    int deviceVariant;
    int maxDelay;
};
// Models 1 to 7 in order.
extern const std::array<ChooserModel, 7> CHOOSER_MODELS;

// Which model (1..7) the chooser opens with for the device in force; 1 for a
// type outside 0..4.
int InitialModelSelection(const Model& m);

// Accepting model `selected` (1..7) writes the model's identity (a selection
// outside 1..7 keeps the type and writes the common values), the default
// routing of the type, clears the group settings and asks for a relayout at
// the first identification. If a processor has identified itself meanwhile
// (identified), nothing is written: its identity stands and the chooser ends
// as its poll would. The caller holds the model's lock. Returns whether the
// model was written.
bool AcceptModel(Model& m, int selected, bool identified, uint8_t& relayoutOnInfo);

struct ChooserPoint {
    int x, y;
};
// Picture positions of models 1..7, [DpiBand].
extern const std::array<std::array<ChooserPoint, 7>, 5> CHOOSER_PICTURE_PLACES;
extern const std::array<ChooserPoint, 5> CHOOSER_ENTER_PLACES;
// How far a name stands right of its picture's right edge and above its top.
extern const std::array<ChooserPoint, 5> CHOOSER_NAME_OFFSETS;
// Height of the names and of the Enter caption.
extern const std::array<int, 5> CHOOSER_FONT_HEIGHTS;

}  // namespace kestra
