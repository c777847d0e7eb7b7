// Http over libcurl: one worker thread runs the queued requests in order, each bounded in size
// and time. The worker lives until the process exits; a request still running then is cut short
// (Cancelled) so exit does not wait for a slow server.
#include "platform/http.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace {

// Runs HTTP GET requests one at a time on a background thread. Http::Get pushes a Job to the
// single Worker, whose thread takes it from the queue, performs it in Fetch and hands the response
// to the callback. The queue is guarded by a mutex, while the stop flag and pending count are
// atomics that can be read without it. Callbacks run on the worker thread, so they must
// synchronise whatever they share with other threads, and a slow one delays the requests behind
// it.
struct Job {
    HttpRequest request;
    Http::Callback done;
};

// What the curl callbacks need for one request. It lives on Fetch's stack, which is enough because
// curl_easy_perform blocks until the transfer ends.
struct Transfer {
    std::string body;
    std::size_t limit = 0;
    bool tooLarge = false;
    const std::atomic<bool>* stopping = nullptr;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    std::size_t n = size * count;
    // Checked before appending, so the body never grows past the limit.
    if (t->body.size() + n > t->limit) {
        t->tooLarge = true;
        return 0;  // aborts the transfer
    }
    t->body.append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A nonzero result makes curl give up with CURLE_ABORTED_BY_CALLBACK, which Fetch reports as
    // Cancelled.
    return t->stopping->load() ? 1 : 0;
}

bool SchemeAllowed(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

class Worker {
public:
    ~Worker() {
        {
            std::lock_guard lock(mutex_);
            // Set under the mutex so the worker cannot miss it between testing its condition and
            // going to sleep.
            stopping_ = true;
            // Requests still queued are dropped without their callbacks being called.
            jobs_.clear();
        }
        wake_.notify_all();
        // Joined here, while the members that Run uses still exist.
        if (thread_.joinable()) thread_.join();
    }

    void Push(Job job) {
        // curl's global setup must happen once, before the worker thread makes its first transfer.
        std::call_once(init_, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        {
            std::lock_guard lock(mutex_);
            jobs_.push_back(std::move(job));
            ++pending_;
            // The thread starts with the first request, and the lock keeps two callers from both
            // starting it.
            if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
        }
        wake_.notify_one();
    }

    int pending() const { return pending_.load(); }

private:
    void Run() {
        while (true) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
                if (stopping_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            // The lock is released by now, so Push does not wait for a transfer.
            HttpResponse response = Fetch(job.request);
            if (job.done) job.done(std::move(response));
            // Counted down only after the callback returns, so Pending still includes a request
            // whose callback is running.
            --pending_;
        }
    }

    HttpResponse Fetch(const HttpRequest& request) {
        HttpResponse r;
        if (!SchemeAllowed(request.url)) {
            r.error = HttpError::BadUrl;
            r.errorText = "unsupported URL " + request.url;
            return r;
        }
        CURL* curl = curl_easy_init();
        if (!curl) {
            r.error = HttpError::Network;
            r.errorText = "cannot start a transfer";
            return r;
        }
        Transfer t;
        t.limit = request.maxBytes;
        t.stopping = &stopping_;
        char errors[CURL_ERROR_SIZE] = {};
        curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect is not followed: a 302 comes back as a finished response with the text "HTTP
        // 302".
        curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
        // Keeps curl from using signals for timeouts, which is unsuitable in a threaded program.
        curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(curl, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.timeoutSeconds * 1000.0f));
        curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                         static_cast<long>(request.connectTimeoutSeconds * 1000.0f));
        // Refuses a body whose announced size is too large; OnBody catches those that announce
        // none.
        curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBytes));
        curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
        curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);
        curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errors);
        CURLcode code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &r.status);
        curl_easy_cleanup(curl);

        if (code == CURLE_OK) {
            r.body = std::move(t.body);
            // A status outside 200 to 299 sets only the text; the body is kept and error is
            // untouched, as the transfer itself worked.
            if (r.status < 200 || r.status >= 300) r.errorText = "HTTP " + std::to_string(r.status);
            return r;
        }
        // Tested first, because an abort from OnBody reaches here as a write error and would
        // otherwise end up as Network.
        if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            r.error = HttpError::TooLarge;
            r.errorText = "response body larger than " + std::to_string(request.maxBytes) + " bytes";
        } else if (code == CURLE_OPERATION_TIMEDOUT) {
            r.error = HttpError::Timeout;
            // The buffer may be empty, in which case curl's general text for the code is used.
            r.errorText = errors[0] ? errors : curl_easy_strerror(code);
        } else if (code == CURLE_ABORTED_BY_CALLBACK) {
            r.error = HttpError::Cancelled;
            r.errorText = "cancelled";
        } else if (code == CURLE_URL_MALFORMAT || code == CURLE_UNSUPPORTED_PROTOCOL) {
            r.error = HttpError::BadUrl;
            r.errorText = errors[0] ? errors : curl_easy_strerror(code);
        } else {
            r.error = HttpError::Network;
            r.errorText = errors[0] ? errors : curl_easy_strerror(code);
        }
        return r;
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> pending_{0};
    std::once_flag init_;
};

Worker& W() {
    // Built on first use and destroyed at process exit, which stops and joins the thread.
    static Worker worker;
    return worker;
}

}  // namespace

const char* HttpErrorName(HttpError error) {
    switch (error) {
        case HttpError::None:
            return "None";
        case HttpError::BadUrl:
            return "BadUrl";
        case HttpError::Network:
            return "Network";
        case HttpError::Timeout:
            return "Timeout";
        case HttpError::TooLarge:
            return "TooLarge";
        case HttpError::Cancelled:
            return "Cancelled";
    }
    // Reached only by a value that is not one of the enumerators.
    return "Unknown";
}

void Http::Get(HttpRequest request, Callback done) { W().Push({std::move(request), std::move(done)}); }

int Http::Pending() { return W().pending(); }
