// The Mac half of DateTime::ToLocalizedString: the system's date formatter in the locale's short or
// long styles, in the default zone; the system puts the date before the time.
#include "host/mac/CoreFoundation.h"
#include "sxi/core/DateTime.h"
#include "sxi/mac/system/CFHolder.h"
#include "sxi/mac/system/MacLocale.h"

namespace Sxi {

String DateTime::ToLocalizedString(Locale locale, uint32_t dateFlags, uint32_t timeFlags) const {
    if (IsInvalid() || locale.IsNull()) return String();
    const bool omitDate = (dateFlags & LocalizedFlag::Omit) != 0;
    const bool omitTime = (timeFlags & LocalizedFlag::Omit) != 0;
    if (omitDate && omitTime) return String();

    const auto styleOf = [](uint32_t flags, bool omit) -> CFDateFormatterStyle {
        if (omit) return kCFDateFormatterNoStyle;
        return (flags & LocalizedFlag::Short) ? kCFDateFormatterShortStyle : kCFDateFormatterLongStyle;
    };
    const MacOsX::CFHolder cfLocale = MacOsX::CFLocaleOf(locale);
    if (!cfLocale.Get()) return String();
    const MacOsX::CFHolder formatter = MacOsX::CFHolder::Adopt(CFDateFormatterCreate(
        nullptr, static_cast<CFLocaleRef>(cfLocale.Get()), styleOf(dateFlags, omitDate), styleOf(timeFlags, omitTime)));
    if (!formatter.Get()) return String();
    const MacOsX::CFHolder text = MacOsX::CFHolder::Adopt(CFDateFormatterCreateStringWithAbsoluteTime(
        nullptr, static_cast<CFDateFormatterRef>(const_cast<void*>(formatter.Get())), seconds_));
    return MacOsX::FromCFString(static_cast<CFStringRef>(text.Get()));
}

}  // namespace Sxi
