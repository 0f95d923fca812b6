// orla-call: calls one ORLA action on a router (or a simulated one) and prints the typed reply, or
// the client error with its name. The input is JSON text holding the action's input members (the
// outer braces may be left out); it is read and checked against the action's input schema.
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "quill/client/Action.h"
#include "quill/client/Client.h"
#include "quill/client/Device.h"
#include "quill/client/Struct.h"
#include "quill/generated/Orla.h"
#include "quill/runtime/Log.h"
#include "quill/runtime/ReplyReader.h"
#include "quill/runtime/Writer.h"
#include "tools/support/CommandLine.h"

namespace {

const char kUsage[] =
    "usage: orla-call [options] ACTION [INPUT]\n"
    "       orla-call --list\n"
    "  --url URL          the router's base URL (default http://ADDRESS:PORT)\n"
    "  --address A        the router's address (default 127.1.0.1)\n"
    "  --port N           its port, 1 to 65535 (default 80)\n"
    "  --https            use HTTPS; --insecure also skips the certificate checks\n"
    "  --user U           administrator user name (default kelpo)\n"
    "  --password P       administrator password (default: $ORLA_PASSWORD, else kelpo)\n"
    "  --timeout S        time-out in seconds, 1 to 86400 (default 10)\n"
    "  --verbose          the client's log on standard error (credentials and keys blanked out)\n"
    "INPUT is JSON with the action's input members, e.g. '{\"adminPassword\": \"n3w-Pass\"}'.\n"
    "Exit status: 0 OK, 1 client error, 2 a command line it cannot take, 3 the router answered an\n"
    "error result.\n";

constexpr const char* kOrlaCallTool = "orla-call";
// The router answered, with an error result.
constexpr int kRouterErrorExit = 3;

int OrlaCallMistake(const std::string& what) { return toolsupport::UsageMistake(kOrlaCallTool, what); }

// A whole decimal number from low to high; anything else (empty, a sign where none belongs, other
// characters, out of range) ends the program with the usage code, naming the option and the value.
int NumberOption(const std::string& option, const std::string& text, int low, int high) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low || value > high)
        exit(OrlaCallMistake(option + " takes a whole number from " + std::to_string(low) + " to " + std::to_string(high) +
                             ", not '" + text + "'"));
    return value;
}

const char* ActionName(int index) {
    // The action name is the part of actionUri after the last slash; a URI with no slash is used
    // whole.
    const char* uri = OrlaModule()->methods[index].actionUri;
    const char* slash = strrchr(uri, '/');
    return slash ? slash + 1 : uri;
}

// A linear scan over all Count actions that returns the first exact, case-sensitive match, or -1.
int FindAction(const char* name) {
    for (int i = 0; i < QUILL::OrlaAction::Count; ++i) {
        if (strcmp(ActionName(i), name) == 0) return i;
    }
    return -1;
}

void LogToStderr(int level, uint32_t, const char* text) {
    // A level outside 0 to 3 prints as "verbose". A newline is added only when the text lacks one,
    // so every message ends a line.
    static const char* const kLevels[] = {"error", "warning", "info", "verbose"};
    fprintf(stderr, "[%s] %s", kLevels[level >= 0 && level <= 3 ? level : 3], text);
    size_t length = strlen(text);
    if (length == 0 || text[length - 1] != '\n') fputc('\n', stderr);
}

