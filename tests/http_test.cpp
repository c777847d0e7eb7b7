// HTTP downloads on loopback: answers, limits, timeouts, refused schemes, no redirects, and the
// answer arriving on the worker thread rather than the caller's.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

#include "http_server.h"
#include "platform/http.h"

namespace {

// Turns the asynchronous Http::Get into a blocking call and checks what it reports against a local
// TestHttpServer. Fetch waits for the callback and returns the response with the id of the thread
// that delivered it. A table of cases drives one parameterized test over size limits, timeouts and
// statuses, while separate tests cover redirects with a real target and URLs that must be refused.
struct Answer {
    HttpResponse response;
    std::thread::id thread;
};

Answer Fetch(const HttpRequest& request) {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    Answer a;
    Http::Get(request, [&](HttpResponse r) {
        std::lock_guard lock(m);
        a.response = std::move(r);
        a.thread = std::this_thread::get_id();
        done = true;
        // Notified while the lock is still held, so the waiter cannot return and destroy the
        // condition variable during the call.
        cv.notify_one();
    });
    std::unique_lock lock(m);
    // The predicate covers a callback that ran before the wait began, as well as spurious wakeups.
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return done; });
    return a;
}

// Here status is what arrived before any failure: 200 for a body that is too large or cut short, 0
// when the timeout came before the head.
struct HttpCase {
    const char* label;
    TestHttpServer::Reply reply;
    std::size_t maxBytes;
    float timeout;
    HttpError error;
    long status;
    bool ok;
};
// GoogleTest finds this by argument type and prints the label in place of the raw bytes of the
// struct.
void PrintTo(const HttpCase& c, std::ostream* os) { *os << c.label; }

class HttpTest : public ::testing::TestWithParam<HttpCase> {};

TEST_P(HttpTest, AnswersAreBoundedInSizeAndTime) {
    TestHttpServer server;
    ASSERT_TRUE(server.running());
    const HttpCase& c = GetParam();
    server.Set("/x", c.reply);
    HttpRequest request;
    request.url = server.url() + "/x";
    request.maxBytes = c.maxBytes;
    request.timeoutSeconds = c.timeout;
    Answer a = Fetch(request);
    EXPECT_NE(a.thread, std::this_thread::get_id());
    EXPECT_EQ(a.response.error, c.error) << HttpErrorName(a.response.error) << ": " << a.response.errorText;
    EXPECT_EQ(a.response.status, c.status);
    EXPECT_EQ(a.response.ok(), c.ok);
    // The 404 and 302 cases enter neither branch: the transfer worked, so error is None, yet ok()
    // is false.
    if (c.ok) {
        EXPECT_EQ(a.response.body, c.reply.body);
    } else if (c.error != HttpError::None) {
        EXPECT_TRUE(a.response.body.empty());
        EXPECT_FALSE(a.response.errorText.empty());
    }
}

// The 2 s delay is far beyond the case's 0.3 s timeout, so no status line arrives in time.
TestHttpServer::Reply Slow() {
    TestHttpServer::Reply r{200, "late"};
    r.delaySeconds = 2;
    return r;
}
// Announces 1000 bytes and closes after 400. The case's limit of 4096 is above both, so the
// failure cannot be TooLarge.
TestHttpServer::Reply Cut() {
    TestHttpServer::Reply r{200, std::string(1000, 'x')};
    r.sendBytes = 400;
    return r;
}

INSTANTIATE_TEST_SUITE_P(
    Answers, HttpTest,
    ::testing::Values(
        HttpCase{"a whole body", {200, "hello"}, 64, 5, HttpError::None, 200, true},
        HttpCase{"a body at the limit", {200, std::string(64, 'a')}, 64, 5, HttpError::None, 200, true},
        HttpCase{
            "a body over the limit", {200, std::string(65, 'a')}, 64, 5, HttpError::TooLarge, 200, false},
        HttpCase{"an error status", {404, "gone"}, 64, 5, HttpError::None, 404, false},
        HttpCase{"a redirect is not followed", {302, ""}, 64, 5, HttpError::None, 302, false},
        HttpCase{"a slow server", Slow(), 64, 0.3f, HttpError::Timeout, 0, false},
        HttpCase{"a body cut short", Cut(), 4096, 5, HttpError::Network, 200, false}),
    [](const ::testing::TestParamInfo<HttpCase>& info) {
        // GoogleTest allows only letters, digits and underscores in case names, so "a whole body"
        // becomes "a_whole_body". Labels must stay distinct after this.
        std::string n = info.param.label;
        for (char& c : n)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(HttpRedirectTest, ARedirectIsReportedNotFollowed) {
    TestHttpServer server;
    TestHttpServer::Reply moved{302, ""};
    // The table's 302 has no Location; this one names a path that would answer 200, so the request
    // count at the end shows whether it was followed.
    moved.location = "/elsewhere";
    server.Set("/x", moved);
    server.Set("/elsewhere", {200, "followed"});
    HttpRequest request;
    request.url = server.url() + "/x";
    Answer a = Fetch(request);
    EXPECT_EQ(a.response.status, 302);
    EXPECT_FALSE(a.response.ok());
    EXPECT_EQ(server.Requests("/elsewhere"), 0);
}

TEST(HttpSchemeTest, OnlyHttpAndHttpsAreFetched) {
    // The last URL has no scheme at all and must be refused like the foreign ones.
    for (const char* url :
         {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/", "127.0.0.1/x"}) {
        HttpRequest request;
        request.url = url;
        Answer a = Fetch(request);
        EXPECT_EQ(a.response.error, HttpError::BadUrl) << url;
        EXPECT_TRUE(a.response.body.empty()) << url;
    }
}

}  // namespace
