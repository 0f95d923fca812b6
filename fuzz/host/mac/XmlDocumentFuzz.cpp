// Any bytes as an XML document, and its first line as an XPath query: a document or nil with an
// error, never a read past the input; every query answers nodes of that document or nil with an
// error.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz/FuzzCheck.h"
#include "host/mac/NSXMLDocument.h"
#include "host/mac/world.h"
#include "host/sim/Machine.h"

using fuzzsupport::Check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static sim::ScopedMachine* machine = new sim::ScopedMachine;  // one simulated process for the run
    (void)machine;
    std::string input(reinterpret_cast<const char*>(data), size);
    NSAutoreleasePool* pool = NSAutoreleasePool::alloc()->init();
    NSData* bytes = NSData::Make(input);
    NSError* error = nullptr;
    NSXMLDocument* document = NSXMLDocument::initWithData(bytes, 0, &error);
    Check(!document == (error != nullptr));
    if (document) {
        std::string query = input.substr(0, input.find('\n'));
        for (const std::string& xpath : {query, std::string("//*"), std::string("/*/*/@*"), std::string("//*[1]/..")}) {
            NSError* refused = nullptr;
            NSArray* nodes = document->nodesForXPath(NSString::stringWithUTF8String(xpath.c_str()), &refused);
            Check(!nodes == (refused != nullptr));
            for (NSUInteger i = 0; nodes && i < nodes->count(); ++i) {
                const NSXMLNode* node = static_cast<const NSXMLNode*>(nodes->objectAtIndex(i));
                while (node->parent()) node = node->parent();
                Check(node == document);
            }
        }
        document->release();
    }
    bytes->release();
    pool->drain();
    return 0;
}
