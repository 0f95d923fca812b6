// The download helpers: a libcurl transfer whose body goes into a Sxi::File of the simulated
// machine, with its extra header lines built by QUILL_CurlAppendHeader.
#include <gtest/gtest.h>

#include <curl/curl.h>

#include <string>

#include "host/sim/Machine.h"
#include "tests/support/Platform.h"
#include "quill/client/CurlTransfer.h"
#include "quill/client/Http.h"
#include "sxi/core/File.h"
#include "tests/quill/client/RawHttpServer.h"

namespace {

// libcurl hands the write target back as void*, so this casts it to the Sxi::File set through
// CURLOPT_WRITEDATA; a return other than size*count makes libcurl abort with a write error.
size_t WriteToFile(char* data, size_t size, size_t count, void* file) {
    return QUILL_CurlWriteToFile(data, size, count, static_cast<Sxi::File*>(file));
}

TEST(CurlTransfer, ADownloadLandsInTheFile) {
    platform::ScopedMachine machine;
    platform::CreateMachineFolder(*machine, platform::ScratchMachinePath("update"));
    quilltest::RawHttpServer server;
    // At 100000 bytes the body spans several libcurl chunks, so the callback must append across
    // calls.
    std::string archive(100000, 'z');
    server.Reply(quilltest::RawHttpServer::Response(200, archive, "application/zip"));
    CURL* handle = curl_easy_init();
    ASSERT_NE(handle, nullptr);
    curl_slist* headers = nullptr;
    ASSERT_TRUE(QUILL_CurlAppendHeader(&headers, "X-Download: setup"));
    ASSERT_TRUE(QUILL_CurlAppendHeader(&headers, "Accept: application/zip"));
    {
        // Scoped so the file is closed before its contents are read back through the machine.
        Sxi::File file(platform::Scratch("update/setup.zip"), Sxi::File::kWrite);
        ASSERT_FALSE(file.IsNull());
        std::string url = server.Url() + "/setup.zip";
        curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
        curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &WriteToFile);
        curl_easy_setopt(handle, CURLOPT_WRITEDATA, &file);
        EXPECT_EQ(curl_easy_perform(handle), CURLE_OK);
    }
    EXPECT_EQ(platform::ReadMachineFile(*machine, platform::ScratchMachinePath("update/setup.zip")).value_or(""), archive);
    std::string request = server.LastRequest();
    // Appended header lines are sent in the order they were added.
    EXPECT_LT(request.find("X-Download: setup\r\n"), request.find("Accept: application/zip\r\n"));

    // A file that is not open for writing stops the transfer.
    Sxi::File reading(platform::Scratch("update/setup.zip"), Sxi::File::kRead);
    // The handle keeps its URL and header list; only the write target changes.
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reading);
    EXPECT_EQ(curl_easy_perform(handle), CURLE_WRITE_ERROR);
    // A null file writes nothing.
    EXPECT_EQ(QUILL_CurlWriteToFile("abc", 1, 3, nullptr), 0u);
    // The list is freed only now because libcurl uses it in place until the last perform.
    curl_slist_free_all(headers);
    curl_easy_cleanup(handle);
}

}  // namespace
