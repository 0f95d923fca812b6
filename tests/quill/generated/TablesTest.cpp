// The generated constant tables: the invariants the runtime's lookups rely on (sorted namespaces and
// names, rows sorted by parent), the counts and ids the protocol fixes, and the method tables.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "quill/client/Client.h"
#include "quill/generated/Modules.h"
#include "quill/generated/Orla.h"
#include "quill/generated/UpdateService.h"

namespace {

// Counts entries up to the terminator, an entry whose method string is null; for the Orla table
// the loop stops at index 59.
int32_t MethodCount(const QUILL_Module* module) {
    int32_t count = 0;
    while (module->methods[count].method) ++count;
    return count;
}

// Returns the index the lookup writes into element, or -1 if the lookup writes nothing, so a
// missing name shows up as -1 in the expectations.
int32_t Element(const QUILL_Schema* schema, const char* ns, const char* name) {
    int32_t element = -1;
    QUILL_Schema_FindElement(&element, schema, ns, nullptr, name, nullptr);
    return element;
}

// The rules every generated schema keeps.
void CheckSchema(const QUILL_Schema* schema, const std::string& label) {
    SCOPED_TRACE(label);
    // Namespace URIs must be strictly increasing in strcmp order, so a duplicate fails as well as
    // a misordering.
    for (int32_t i = 1; i < schema->namespaceCount; ++i) {
        EXPECT_LT(strcmp(schema->namespaces[i - 1], schema->namespaces[i]), 0);
    }
    for (int32_t i = 1; i < schema->nameCount; ++i) {
        const QUILL_SchemaName& a = schema->names[i - 1];
        const QUILL_SchemaName& b = schema->names[i];
        // Names sort by namespace index first, then by strcmp within one namespace, so indices are
        // global: core's "result" is 32, while namespace 6's "result" is 278.
        EXPECT_TRUE(a.ns < b.ns || (a.ns == b.ns && strcmp(a.name, b.name) < 0)) << a.name << " before " << b.name;
    }
    // ASSERT stops this check when there are no rows, since rows[0] is read next; the root row is
    // its own parent.
    ASSERT_GT(schema->rowCount, 0);
    EXPECT_EQ(schema->rows[0].parent, 0);
    for (int32_t i = 1; i < schema->rowCount; ++i) {
        const QUILL_SchemaRow& row = schema->rows[i];
        // Parents never decrease and always precede their child, so each parent's children form
        // one contiguous run after it.
        EXPECT_LE(schema->rows[i - 1].parent, row.parent);
        EXPECT_LT(row.parent, i);
        EXPECT_EQ(schema->rows[row.parent].type, QUILL_TYPE_STRUCT);
        EXPECT_GE(row.element, 0);
        EXPECT_LT(row.element, schema->nameCount);
        // A negative type -k selects enumLists[k - 1]; for example, WANType's -59 reads
        // enumLists[58]. Its first entry must be non-null, so no list is empty.
        if (row.type < 0) {
            ASSERT_NE(schema->enumLists[-row.type - 1], nullptr);
            EXPECT_NE(schema->enumLists[-row.type - 1][0], nullptr);
        }
        // A list's item row is optional and unbounded and the list's only child.
        if (row.flags & QUILL_ROW_UNBOUNDED) {
            int32_t first = 0, end = 0;
            // The child run [first, end) of a list's parent must hold exactly one row, the item
            // row itself.
            QUILL_Schema_FindChildRows(&first, &end, schema, row.parent);
            EXPECT_EQ(end - first, 1);
            EXPECT_EQ(row.flags, QUILL_ROW_OPTIONAL | QUILL_ROW_UNBOUNDED);
        }
    }
}

TEST(OrlaTables, NamesAreSortedAndCountedAsTheProtocolFixes) {
    // The counts and indices below are read from method 0's input schema.
    const QUILL_Schema* schema = OrlaModule()->methods[0].inputSchema;
    EXPECT_EQ(schema->namespaceCount, 10);
    EXPECT_EQ(schema->nameCount, 396);
    CheckSchema(schema, "names");
    const char* core = schema->namespaces[0];
    EXPECT_EQ(Element(schema, core, "CheckAdminPassword"), 0);
    EXPECT_EQ(Element(schema, schema->namespaces[8], "UnicodeRange"), 310);
    EXPECT_EQ(Element(schema, schema->namespaces[9], "wpaPersonalSettings"), 395);
    EXPECT_EQ(Element(schema, core, "result"), 32);
    EXPECT_EQ(Element(schema, schema->namespaces[6], "result"), 278);
    // The generated constant must equal the index the lookup finds.
    EXPECT_EQ(QUILL::Velmor_orla_router::Element::k_SetWANSettings, 216);
    // The words are in alphabetical order, matching the sorted namespace URIs one by one.
    const char* words[] = {"core", "devicelist", "firmwareupdate", "guestnetwork", "locale",
                           "ownednetwork", "router", "ui", "unicode", "wirelessap"};
    for (int i = 0; i < 10; ++i) {
        std::string uri = schema->namespaces[i];
        // An rfind starting at position 0 only matches at the start, so this is a prefix test.
        EXPECT_EQ(uri.rfind("http://", 0), 0u);
        EXPECT_NE(uri.find(std::string("/orla/") + words[i] + "/"), std::string::npos) << uri;
        EXPECT_EQ(uri.back(), '/');
    }
}

TEST(OrlaTables, ResultListsStartWithOkAndKeepTheirOrder) {
    using namespace QUILL;
    // Each result constant is a position in its action's result list, and kType is the negative
    // type code that selects that list.
    EXPECT_EQ(Velmor_orla_core::GetDeviceInfoResult::k_ErrorNotReady, 5);
    EXPECT_EQ(Velmor_orla_core::FactoryResetResult::k_ErrorNotReady, 8);
    EXPECT_EQ(Velmor_orla_core::SetAdminPasswordResult::k_ErrorNotReady, 6);
    EXPECT_EQ(Velmor_orla_router::WANType::kType, -59);
    EXPECT_EQ(Velmor_orla_wirelessap::TransmissionPower::kType, -80);
    std::set<int32_t> resultTypes;
    for (int32_t i = 0; i < OrlaAction::Count; ++i) {
        const QUILL_MethodInfo& method = OrlaModule()->methods[i];
        // The range -80..-1 keeps the enumLists index within 0..79.
        ASSERT_LT(method.resultEnumType, 0);
        ASSERT_GE(method.resultEnumType, -80);
        resultTypes.insert(method.resultEnumType);
        const char* const* texts = method.outputSchema->enumLists[-method.resultEnumType - 1];
        EXPECT_STREQ(texts[0], "OK");
        EXPECT_STREQ(texts[1], "Error");
        EXPECT_STREQ(QUILL_Client_ResultText(OrlaModule(), i, 0), "OK");
        // Specific names, then the common ones, each group in strcmp order.
        int32_t n = 2;
        // This walks the specific names from index 2 up to the first name starting with '_'.
        // Comparisons begin at n = 3, so the first specific name is not compared with "Error".
        for (; texts[n] && texts[n][0] != '_'; ++n) {
            if (n > 2) {
                EXPECT_LT(strcmp(texts[n - 1], texts[n]), 0);
            }
        }
        // The underscore names must also be in order, and the last entry before the null
        // terminator must be _ErrorUnknownSession.
        for (; texts[n + 1]; ++n) EXPECT_LT(strcmp(texts[n], texts[n + 1]), 0);
        EXPECT_STREQ(texts[n], "_ErrorUnknownSession");
    }
    // Fifty-nine distinct type codes across fifty-nine actions means no two actions share a list.
    EXPECT_EQ(resultTypes.size(), 59u);  // each action has its own list
}

TEST(OrlaTables, TheMethodTableDescribesEveryAction) {
    const QUILL_Module* module = OrlaModule();
    // Repeated calls return the same table pointer.
    EXPECT_EQ(module, OrlaModule());
    ASSERT_EQ(MethodCount(module), 59);
    EXPECT_EQ(module->methods[59].inputSchema, nullptr);
    int flag8 = 0;
    for (int32_t i = 0; i < 59; ++i) {
        const QUILL_MethodInfo& method = module->methods[i];
        SCOPED_TRACE(method.actionUri);
        const QUILL_Schema* in = method.inputSchema;
        const QUILL_Schema* out = method.outputSchema;
        EXPECT_STREQ(method.method, "POST");
        EXPECT_STREQ(method.path, "/ORLA/");
        // Only these three flag values occur. The count of values carrying 0x8 must come to 52.
        EXPECT_TRUE(method.flags == 0xc || method.flags == 0x4 || method.flags == 0xd);
        flag8 += (method.flags & 0x8) != 0;
        EXPECT_EQ(method.inputPath, nullptr);
        EXPECT_EQ(method.outputPath, nullptr);
        EXPECT_EQ(method.okValue, 0);
        EXPECT_EQ(method.rebootValue, 0);
        // Input and output share the name and enum tables, so an element index found in the input
        // schema is valid in the output rows, as the resultElement check below relies on.
        EXPECT_EQ(in->names, out->names);
        EXPECT_EQ(in->enumLists, out->enumLists);
        // The action element is the input root; its response element the output root.
        const QUILL_SchemaName& action = in->names[in->rows[0].element];
        // The action URI is the namespace URI plus the root name with no separator, since every
        // namespace ends in '/'.
        EXPECT_EQ(std::string(in->namespaces[action.ns]) + action.name, method.actionUri);
        EXPECT_EQ(std::string(out->names[out->rows[0].element].name), std::string(action.name) + "Response");
        EXPECT_EQ(method.resultElement, Element(in, in->namespaces[action.ns], "result"));
        // The response shape: result, error and side effects first.
        ASSERT_GE(out->rowCount, 5);
        EXPECT_EQ(out->rows[1].element, method.resultElement);
        EXPECT_EQ(out->rows[1].type, method.resultEnumType);
        // Flags are compared as exact values, not as tested bits.
        EXPECT_EQ(out->rows[1].flags, 0x08);
        EXPECT_STREQ(out->names[out->rows[2].element].name, "error");
        EXPECT_EQ(out->rows[2].flags, 0x09);
        EXPECT_STREQ(out->names[out->rows[3].element].name, "sideEffects");
        EXPECT_EQ(out->rows[3].flags, 0x01);
        EXPECT_EQ(in->rows[0].flags, 0);
        EXPECT_EQ(out->rows[0].flags, 0x08);
        CheckSchema(in, "input");
        CheckSchema(out, "output");
    }
    EXPECT_EQ(flag8, 52);
    EXPECT_EQ(module->methods[QUILL::OrlaAction::CheckAdminPassword].flags, 0xcu);
    EXPECT_EQ(module->methods[QUILL::OrlaAction::GetDeviceInfo].flags, 0xdu);
}

TEST(OrlaTables, TheServiceListPointsIntoTheMethodTable) {
    const QUILL_Module* module = OrlaModule();
    int services = 0;
    std::set<int32_t> listed;
    // Services end at a null uri, and each service's method list ends at a null pointer.
    for (const QUILL_Service* service = module->services; service->uri; ++service, ++services) {
        for (const QUILL_MethodInfo* const* method = service->methods; *method; ++method) {
            // Pointer subtraction turns each listed entry back into a method-table index, which
            // must lie in [0, 59).
            ptrdiff_t index = *method - module->methods;
            ASSERT_GE(index, 0);
            ASSERT_LT(index, 59);
            listed.insert(static_cast<int32_t>(index));
            // A service's URI starts with the namespace URI of its actions.
            std::string uri = service->uri;
            std::string action = (*method)->actionUri;
            // Both URIs are cut after their last '/', and those prefixes must match.
            EXPECT_EQ(uri.substr(0, uri.rfind('/') + 1), action.substr(0, action.rfind('/') + 1));
        }
    }
    EXPECT_EQ(services, 13);
    // Every action appears in at least one service.
    EXPECT_EQ(listed.size(), 59u);
    // Service 8's URI is namespace 7's URI followed by "Settings".
    EXPECT_STREQ(module->services[8].uri, (std::string(module->methods[48].inputSchema->namespaces[7]) + "Settings").c_str());
}

TEST(UpdateServiceTables, OneSoapMethodWithPathsIntoTheEnvelope) {
    const QUILL_Module* module = UpdateServiceModule();
    EXPECT_EQ(module, UpdateServiceModule());
    // This module has no service list.
    EXPECT_EQ(module->services, nullptr);
    ASSERT_EQ(MethodCount(module), 1);
    // The terminator at index 1 is checked through its null actionUri.
    EXPECT_EQ(module->methods[1].actionUri, nullptr);
    const QUILL_MethodInfo& method = module->methods[0];
    const QUILL_Schema* in = method.inputSchema;
    EXPECT_EQ(in->nameCount, 34);
    EXPECT_EQ(in->namespaceCount, 2);
    CheckSchema(in, "input");
    CheckSchema(method.outputSchema, "output");
    EXPECT_EQ(method.path, nullptr);
    EXPECT_EQ(method.flags, 0u);
    // -1 marks a method without a result element.
    EXPECT_EQ(method.resultElement, -1);
    EXPECT_EQ(std::string(method.actionUri), std::string(in->namespaces[0]) + "/GetSoftwareByTypeRequest");
    EXPECT_STREQ(in->namespaces[1], "http://schemas.xmlsoap.org/soap/envelope/");
    // Both paths are element indices ending in -1. They share the first index and differ in the
    // second.
    const int32_t inputPath[] = {31, 11, -1};
    const int32_t outputPath[] = {31, 12, -1};
    ASSERT_EQ(method.inputPathLength, 3);
    ASSERT_EQ(method.outputPathLength, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(method.inputPath[i], inputPath[i]);
        EXPECT_EQ(method.outputPath[i], outputPath[i]);
    }
    EXPECT_EQ(in->rowCount, 26);
    EXPECT_EQ(method.outputSchema->rowCount, 11);
    // Input row 3 holds element 11, the second step of the input path.
    EXPECT_EQ(in->rows[3].element, 11);
    EXPECT_EQ(in->rows[3].parent, 2);
    EXPECT_EQ(QUILL::Corvane_schemas::OSName::kWINDOWS_7, 2);
    // kCount equals the number of InstalledSoftwareType values.
    EXPECT_EQ(QUILL::Corvane_schemas::InstalledSoftwareType::kCount, 5);
}

}  // namespace
