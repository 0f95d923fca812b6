#pragma once
// Runs a python3 script and gives its standard output, so tests can compare against Python's own
// datetime and zoneinfo answers. Nothing when python3 cannot be run (the test then skips).
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/Command.h"

namespace testsupport {

inline std::optional<std::string> RunPython(const std::string& script) {
    TempFile file(script, ".py");
    if (file.Path().empty()) return std::nullopt;
    int status;
    std::string output = RunCommand("python3 " + file.Path() + " 2>/dev/null", &status);
    if (status != 0) return std::nullopt;
    return output;
}

using Words = std::vector<std::string>;

// Runs `body` once for each of the zones (anything with the `name` of a zone of Python's zoneinfo)
// and calls visit(zone, words) with the words the body appended to the list `out` (none when a zone
// got no answer). The body is Python indented by four spaces; it finds the zone as `zone`, and
// `datetime`, `timedelta` and `timezone` imported. False, visiting none, when python3 with zoneinfo
// cannot be run.
template <class Zone, size_t N, class Visit>
bool VisitZoneinfoSeries(const Zone (&zones)[N], const std::string& body, Visit visit) {
    std::string script = "from datetime import datetime, timedelta, timezone\n"
                         "from zoneinfo import ZoneInfo\n"
                         "for name in [";
    for (const Zone& zone : zones) script += "'" + std::string(zone.name) + "',";
    script += "]:\n"
              "    zone = ZoneInfo(name)\n"
              "    out = []\n" +
              body + "    print('zone', ' '.join(out))\n";
    auto output = RunPython(script);
    if (!output) return false;
    std::istringstream lines(*output);
    for (const Zone& zone : zones) {
        std::string line;
        std::getline(lines, line);
        std::istringstream words(line);
        std::string word;
        words >> word;  // the line's mark, so that a zone without words still has its line
        Words answer;
        while (words >> word) answer.push_back(word);
        visit(zone, answer);
    }
    return true;
}

}  // namespace testsupport
