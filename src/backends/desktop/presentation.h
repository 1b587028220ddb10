// One way of drawing the picture into the window and presenting it.
#pragma once

#include "backends/shared/picture_changes.h"
#include "platform/platform.h"

namespace crescent::desktop {

class Presentation {
public:
    virtual ~Presentation() = default;
    // Draws the picture, whose `changed` rows differ from the last presentation's, into the
    // window at its present size and presents it. Returns false when it cannot draw here.
    virtual bool present(const platform::PixelBytes& pixels,
                         const platform::PaletteColours& palette,
                         const shared::ChangedRows& changed) = 0;
    // The renderer lost its textures' content: they are made anew at the next presentation,
    // which must then be handed every row.
    virtual void texturesLost() = 0;
};

}  // namespace crescent::desktop
