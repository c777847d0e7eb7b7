// HTTP downloads: a GET runs on a worker thread and reports on that thread, so the frame never
// waits on the network. Callers hand the result over to the main thread themselves
// (MainThread::Post, or the framework's Dispatcher mailbox).
//
// Rules:
// - Only http:// and https:// URLs; redirects are not followed; loopback never goes through a
//   proxy.
// - A body longer than `maxBytes` is not kept: the transfer stops and the answer is TooLarge.
// - `timeoutSeconds` bounds the whole transfer (a slow server ends as Timeout).
// - Requests run one at a time, in the order they were made.
#pragma once
#include <cstddef>
#include <functional>
#include <string>

struct HttpRequest {
    std::string url;
    std::size_t maxBytes = std::size_t{8} << 20;
    float timeoutSeconds = 20.0f;
    float connectTimeoutSeconds = 5.0f;
};

enum class HttpError { None, BadUrl, Network, Timeout, TooLarge, Cancelled };
// "None", "BadUrl", ...
const char* HttpErrorName(HttpError error);

struct HttpResponse {
    HttpError error = HttpError::None;
    long status = 0;        // the server's status; 0 without an answer
    std::string body;       // the whole body (empty after any transport error)
    std::string errorText;  // for logs: the transport error, or "HTTP <status>"
    // A complete answer with a 2xx status.
    bool ok() const { return error == HttpError::None && status >= 200 && status < 300; }
};

class Http {
public:
    using Callback = std::function<void(HttpResponse)>;
    // Queues the request; `done` runs once on the worker thread when it ends (never inside Get).
    static void Get(HttpRequest request, Callback done);
    // Requests queued or running.
    static int Pending();
};
