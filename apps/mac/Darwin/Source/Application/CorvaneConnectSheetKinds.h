#pragma once
// The kinds of sheet the engine's prompts run: which controls close each and what it answers.
//   SimpleSheet           any file; closes on any control with an id; answers that id
//   CancelSheet           "SetupCancelPrompt.sui"; closes on "Ok" or "Cancel"; true exactly for "Ok"
//   ErrorDetailsSheet     "ErrorDetails.sui"; closes on "Cancel"; answers nothing; "CopyDetails"
//                         puts the details grid on the pasteboard
//   CustomerSupportSheet  "CustomerSupport.sui", as a SimpleSheet
//   EulaSheet             "ViewEula.sui", as a SimpleSheet
// A content file that does not load shows no sheet: the run method logs and answers the empty
// value (nil, false).
#include "apps/mac/Darwin/Source/Application/CorvaneConnectSheet.h"

class SimpleSheet : public CorvaneConnectSheet {
public:
    // The id of the control that closed the sheet (autoreleased), or nil.
    static NSString* runSimpleSheet(const Sxi::String& fileName);
    NSObject* sheetFinishedByControlHit(SUIElement* element) override;
    bool shouldControlHitCloseSheet(SUIElement* element) override;
};

class CancelSheet : public CorvaneConnectSheet {
public:
    static bool runCancelSheet();
    NSObject* sheetFinishedByControlHit(SUIElement* element) override;
    bool shouldControlHitCloseSheet(SUIElement* element) override;
};

class ErrorDetailsSheet : public CorvaneConnectSheet {
public:
    static void runErrorDetailsSheet();
    NSObject* sheetFinishedByControlHit(SUIElement* element) override;
    bool shouldControlHitCloseSheet(SUIElement* element) override;
    void controlHit(SUIElement* element) override;
    // The "Text" of the element's first child that is visible and not collapsed; the element's own
    // "Text" when no child is.
    static std::u16string getVisibleTextFromElement(SUIElement* element);
    // The lines "LABEL VALUE" of the details grid's rows of two cells, joined by "\n".
    std::u16string detailsText();
};

class CustomerSupportSheet : public SimpleSheet {
public:
    static void runCustomerSupportSheet();
};

class EulaSheet : public SimpleSheet {
public:
    static void runEulaSheet();
};
