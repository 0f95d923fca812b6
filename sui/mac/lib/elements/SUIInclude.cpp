#include "sui/mac/lib/elements/SUIInclude.h"

#include "sui/mac/lib/util/SUIParserImp.h"
#include "sui/mac/lib/util/SUIReading.h"
#include "sxi/core/Trace.h"
#include "sui/mac/lib/util/SUIStrings.h"

namespace {

void IncludeLog(SUIInclude* include, const std::string& what) {
    std::string line = "Include " + SUIUtf8(include->elementId().c_str()) + ": " + what;
    Sxi::Trace(1, "%1", Sxi::String::FromUtf8(line.c_str()));
    // A checking tool that watches the read sees it among the document's problems.
    if (SUIParserImp* outer = SUIParserImp::currentlyReading())
        if (SUIReadingObserver* observer = outer->observer()) observer->Problem(line);
}

}  // namespace

SUIDefaults* SUIInclude::elementDefaults() const {
    static SUIDefaults* defaults = [] {
        SUIDefaults* made = SUIDefaults::defaultsWithValuesAndKeys({{u"", u"ResourceId"}});
        made->setName(u"Include");
        return made;
    }();
    return defaults;
}

void SUIInclude::finishCreateElement() {
    SUIPanel::finishCreateElement();
    std::u16string name = stringValueForProperty(u"ResourceId");
    const std::string shown = "\"" + SUIUtf8(name.c_str()) + "\"";
    CFURLRef url = nullptr;
    if (!name.empty() && host())
        url = host()->resourceFileWithName(SUIMakeNSString(name));
    std::string path = SUIPathOfURL(url), bytes;
    if (path.empty() || !SUIReadFile(path, bytes)) {
        IncludeLog(this, "no file " + shown + ": the Include stays empty");
        return;
    }
    SUIRef<SUIParserImp> parser = SUIRef<SUIParserImp>::Adopt(SUIParserImp::MakeWithHost(host()));
    // The included texts are translated, and its problems watched, as the including document's.
    if (SUIParserImp* outer = SUIParserImp::currentlyReading()) {
        parser->SetObserver(outer->observer());
        parser->setLocalizer(outer->localizer());
    }
    // A refused or broken document is logged by its reader; it leaves no root.
    SUIElement* root = parser->LoadBytes(bytes, path.substr(path.rfind('/') + 1), path);
    if (root) addChild(root);
}
