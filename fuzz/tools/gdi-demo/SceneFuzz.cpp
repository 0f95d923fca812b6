// Any JSON as gdi-demo's scene: the check answers, never crashes; a scene it lets through holds
// what the drawing divides by and allocates from in range.
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/FuzzCheck.h"
#include "tools/gdi-demo/SceneCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const nlohmann::json scene = nlohmann::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
    if (scene.is_discarded()) return 0;
    const std::string fault = gdidemo::SceneFault(scene);
    if (!fault.empty()) return 0;
    const nlohmann::json& blend = scene["alphaBlend"];
    fuzzsupport::Check(blend["width"].get<int64_t>() >= 2 && blend["width"].get<int64_t>() <= 4096);
    fuzzsupport::Check(blend["height"].get<int64_t>() >= 1 && blend["height"].get<int64_t>() <= 4096);
    const nlohmann::json& window = scene["window"];
    fuzzsupport::Check(window["width"].get<int64_t>() >= 1 && window["height"].get<int64_t>() >= 1);
    fuzzsupport::Check(scene["stretch"]["pixels"].size() == 2);
    return 0;
}
