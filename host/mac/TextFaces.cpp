#include "host/mac/TextFaces.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include "host/mac/NSFont.h"
#include "host/mac/world.h"
#include "host/raster/Font.h"
#include "host/sim/Display.h"

namespace {

// The faces opened on one machine, by face file (empty for the fixed font), size and weight. A file
// that cannot be read is remembered too, so that it is not tried again on every measurement.
class MacTextFaces {
public:
    std::shared_ptr<raster::Font> Face(const std::string& file, int em, bool bold) {
        std::lock_guard lock(mutex_);
        auto [entry, made] = faces_.try_emplace(std::make_tuple(file, em, bold));
        if (made) entry->second = file.empty() ? raster::FixedFont(em, bold) : raster::OpenFontFile(file, em, false, nullptr);
        return entry->second;
    }

private:
    std::mutex mutex_;
    std::map<std::tuple<std::string, int, bool>, std::shared_ptr<raster::Font>> faces_;
};

}  // namespace

namespace hostmac {

std::shared_ptr<raster::Font> TextFace(const NSFont* font) {
    NSFont* fallback = font ? nullptr : NSFont::systemFontOfSize(0);
    const NSFont& use = font ? *font : *fallback;
    const double size = use.pointSize();
    const int em = std::isfinite(size) ? static_cast<int>(std::clamp(std::round(size), 1.0, 4096.0)) : 12;
    const bool bold = use.Weight() >= 9;
    sim::Machine& machine = CurrentMachine();
    MacTextFaces& faces = machine.State<MacTextFaces>();
    if (machine.State<sim::Display>().Settings().fontMode == sim::FontMode::Fixed) return faces.Face({}, em, bold);
    // The face file names its weight and slant: the flag only tells fixed faces apart.
    return faces.Face(use.FaceFile(), em, false);
}

}  // namespace hostmac
