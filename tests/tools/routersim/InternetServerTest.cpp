// The simulated internet as libcurl, a real HTTP client, sees it: the root page with its answer
// (whole or in pieces) only while the internet is reachable, the metrics service's scripted
// answers, and the log of every request.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "tests/tools/routersim/Served.h"
#include "tools/routersim/lib/InternetServer.h"

namespace {

// The outcome of one request. status stays 0 when no response arrived, for example after a
// time-out.
struct Fetched {
    CURLcode code = CURLE_OK;
    long status = 0;
    std::string body;
    int pieces = 0;  // calls of the write callback
};

// libcurl write callback, called once per received chunk. Returning size * count tells libcurl
// that every byte was taken; any other count would abort the transfer.
size_t Collect(char* data, size_t size, size_t count, void* user) {
    Fetched* fetched = static_cast<Fetched*>(user);
    fetched->body.append(data, size * count);
    fetched->pieces++;
    return size * count;
}

// One GET, following redirects, as the setup's internet check and metrics sender make it.
Fetched Fetch(const std::string& url, long timeoutMs = 5000) {
    Fetched fetched;
    CURL* curl = curl_easy_init();
    // The header list must outlive curl_easy_perform, so it is freed only after the transfer.
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: text/xml; charset=\"utf-8\"");
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its time-outs, which matters when a fetch runs on its
    // own thread, as in the hold test.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // Following redirects lets the redirect-then-OK answer end in the final 200, with both hops in
    // the server's log.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Mozilla/4.0 (compatible; MSIE 5.5; Win32)");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched);
    fetched.code = curl_easy_perform(curl);
    // Read even when perform failed, so a timed-out fetch reports status 0 rather than a stale
    // value.
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    return fetched;
}

routersim::InternetConfig TestConfig(const std::string& address) {
    routersim::InternetConfig config;
    config.address = address;
    // Port 0 lets the system pick a free port; Url() and Port() then report the one chosen. Each
    // test binds its own loopback address.
    config.port = 0;
    return config;
}

// The %2E escapes are part of the expectation: the server's log must keep the query exactly as
// sent.
const char kMetricsQuery[] = "appid=ferrelsetup&phase=complete&bt=shp&fv=1%2E0%2E2%2E120&wt=DHCP";

TEST(InternetServer, TheAnswerOnlyWhileTheInternetIsReachable) {
    routersim::InternetServer internet(TestConfig("127.1.255.1"));
    ASSERT_TRUE(internet.Start()) << internet.BindError();
    std::atomic<bool> up{true};
    // Reachability is a predicate asked per request. The flag is atomic because server threads
    // read it while the test writes it.
    internet.SetReachable([&up] { return up.load(); });

    Fetched page = Fetch(internet.Url() + "/");
    EXPECT_EQ(page.code, CURLE_OK);
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("The answer is 42"), std::string::npos) << page.body;

    up = false;
    for (const char* path : {"/", "/redir/metrics/ferrel/ferrelsetup"}) {
        Fetched down = Fetch(internet.Url() + path);
        // While unreachable, the metrics path answers 503 as well, not only the root page.
        EXPECT_EQ(down.status, 503) << path;
        EXPECT_EQ(down.body.find("The answer is 42"), std::string::npos) << path;
    }
    up = true;
    EXPECT_EQ(Fetch(internet.Url() + "/").status, 200);
    EXPECT_EQ(Fetch(internet.Url() + "/elsewhere").status, 404);

    std::vector<routersim::InternetRequest> log = internet.Requests();
    // Five requests in all: the first fetch, the two fetches while down, then "/" and "/elsewhere"
    // once up again.
    ASSERT_EQ(log.size(), 5u);
    EXPECT_TRUE(log[0].reachable);
    EXPECT_FALSE(log[1].reachable);
    EXPECT_EQ(log[1].status, 503);
    EXPECT_EQ(log[4].path, "/elsewhere");
}

