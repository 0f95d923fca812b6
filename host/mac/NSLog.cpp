/*
 * NSLog formats its printf-style format itself and appends the finished line to the current
 * machine's log list under that list's mutex; MachineLog hands back a copy of the list. Only %@ is
 * written by Describe. Each numeric conversion is rebuilt as a one-conversion spec and printed by
 * snprintf, so flags and widths behave as printf's. Describe walks arrays and dictionaries
 * recursively, and LogIndented shifts each nested description one level right.
 */
#include "host/mac/NSLog.h"

#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <cxxabi.h>
#include <memory>
#include <mutex>
#include <typeinfo>

#include "host/mac/CFArray.h"
#include "host/mac/CFDictionary.h"
#include "host/mac/CFNumber.h"
#include "host/mac/world.h"

namespace {

// The current machine's State hands out this record. Its mutex guards lines, because NSLog appends
// and MachineLog copies from whichever thread calls them.
struct MachineLogLines {
    std::mutex mutex;
    std::vector<std::string> lines;
};

std::string LogClassName(const NSObject* object) {
    // typeid of the dereferenced polymorphic object names its dynamic class, not NSObject.
    const char* mangled = typeid(*object).name();
    int status = 0;
    // __cxa_demangle allocates with malloc, so std::free releases it; on failure the mangled name
    // is used as it is.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    return status == 0 && name ? name.get() : mangled;
}

// Puts four spaces after each newline so a nested description's later lines sit one level deeper:
// "(\n    a\n)" becomes "(\n        a\n    )".
std::string LogIndented(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n') out += "    ";
    }
    return out;
}

// Example "%-5ld": flags and width "-5" are skipped, length "l" is gathered, conversion 'd' is
// read, and the spec "%-5ld" is printed with a long argument.
std::string LogFormat(const std::string& format, va_list args) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out += format[i];
            continue;
        }
        size_t start = i++;
        while (i < format.size() && std::string_view("-+ #0123456789.").find(format[i]) != std::string_view::npos) ++i;
        std::string length;
        while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'z' || format[i] == 'q')) length += format[i++];
        // A format that ends inside a spec keeps that tail as written.
        if (i >= format.size()) {
            out += format.substr(start);
            break;
        }
        char conversion = format[i];
        std::string spec = format.substr(start, i + 1 - start);
        // Each conversion is printed into this buffer; snprintf cuts output longer than 511
        // characters.
        char buffer[512];
        switch (conversion) {
        case '%': out += '%'; break;
        case '@': out += hostmac::Describe(va_arg(args, const NSObject*)); break;
        case 'd':
        case 'i':
        case 'c':
            // Variadic short promotes to int, so "h" reads an int. "l" and "z" read a long, and
            // any other length, such as "ll" or "q", reads a long long.
            if (length.empty() || length == "h") std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, int));
            else if (length == "l" || length == "z") std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, long));
            else std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, long long));
            out += buffer;
            break;
        case 'u':
        case 'x':
        case 'X':
        case 'o':
            if (length.empty() || length == "h") std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, unsigned));
            else if (length == "l" || length == "z") std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, unsigned long));
            else std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, unsigned long long));
            out += buffer;
            break;
        case 'f':
        case 'g':
        case 'e':
            // Variadic float promotes to double, so one double serves every floating conversion.
            std::snprintf(buffer, sizeof buffer, spec.c_str(), va_arg(args, double));
            out += buffer;
            break;
        case 's': {
            const char* text = va_arg(args, const char*);
            out += text ? text : "(null)";
            break;
        }
        case 'p':
            std::snprintf(buffer, sizeof buffer, "%p", va_arg(args, void*));
            out += buffer;
            break;
        default: out += spec; break;  // not a conversion of ours: kept as written
        }
    }
    return out;
}

}  // namespace

namespace hostmac {

// A string gives its bare UTF-8 text and a number or boolean its stringValue. An array of "a" and
// "b" gives "(\n    a,\n    b\n)", with a comma after every element but the last. Dictionary
// entries come in Entries() order. Any other object gives "<demangled class: pointer>".
std::string Describe(const NSObject* object) {
    if (!object) return "(null)";
    switch (object->TypeId()) {
    case kTypeString: return Utf8(static_cast<const NSString*>(object));
    case kTypeNumber:
    case kTypeBoolean: {
        auto* number = static_cast<const NSNumber*>(object);
        return Utf8(number->stringValue());
    }
    case kTypeArray: {
        auto* array = static_cast<const NSArray*>(object);
        std::string out = "(";
        for (NSUInteger i = 0; i < array->count(); ++i)
            out += "\n    " + LogIndented(Describe(array->objectAtIndex(i))) + (i + 1 < array->count() ? "," : "");
        return out + "\n)";
    }
    case kTypeDictionary: {
        auto* dictionary = static_cast<const NSDictionary*>(object);
        std::string out = "{";
        for (const auto& entry : dictionary->Entries())
            out += "\n    " + LogIndented(Describe(static_cast<const NSObject*>(entry.first))) + " = " +
                   LogIndented(Describe(static_cast<const NSObject*>(entry.second))) + ";";
        return out + "\n}";
    }
    default: break;
    }
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(object));
    return "<" + LogClassName(object) + ": " + address + ">";
}

// Returns a copy taken under the mutex, so the caller reads it while NSLog keeps appending.
std::vector<std::string> MachineLog() {
    MachineLogLines& log = CurrentMachine().State<MachineLogLines>();
    std::lock_guard lock(log.mutex);
    return log.lines;
}

}  // namespace hostmac

// Formatting runs before the lock is taken; only the append is guarded.
void NSLog(const NSString* format, ...) {
    va_list args;
    va_start(args, format);
    std::string line = LogFormat(hostmac::Utf8(format), args);
    va_end(args);
    MachineLogLines& log = hostmac::CurrentMachine().State<MachineLogLines>();
    std::lock_guard lock(log.mutex);
    log.lines.push_back(std::move(line));
}
