#pragma once
// The Mac's resources: resource files read by the shared resource-file reader (every resource
// kind, with the shared checks; a problem is logged and its entry left out), Defaults built on
// demand from their raw values (each id's values typed once; an id's set searches its own values,
// then its bases' in lookup order, each id once, so a chain back to an id ends there) and cached
// until the next file, colours, strings and bitmaps by id.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sui/mac/lib/public/SUIResources.h"
#include "sui/mac/lib/util/SUIDefaults.h"
#include "sui/mac/lib/util/SUIPropertyParser.h"
#include "sui/mac/lib/util/SUIReading.h"

class SUIHost;

class SUIResourcesImp : public SUIResources {
public:
    // A new resources object (one reference) of the host.
    static SUIResourcesImp* MakeWithHost(SUIHost* host);

    void addResourcesFromURL(CFURLRef url) override;
    // Reads a resource file's bytes (named `file` in the log); false when the XML itself failed
    // (the entries before the error stay).
    bool AddResourcesFromBytes(const std::string& bytes, const std::string& file);
    // The defaults of an id (not retained for the caller), or null.
    SUIDefaults* defaultsForId(const std::u16string& id);
    NSObject* valueForProperty(const NSString* name, const NSString* resource) override;
    NSColor* colorForId(const NSString* id) override;
    // The picture bytes (NSData, autoreleased) of a Bitmap resource's Base64Data, or null.
    NSObject* imageForId(const NSString* id) override;
    // The text of a String resource, or null.
    NSString* StringForId(const std::u16string& id);

    // Builds a Defaults set of markup from raw attributes (Id and Base included), its bases found
    // through `find` (sets made before it).
    SUIDefaults* BuildDefaults(const std::u16string& id, const std::vector<std::pair<std::u16string, std::u16string>>& raw,
                               SUIDefaults* (*find)(void* context, const std::u16string& base), void* context);

    void SetObserver(SUIReadingObserver* observer) { observer_ = observer; }
    SUIPropertyParser* propertyParser() const { return parser_.get(); }

private:
    // The host answers the bindings of Defaults values through the elements they apply to.
    explicit SUIResourcesImp(SUIHost* host);
    using Raw = std::vector<std::pair<std::u16string, std::u16string>>;
    // An id's own values (typed, a set without bases) and the ids its Base lists.
    struct Own {
        SUIRef<SUIDefaults> values;
        std::vector<std::u16string> bases;
    };
    const Own* OwnOf(const std::u16string& id);
    // The typed values of raw attributes as a set named `id`, with the Base list's ids.
    SUIDefaults* MakeValues(const std::u16string& id, const Raw& raw, std::vector<SuiString>& bases);
    friend class SUIResourceFileReader;

    SUIRef<SUIPropertyParser> parser_;
    std::map<std::u16string, Raw> unparsedDefaults_;
    std::map<std::u16string, Own> own_;
    std::map<std::u16string, SUIRef<SUIDefaults>> defaults_;
    std::map<std::u16string, SUIRef<NSColor>> colors_;
    std::map<std::u16string, SUIRef<NSString>> strings_;
    std::map<std::u16string, Raw> bitmaps_;
    SUIReadingObserver* observer_ = nullptr;
};