TEST(InternetServer, TheRootPageInPiecesOrWithAnotherStatus) {
    routersim::InternetServer internet(TestConfig("127.1.255.2"));
    ASSERT_TRUE(internet.Start()) << internet.BindError();
    const struct {
        int status;
        std::vector<std::string> body;
        // The body is served in the listed pieces. The 20000-space piece forces several write
        // callbacks, and the empty first piece still leaves one.
        int minimumPieces;
    } cases[] = {
        // The text cut in two: the client has to join the pieces to find it.
        {200, {"<p>The ans", "wer is 42</p>"}, 2},
        {200, {"The answer is 42", std::string(20000, ' '), "</html>"}, 3},
        {200, {"", "Nothing to see"}, 1},
        {404, {"The answer is 42"}, 1},
    };
    for (const auto& c : cases) {
        internet.Configure([&c](routersim::InternetConfig& config) {
            config.rootStatus = c.status;
            config.rootBody = c.body;
        });
        std::string whole;
        // The expected body is the pieces joined, since the client must see one continuous text.
        for (const std::string& piece : c.body) whole += piece;
        SCOPED_TRACE(whole.substr(0, 20));
        Fetched page = Fetch(internet.Url() + "/");
        EXPECT_EQ(page.code, CURLE_OK);
        EXPECT_EQ(page.status, c.status);
        EXPECT_EQ(page.body, whole);
        EXPECT_GE(page.pieces, c.minimumPieces);
    }
}

TEST(InternetServer, TheMetricsServicesScriptedAnswers) {
    routersim::InternetServer internet(TestConfig("127.1.255.3"));
    ASSERT_TRUE(internet.Start()) << internet.BindError();
    const std::string metrics = internet.Config().metricsPath;
    const struct {
        routersim::MetricsAnswer answer;
        CURLcode code;
        long status;
        std::vector<std::string> paths;  // the requests that reached the server
        std::vector<int> statuses;
    } cases[] = {
        {routersim::MetricsAnswer::kOk, CURLE_OK, 200, {metrics}, {200}},
        {routersim::MetricsAnswer::kNotFound, CURLE_OK, 404, {metrics}, {404}},
        {routersim::MetricsAnswer::kRedirectThenOk, CURLE_OK, 200, {metrics, routersim::kMetricsAcceptedPath}, {302, 200}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Each case starts from an empty log, so its entries hold only that case's requests.
        internet.ClearRequests();
        internet.Configure([&c](routersim::InternetConfig& config) { config.metricsAnswer = c.answer; });
        Fetched sent = Fetch(internet.Url() + metrics + "?" + kMetricsQuery);
        EXPECT_EQ(sent.code, c.code);
        EXPECT_EQ(sent.status, c.status);
        std::vector<routersim::InternetRequest> log = internet.Requests();
        ASSERT_EQ(log.size(), c.paths.size());
        for (size_t i = 0; i < log.size(); ++i) {
            EXPECT_EQ(log[i].method, "GET");
            EXPECT_EQ(log[i].path, c.paths[i]);
            EXPECT_EQ(log[i].status, c.statuses[i]);
            // The query as sent, escapes included, also after the redirect.
            EXPECT_EQ(log[i].query, kMetricsQuery);
            // Header names are looked up without regard to case: libcurl sends User-Agent, the
            // test asks for user-agent. An absent header reads as empty.
            EXPECT_EQ(log[i].Header("user-agent"), "Mozilla/4.0 (compatible; MSIE 5.5; Win32)");
            EXPECT_EQ(log[i].Header("Content-Type"), "text/xml; charset=\"utf-8\"");
            EXPECT_EQ(log[i].Header("X-Absent"), "");
        }
    }
    // Requests(path) keeps only entries for that path. After the last case the accepted-path hop
    // is left out, leaving one.
    EXPECT_EQ(internet.Requests(metrics).size(), 1u);
}

TEST(InternetServer, AMetricsTimeOutHoldsTheRequestUntilTheServerStops) {
    routersim::InternetConfig config = TestConfig("127.1.255.4");
    config.metricsAnswer = routersim::MetricsAnswer::kTimeOut;
    // Ten minutes, far longer than either client time-out, so only Stop can end the second
    // request.
    config.holdMilliseconds = 600000;
    routersim::InternetServer internet(config);
    ASSERT_TRUE(internet.Start()) << internet.BindError();
    const std::string url = internet.Url() + config.metricsPath + "?" + kMetricsQuery;
    // The client gives up on its own time-out.
    Fetched late = Fetch(url, 300);
    EXPECT_EQ(late.code, CURLE_OPERATION_TIMEDOUT);
    ASSERT_EQ(internet.Requests(config.metricsPath).size(), 1u);
    // The server logs 504 for the request it held, although the client had already given up.
    EXPECT_EQ(internet.Requests(config.metricsPath)[0].status, 504);

    // A request still held is let go when the server stops (long before the hold would end).
    Fetched held;
    // Runs on its own thread because Fetch blocks until the hold ends or the server lets go.
    std::thread client([&] { held = Fetch(url, 600000); });
    // Two requests means the held one has arrived, so Stop below really interrupts a request in
    // progress.
    ASSERT_TRUE(routertest::Eventually([&] { return internet.Requests().size() == 2; }));
    internet.Stop();
    client.join();
    EXPECT_NE(held.status, 200);
}

TEST(InternetServer, AnAddressInUseIsExplained) {
    routersim::InternetServer first(TestConfig("127.1.255.5"));
    ASSERT_TRUE(first.Start()) << first.BindError();
    routersim::InternetConfig taken = TestConfig("127.1.255.5");
    // Same address and the port the first server got, so the second bind must fail.
    taken.port = first.Port();
    routersim::InternetServer second(taken);
    EXPECT_FALSE(second.Start());
    EXPECT_NE(second.BindError().find("in use"), std::string::npos) << second.BindError();
    EXPECT_EQ(first.Host(), "127.1.255.5:" + std::to_string(first.Port()));
}

TEST(InternetServer, MetricsAnswerNames) {
    routersim::MetricsAnswer answer = routersim::MetricsAnswer::kOk;
    EXPECT_TRUE(routersim::ParseMetricsAnswer("redirect", &answer));
    EXPECT_EQ(answer, routersim::MetricsAnswer::kRedirectThenOk);
    EXPECT_TRUE(routersim::ParseMetricsAnswer("time-out", &answer));
    EXPECT_EQ(answer, routersim::MetricsAnswer::kTimeOut);
    // Only the exact names are accepted: "OK", "timeout" and digit codes are refused, while
    // "time-out" and "redirect" pass.
    for (const char* bad : {"", "OK", "302", "timeout"}) EXPECT_FALSE(routersim::ParseMetricsAnswer(bad, &answer)) << bad;
}

}  // namespace

