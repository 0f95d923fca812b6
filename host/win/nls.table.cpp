#include "host/win/nls.table.h"

#include <iterator>

#include "host/sim/Machine.h"
#include "host/win/nls.h"

namespace hostwin::nls {

namespace {

// Spanish (modern sort): ñ is a letter of its own after n.
constexpr OwnLetter kSpanishModern[] = {{u"\u00F1", u'n'}, {nullptr, 0}};

constexpr LocaleRow kLocales[] = {
    {LOCALE_INVARIANT, u"", nullptr},
    {0x0401, u"ar-SA", nullptr},
    {0x0407, u"de-DE", nullptr},
    {0x0409, u"en-US", nullptr},
    {0x040C, u"fr-FR", nullptr},
    {0x040D, u"he-IL", nullptr},
    {0x0809, u"en-GB", nullptr},
    {0x0C0A, u"es-ES", kSpanishModern},
};

}  // namespace

const LocaleRow* FindLocale(LCID locale) {
    switch (locale) {
    case LOCALE_NEUTRAL:
    case LOCALE_USER_DEFAULT:
    case LOCALE_CUSTOM_DEFAULT:
        locale = sim::Machine::Current().locale.userLcid;
        break;
    case LOCALE_SYSTEM_DEFAULT:
        locale = sim::Machine::Current().locale.systemLcid;
        break;
    default:
        break;
    }
    for (const LocaleRow& row : kLocales)
        if (row.lcid == locale) return &row;
    return nullptr;
}

}  // namespace hostwin::nls
