/*
 * Base of the public parser. parserWithHost builds the implementing SUIParserImp and hands it out
 * autoreleased as an SUIParser. Each base method only reports, through the assertion, that the
 * class is abstract, then answers null.
 */
#include "sui/mac/lib/public/SUIParser.h"

#include "sui/mac/lib/util/SUIAssert.h"
#include "sui/mac/lib/util/SUIParserImp.h"

namespace {

constexpr const char* kSUIParserSource = "lib/public/SUIParser";
constexpr const char* kSUIParserAbstract = "This is an abstract base class.";

}  // namespace

SUIParser* SUIParser::parserWithHost(SUIHost* host) {
    // The caller gets no reference of its own; it must retain the parser to keep it past the
    // current pool.
    return static_cast<SUIParser*>(SUIParserImp::MakeWithHost(host)->autorelease());
}

SUIElement* SUIParser::loadFile(CFURLRef) {
    SUI_ASSERT_FAILED(this, kSUIParserSource, kSUIParserAbstract);
    return nullptr;
}

SUIElement* SUIParser::createElement(const char16_t*) {
    SUI_ASSERT_FAILED(this, kSUIParserSource, kSUIParserAbstract);
    return nullptr;
}

void SUIParser::setLocalizer(Localizer*) { SUI_ASSERT_FAILED(this, kSUIParserSource, kSUIParserAbstract); }