// A client that takes the simulated internet as its HTTP proxy asks for any outside host by name:
// the host in the target is left out, its path answers as the server's own.
TEST(InternetServer, StandsForEveryHostAsAProxy) {
    routersim::InternetServer internet(TestConfig("127.1.255.9"));
    ASSERT_TRUE(internet.Start()) << internet.BindError();
    for (const char* path : {"/", "/elsewhere"}) {
        Fetched fetched;
        CURL* curl = curl_easy_init();
        // With a proxy set, libcurl sends the full URL to the proxy and never resolves the
        // .invalid host itself.
        curl_easy_setopt(curl, CURLOPT_URL, (std::string("http://connectcheck.example.invalid") + path).c_str());
        curl_easy_setopt(curl, CURLOPT_PROXY, internet.Url().c_str());
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, 5000L);
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &Collect);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fetched);
        fetched.code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &fetched.status);
        curl_easy_cleanup(curl);
        EXPECT_EQ(fetched.code, CURLE_OK) << path;
        EXPECT_EQ(fetched.status, std::string(path) == "/" ? 200 : 404) << path;
    }
    std::vector<routersim::InternetRequest> log = internet.Requests();
    ASSERT_EQ(log.size(), 2u);
    // The log holds only the path: the host part of the absolute target is dropped.
    EXPECT_EQ(log[0].path, "/");
    EXPECT_EQ(log[1].path, "/elsewhere");
}
