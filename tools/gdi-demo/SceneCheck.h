#pragma once
// What a scene file must hold before gdi-demo draws it: every number in range, every colour
// "#RRGGBB", every shape the drawing reads. The drawing reads the scene without asking again, so a
// scene it cannot draw is told here, by the key at fault, and never reaches it.
#include <string>

#include <nlohmann/json.hpp>

namespace gdidemo {

// "" when the scene can be drawn, else what is wrong, starting with the key ("alphaBlend.width: a
// whole number from 2 to 4096").
std::string SceneFault(const nlohmann::json& scene);

}  // namespace gdidemo
