/*
 * Implements the readers' shared helpers: reading a whole file through POSIX calls, turning a file
 * URL or a UTF-16 text into UTF-8, and logging a problem both to the trace and to an optional
 * observer. SUILogReadingProblem and SUIQuoted both convert through SUIUtf8, so the log and the
 * dump write texts the same way.
 */
#include "sui/mac/lib/util/SUIReading.h"

#include <cstdio>

#include "host/mac/CFString.h"
#include "host/mac/posix_io.h"
#include "sxi/core/String.h"
#include "sxi/core/Trace.h"

bool SUIReadFile(const std::string& path, std::string& bytes) {
    bytes.clear();
    int fd = posix::open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    char buffer[65536];
    for (;;) {
        ssize_t got = posix::read(fd, buffer, sizeof buffer);
        // A read error closes the descriptor and fails, and `bytes` keeps the chunks read before
        // it, so callers must go by the result and not by `bytes`.
        if (got < 0) {
            posix::close(fd);
            return false;
        }
        if (got == 0) break;
        bytes.append(buffer, static_cast<size_t>(got));
    }
    posix::close(fd);
    return true;
}

std::string SUIPathOfURL(CFURLRef url) {
    if (!url) return {};
    CFStringRef path = CFURLCopyFileSystemPath(url, kCFURLPOSIXPathStyle);
    std::string text = path ? path->UTF8String() : "";
    if (path) CFRelease(path);
    return text;
}

std::string SUIUtf8(const char16_t* text) {
    // A null text is read as the empty one, so both the length and the conversion always get a
    // terminated string.
    const char16_t* t = text ? text : u"";
    NSString* s = NSString::stringWithCharacters(reinterpret_cast<const UniChar*>(t), std::char_traits<char16_t>::length(t));
    return s->UTF8String();
}

void SUILogReadingProblem(SUIReadingObserver* observer, const std::string& file, const char16_t* positioned,
                          const char16_t* element) {
    std::string line = file + ": " + SUIUtf8(positioned) + " (" + SUIUtf8(element) + ")";
    Sxi::Trace(1, "%1", Sxi::String::FromUtf8(line.c_str()));
    if (observer) observer->Problem(line);
}

std::string SUIQuoted(const char16_t* text) {
    std::string out = "\"";
    for (const char16_t* p = text; p && *p; ++p) {
        switch (*p) {
            case u'"': out += "\\\""; break;
            case u'\\': out += "\\\\"; break;
            case u'\r': out += "\\r"; break;
            case u'\n': out += "\\n"; break;
            case u'\t': out += "\\t"; break;
            default:
                if (*p < 0x20) {
                    char escaped[8];
                    std::snprintf(escaped, sizeof escaped, "\\u%04X", static_cast<unsigned>(*p));
                    out += escaped;
                } else {
                    char16_t one[2] = {*p, 0};
                    out += SUIUtf8(one);
                }
        }
    }
    return out + "\"";
}

std::string SUIAttributesText(const char16_t** attributes) {
    std::string out;
    // The attributes are a null-terminated run of name/value pairs, hence the step of two: {"Id",
    // "a", null} gives ` Id="a"`.
    for (int i = 0; attributes[i]; i += 2) out += " " + SUIUtf8(attributes[i]) + "=" + SUIQuoted(attributes[i + 1]);
    return out;
}
