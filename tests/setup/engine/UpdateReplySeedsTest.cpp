// The seeds of fuzz-update-reply, read as that target reads its inputs: each must reach the offer
// reader, or the target fuzzes only the XML reader's first bytes. Seeds named "offer*" hold a
// whole offer; the others a reply the offer reader turns down.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/setup/engine/UpdateReplyInput.h"
#include "setup/engine/SoftwareUpdate.h"
#include "sxi/core/String.h"

namespace {

TEST(UpdateReplyFuzzSeeds, EverySeedReachesTheOfferReader) {
    const std::filesystem::path folder = std::filesystem::path(SXI_SOURCE_DIR) / "fuzz/seeds/fuzz-update-reply";
    int offers = 0;
    int seeds = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        std::ifstream file(entry.path(), std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        QUILL::Corvane_schemas::GetSoftwareByTypeRequestResponseStruct reply;
        ASSERT_EQ(fuzzsupport::ReadUpdateReply(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), reply),
                  QUILL_CLIENT_OK);
        Sxi::String url;
        uint32_t crc = 0;
        const bool offered = ReadUpdateOffer(reply, url, crc);
        EXPECT_EQ(offered, name.starts_with("offer"));
        offers += offered ? 1 : 0;
        ++seeds;
    }
    EXPECT_GE(seeds, 3);
    EXPECT_GE(offers, 2);
}

}  // namespace
