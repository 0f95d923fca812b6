/*
 * Checks a parsed scene, key by key, so that the drawing code can read it without checking again.
 * SceneFault first requires the five fixed sections by name. It then hands each section to its
 * checker and each optional shape list to List, and First keeps the earliest non-empty answer in
 * argument order. Every checker returns an empty string when its part is fine, otherwise one
 * message led by the dotted path of the key at fault, built as callers pass down key + ".rect" or
 * key + "[i]". Compound checkers call Has before indexing, because operator[] on a const
 * nlohmann::json object with a missing key is undefined.
 */
#include "tools/gdi-demo/SceneCheck.h"

#include <cctype>
#include <cstdint>
#include <initializer_list>

namespace gdidemo {

namespace {

using nlohmann::json;

// Far beyond the demo's scene, and small enough that the bitmaps made from these numbers stay small.
constexpr int64_t kMaxSide = 4096;
// Coordinates and rectangle corners may lie this far on either side of zero, and the screen's
// sides may reach it; window and bitmap sides stop at kMaxSide.
constexpr int64_t kMaxCoordinate = 16384;

// Each check answers "" or the fault, the key's path first; First answers the first fault of several.
std::string First(std::initializer_list<std::string> faults) {
    // Every argument is evaluated before First is entered, so each check in a list runs even after
    // an earlier one has failed and must cope with input another rejects; the list's order alone
    // decides which fault is reported.
    for (const std::string& fault : faults)
        if (!fault.empty()) return fault;
    return {};
}

std::string Whole(const json& value, const std::string& key, int64_t low, int64_t high) {
    // Only JSON integers pass, so 3.0 and "3" are refused like 3.5. The bounds are inclusive:
    // Whole(v, "k", 1, 4096) accepts 1 and 4096 and answers "k: a whole number from 1 to 4096" for
    // 0.
    if (value.is_number_integer() && value.get<int64_t>() >= low && value.get<int64_t>() <= high) return {};
    return key + ": a whole number from " + std::to_string(low) + " to " + std::to_string(high);
}

std::string Colour(const json& value, const std::string& key, bool nullable = false) {
    if (nullable && value.is_null()) return {};
    const std::string* text = value.is_string() ? &value.get_ref<const std::string&>() : nullptr;
    bool ok = text && text->size() == 7 && (*text)[0] == '#';
    // A '#' and then exactly six hex digits of either case: "#12ab3F" passes, while "#123", a
    // number and a JSON null (unless nullable) fail. The cast keeps isxdigit's argument in the
    // unsigned char range it requires.
    for (size_t i = 1; ok && i < 7; ++i) ok = std::isxdigit(static_cast<unsigned char>((*text)[i])) != 0;
    return ok ? std::string() : key + ": a colour \"#RRGGBB\"" + (nullable ? " or null" : "");
}

std::string Numbers(const json& value, const std::string& key, size_t count) {
    // A wrong length is one fault for the whole key. Otherwise the first element outside
    // ±kMaxCoordinate is named with its index, as "rect[2]: a whole number from -16384 to 16384".
    if (!value.is_array() || value.size() != count) return key + ": a list of " + std::to_string(count) + " whole numbers";
    for (size_t i = 0; i < count; ++i) {
        std::string fault = Whole(value[i], key + "[" + std::to_string(i) + "]", -kMaxCoordinate, kMaxCoordinate);
        if (!fault.empty()) return fault;
    }
    return {};
}

// The object holds each of the names; "" or the first missing one's fault.
std::string Has(const json& value, const std::string& key, std::initializer_list<const char*> names) {
    // A value that is not an object is reported at key itself. Names are checked in the order
    // given, and keys beyond them are not refused.
    if (!value.is_object()) return key + ": an object";
    for (const char* name : names)
        if (!value.contains(name)) return key + "." + name + ": missing";
    return {};
}

std::string Filled(const json& shape, const std::string& key) {
    if (std::string fault = Has(shape, key, {"rect", "color"}); !fault.empty()) return fault;
    return First({Numbers(shape["rect"], key + ".rect", 4), Colour(shape["color"], key + ".color")});
}

std::string Gradient(const json& g, const std::string& key) {
    if (std::string fault = Has(g, key, {"rect", "from", "to", "direction"}); !fault.empty()) return fault;
    std::string fault = First({Numbers(g["rect"], key + ".rect", 4), Colour(g["from"], key + ".from"),
                               Colour(g["to"], key + ".to")});
    if (!fault.empty()) return fault;
    // A direction that is not a string compares unequal to all three names and fails too. The
    // diagonal test below refuses only a rectangle whose two corners coincide. A line such as {0,
    // 0, 0, 40} passes, since the drawing divides by height² + width², which is then 1600.
    const json& direction = g["direction"];
    if (direction != "horizontal" && direction != "vertical" && direction != "diagonal")
        return key + ".direction: horizontal, vertical or diagonal";
    // A diagonal's corners are mixed by the share of its diagonal: it needs one.
    if (direction == "diagonal" && g["rect"][2] == g["rect"][0] && g["rect"][3] == g["rect"][1])
        return key + ".rect: a diagonal gradient needs a rectangle that is not a point";
    return {};
}

std::string RoundedFrame(const json& f, const std::string& key) {
    if (std::string fault = Has(f, key, {"rect", "frame", "fill", "antialiased"}); !fault.empty()) return fault;
    // Frame and fill may each be null; antialiased must be a JSON boolean, not 0 or 1.
    std::string fault = First({Numbers(f["rect"], key + ".rect", 4), Colour(f["frame"], key + ".frame", true),
                               Colour(f["fill"], key + ".fill", true)});
    if (!fault.empty()) return fault;
    return f["antialiased"].is_boolean() ? std::string() : key + ".antialiased: true or false";
}

// A text at a box (4 numbers) or at a point (2).
std::string Text(const json& t, const std::string& key, const char* place, size_t places) {
    if (std::string fault = Has(t, key, {place, "height", "weight", "color", "text"}); !fault.empty()) return fault;
    // The place key is "box" or "at", as the caller chooses. Height may be negative, weight runs
    // from 0 to 1000, any string (even an empty one) is a text, and face is checked only when
    // present.
    std::string fault = First({Numbers(t[place], key + "." + place, places), Whole(t["height"], key + ".height", -1000, 1000),
                               Whole(t["weight"], key + ".weight", 0, 1000), Colour(t["color"], key + ".color")});
    if (!fault.empty()) return fault;
    if (!t["text"].is_string()) return key + ".text: a text";
    if (t.contains("face") && !t["face"].is_string()) return key + ".face: a text";
    return {};
}

std::string BoxedText(const json& t, const std::string& key) { return Text(t, key, "box", 4); }
std::string PlacedText(const json& t, const std::string& key) { return Text(t, key, "at", 2); }

// A list of shapes may be left out; each one there is checked by `check`.
std::string List(const json& scene, const char* key, std::string (*check)(const json&, const std::string&)) {
    // An absent list is fine, but a present null or object is refused as "key: a list". An empty
    // array passes.
    if (!scene.contains(key)) return {};
    if (!scene[key].is_array()) return std::string(key) + ": a list";
    for (size_t i = 0; i < scene[key].size(); ++i)
        if (std::string fault = check(scene[key][i], std::string(key) + "[" + std::to_string(i) + "]"); !fault.empty())
            return fault;
    return {};
}

std::string Screen(const json& screen) {
    if (std::string fault = Has(screen, "screen", {"width", "height", "taskbarHeight", "desktop", "taskbarFace", "taskbarLine"});
        !fault.empty())
        return fault;
    std::string fault = First({Whole(screen["width"], "screen.width", 1, kMaxCoordinate),
                               Whole(screen["height"], "screen.height", 1, kMaxCoordinate),
                               Colour(screen["desktop"], "screen.desktop"), Colour(screen["taskbarFace"], "screen.taskbarFace"),
                               Colour(screen["taskbarLine"], "screen.taskbarLine")});
    if (!fault.empty()) return fault;
    // Checked last because its upper bound reads screen.height, which can be read as an integer
    // only once the checks above have passed. With height 768 it allows 0 to 767, always leaving a
    // row above the taskbar.
    return Whole(screen["taskbarHeight"], "screen.taskbarHeight", 0, screen["height"].get<int64_t>() - 1);
}

std::string Window(const json& window) {
    if (std::string fault = Has(window, "window", {"x", "y", "width", "height", "background"}); !fault.empty()) return fault;
    return First({Whole(window["x"], "window.x", -kMaxCoordinate, kMaxCoordinate),
                  Whole(window["y"], "window.y", -kMaxCoordinate, kMaxCoordinate),
                  Whole(window["width"], "window.width", 1, kMaxSide), Whole(window["height"], "window.height", 1, kMaxSide),
                  Colour(window["background"], "window.background")});
}

std::string Stretch(const json& stretch) {
    if (std::string fault = Has(stretch, "stretch", {"pixels", "at", "size"}); !fault.empty()) return fault;
    const json& pixels = stretch["pixels"];
    if (!pixels.is_array() || pixels.size() != 2 || !pixels[0].is_array() || pixels[0].size() != 2 || !pixels[1].is_array() ||
        pixels[1].size() != 2)
        return "stretch.pixels: two rows of two colours";
    for (size_t y = 0; y < 2; ++y)
        for (size_t x = 0; x < 2; ++x)
            if (std::string fault = Colour(pixels[y][x], "stretch.pixels[" + std::to_string(y) + "][" + std::to_string(x) + "]");
                !fault.empty())
                return fault;
    return First({Numbers(stretch["at"], "stretch.at", 2), Whole(stretch["size"], "stretch.size", 0, kMaxSide)});
}

std::string AlphaBlend(const json& blend) {
    if (std::string fault = Has(blend, "alphaBlend", {"at", "width", "height", "color", "alpha"}); !fault.empty()) return fault;
    // The source's alpha rises across its width: at least two columns.
    return First({Numbers(blend["at"], "alphaBlend.at", 2), Whole(blend["width"], "alphaBlend.width", 2, kMaxSide),
                  Whole(blend["height"], "alphaBlend.height", 1, kMaxSide), Colour(blend["color"], "alphaBlend.color"),
                  Whole(blend["alpha"], "alphaBlend.alpha", 0, 255)});
}

}  // namespace

std::string SceneFault(const json& scene) {
    if (!scene.is_object()) return "a scene is a JSON object";
    // The fixed sections are required by name before any checker runs, so a missing one reads
    // "stretch: missing". The order below then decides which fault is reported, so a bad screen
    // hides every later fault.
    for (const char* name : {"screen", "window", "roundedRegion", "stretch", "alphaBlend"})
        if (!scene.contains(name)) return std::string(name) + ": missing";
    return First({Screen(scene["screen"]), Window(scene["window"]), Filled(scene["roundedRegion"], "roundedRegion"),
                  Stretch(scene["stretch"]), AlphaBlend(scene["alphaBlend"]), List(scene, "rectangles", Filled),
                  List(scene, "frames", Filled), List(scene, "gradients", Gradient),
                  List(scene, "roundedFrames", RoundedFrame), List(scene, "dejavuText", BoxedText),
                  List(scene, "fixedText", PlacedText)});
}

}  // namespace gdidemo
