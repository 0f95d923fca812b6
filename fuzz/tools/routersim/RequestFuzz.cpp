// An input is three lines and a body: a fault text, an action name and the credentials, then the
// request body. The fault is parsed (and, when it parses, scripted), the request handled by a
// fresh router. Nothing may crash, a refused fault says why, and every reply is a real HTTP answer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "tools/routersim/lib/Router.h"

namespace {

// The next line of text from pos on (without its LF); pos moves past it.
std::string NextLine(const std::string& text, size_t& pos) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    pos = end < text.size() ? end + 1 : end;
    return line;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    size_t pos = 0;
    const std::string faultText = NextLine(input, pos);
    const std::string action = NextLine(input, pos);
    const std::string credentials = NextLine(input, pos);

    routersim::Router router;
    routersim::Fault fault;
    std::string error;
    if (routersim::ParseFault(faultText, &fault, &error)) {
        // A reply of more than 4 MB is real, but too slow to build on every input.
        fault.oversize = false;
        router.AddFault(fault);
    } else {
        fuzzsupport::Check(!error.empty());
    }
    routersim::HttpRequest request;
    request.action = "\"http://velmor.com/orla/" + action + "\"";
    request.authorization = credentials;
    request.body = input.substr(pos);
    const routersim::HttpReply reply = router.Handle(request);
    fuzzsupport::Check(reply.status >= 100 && reply.status <= 599);
    fuzzsupport::Check(router.Requests().size() == 1);
    return 0;
}