bool ReadInput(const QUILL_Schema* schema, const std::string& text, QUILL_Member* input, std::string* problem) {
    // If the first non-blank character is not '{', the text is wrapped in braces: '"a": 1' becomes
    // '{"a": 1}', and empty or blank input becomes an empty object. Parsing comes first, then
    // schema validation, and either failure's message goes to problem.
    std::string json = text;
    size_t first = json.find_first_not_of(" \t\r\n");
    if (first == std::string::npos || json[first] != '{') json = "{" + json + "}";
    QUILL_MemoryReader reader = {json.data(), json.size(), 0};
    char message[512];
    int status = QUILL_Parse_Stream(&QUILL_MemoryReader_Read, &reader, schema, input, 0, QUILL_PARSE_JSON, 0, 0, message,
                                    sizeof message);
    if (status != QUILL_PARSE_OK) {
        *problem = message;
        return false;
    }
    if (!QUILL_ValidateEx(schema, input, 0, 0, message, sizeof message)) {
        *problem = message;
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string url;
    std::string address = "127.1.0.1";
    int port = 80;
    bool https = false;
    bool insecure = false;
    std::string user = "kelpo";
    // The environment is read first and --password overwrites it, so the option wins wherever it
    // appears.
    const char* environmentPassword = getenv("ORLA_PASSWORD");
    std::string password = environmentPassword ? environmentPassword : "kelpo";
    int timeout = 10;
    bool verbose = false;
    std::string action;
    std::string inputText;
    bool haveInput = false;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        // Consumes the following argv word and advances i past it. A missing value exits with the
        // usage code.
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) exit(OrlaCallMistake(option + " needs a value"));
            *out = argv[++i];
        };
        std::string text;
        if (toolsupport::IsHelpOption(option)) {
            return toolsupport::PrintUsage(kUsage);
        } else if (option == "--list") {
            for (int index = 0; index < QUILL::OrlaAction::Count; ++index) {
                bool credentials = !(OrlaModule()->methods[index].flags & QUILL_METHOD_NO_AUTHORIZATION);
                printf("%2d %s%s\n", index, ActionName(index), credentials ? "" : " (no credentials)");
            }
            return 0;
        } else if (option == "--url") {
            value(&url);
        } else if (option == "--address") {
            value(&address);
        } else if (option == "--port") {
            value(&text);
            port = NumberOption(option, text, 1, 65535);
        } else if (option == "--https") {
            https = true;
        } else if (option == "--insecure") {
            insecure = true;
        } else if (option == "--user") {
            value(&user);
        } else if (option == "--password") {
            value(&password);
        } else if (option == "--timeout") {
            value(&text);
            timeout = NumberOption(option, text, 1, 86400);
        } else if (option == "--verbose") {
            verbose = true;
        } else if (option.rfind("--", 0) == 0) {
            return OrlaCallMistake("unknown option '" + option + "'");
        } else if (action.empty()) {
            action = option;
        } else if (!haveInput) {
            inputText = option;
            haveInput = true;
        } else {
            return OrlaCallMistake("unexpected argument '" + option + "'");
        }
    }
    if (action.empty()) return OrlaCallMistake("no ACTION given");
    int index = FindAction(action.c_str());
    if (index < 0) return OrlaCallMistake("unknown action '" + action + "' (orla-call --list shows them)");
    const QUILL_MethodInfo* method = &OrlaModule()->methods[index];
    // The input struct is built from the schema's first row. Without INPUT, the action is called
    // with this struct as constructed.
    QUILL::Struct input(method->inputSchema->rows[0].element);
    if (haveInput) {
        std::string problem;
        if (!ReadInput(method->inputSchema, inputText, input.Get(), &problem))
            return OrlaCallMistake("the input does not fit " + action + ": " + problem);
    }

    // The hooks are set before QUILL_Client_Init, so they also capture messages from
    // initialization.
    if (verbose) {
        QUILL_ClientLog_SetHook(&LogToStderr, 0);
        QUILL_Log_SetHook(&LogToStderr, 0);
    }
    QUILL_Client_Init();
    QUILL::Device device;
    // --url replaces address, port and --https, which are then ignored. --insecure below applies
    // either way.
    if (!url.empty()) {
        device.SetUrl(url.c_str());
    } else {
        QUILL::IPAddressValue host;
        if (!host.Parse(address.c_str()))
            return OrlaCallMistake("'" + address + "' is not a dotted IPv4 address (use --url for names)");
        device.SetHostAddress(host);
        device.SetPort(static_cast<uint16_t>(port));
        device.SetHttps(https);
    }
    if (insecure) device.SetTlsFlags(QUILL_TLS_NO_VERIFY_HOST | QUILL_TLS_NO_VERIFY_PEER);
    device.SetUsername(user.c_str());
    device.SetPassword(password.c_str());

    QUILL::Struct response(method->outputSchema->rows[0].element);
    int result = -1;
    // QUILL_CLIENT_OK and QUILL_CLIENT_RESULT_NOT_OK both mean the router answered; then result
    // holds the action's result code.
    int code = QUILL::CallAction(&device, OrlaModule(), index, input.Get(), &response, &result, timeout);
    int exitCode = 0;
    if (code != QUILL_CLIENT_OK && code != QUILL_CLIENT_RESULT_NOT_OK) {
        printf("error %d %s\n", code, QUILL_Client_ResultName(code));
        exitCode = 1;
    } else {
        const char* text = QUILL_Client_ResultText(OrlaModule(), index, result);
        printf("result %d %s\n", result, text ? text : "(not in the action's list)");
        QUILL::GrowBuffer buffer;
        // The reply is printed as JSON only if writing succeeds; otherwise just the result line
        // appears.
        if (QUILL_XML_WriteDocument(nullptr, &QUILL_Buffer_Append, buffer.Buffer(), method->outputSchema,
                                    response.Get(), QUILL_WRITE_JSON, 0)) {
            printf("%s\n", buffer.Data() ? buffer.Data() : "");
        }
        exitCode = code == QUILL_CLIENT_OK ? 0 : kRouterErrorExit;
    }
    // The response is cleared before QUILL_Client_Cleanup.
    response.Clear();
    QUILL_Client_Cleanup();
    return exitCode;
}
