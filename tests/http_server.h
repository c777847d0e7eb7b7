// A tiny HTTP server on loopback for tests: answers GETs from a table of replies, each connection
// on its own thread (a slow reply holds up no other). Replies can be slow, cut short or lie about their
// length.
#pragma once
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// Binds to a loopback port picked by the kernel and starts one accepting thread, which hands each
// connection to a thread of its own. Such a thread reads the request head, counts the path, copies
// the matching reply under the mutex, then waits and sends without holding it. Tests fill the
// table with Set and read the counters from their own thread, so both maps are guarded by that
// mutex. An atomic stop flag is polled in the waiting loops, so the destructor can join the
// threads soon after raising it. Check running() before using url(), because a failed bind leaves
// port 0.
class TestHttpServer {
public:
    struct Reply {
        int status = 200;
        std::string body;
        double delaySeconds = 0;                    // before answering
        std::size_t sendBytes = std::string::npos;  // close after this much of the body
        bool sendLength = true;                     // announce the whole body's length
        std::string location;                       // a Location header (redirects)
    };

    TestHttpServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 asks the kernel for a free port, so tests running side by side do not compete for
        // a fixed one.
        addr.sin_port = 0;
        // A failed socket() ends up here too, since bind on -1 fails. No thread has been started
        // at this point, so returning early leaves nothing to join.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd_, 8) != 0) {
            ::close(fd_);
            fd_ = -1;
            return;
        }
        // The address is read back because only the kernel knows which port replaced the 0.
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started in the constructor body, not in an initializer: the mutex and maps are declared
        // after thread_ and must exist before a connection uses them.
        thread_ = std::thread([this] { Serve(); });
    }
    // The order matters. Once the accepting thread is joined, clients_ can no longer grow, so it
    // can be walked without a lock; the listening socket is closed last, when no thread polls it.
    ~TestHttpServer() {
        stop_ = true;
        // Not joinable when the constructor gave up early; joining such a thread would throw.
        if (thread_.joinable()) thread_.join();
        for (auto& t : clients_) t.join();
        if (fd_ >= 0) ::close(fd_);
    }
    TestHttpServer(const TestHttpServer&) = delete;
    TestHttpServer& operator=(const TestHttpServer&) = delete;

    bool running() const { return fd_ >= 0; }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void Set(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        // Replaces an earlier reply for the path. A connection that has already copied the old one
        // still sends it.
        replies_[path] = std::move(reply);
    }
    // The path must match the request line exactly, query included. Zero means it was not asked
    // for.
    int Requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        auto it = counts_.find(path);
        return it == counts_.end() ? 0 : it->second;
    }
    int TotalRequests() const {
        std::lock_guard lock(mutex_);
        int n = 0;
        for (const auto& [path, count] : counts_) n += count;
        return n;
    }

private:
    void Serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            // Waits at most 20 ms, so a raised stop_ is noticed even when nobody connects. Timeout
            // (0) and error (-1) both go round to that check.
            if (::poll(&p, 1, 20) <= 0) continue;
            int client = ::accept(fd_, nullptr, nullptr);
            if (client < 0) continue;
            // The socket is captured by value because the local goes away with this loop pass.
            // Closing it in the lambda covers every early return of Answer.
            clients_.emplace_back([this, client] {
                Answer(client);
                ::close(client);
            });
        }
    }

    void Answer(int client) {
        std::string request;
        char buffer[2048];
        // One deadline for the whole head, so a client that connects and stays silent holds its
        // thread for about 2 s at most.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        // Searches all the text gathered so far, so a blank line split over two reads is still
        // found.
        while (request.find("\r\n\r\n") == std::string::npos && std::chrono::steady_clock::now() < until &&
               !stop_) {
            pollfd p{client, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0) return;
            request.append(buffer, static_cast<std::size_t>(n));
        }
        std::size_t start = request.find(' ');
        // For "GET /x HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from
        // index 4. Without a first space, end becomes npos as well and one test below covers both.
        std::size_t end = start == std::string::npos ? start : request.find(' ', start + 1);
        if (end == std::string::npos) return;
        std::string path = request.substr(start + 1, end - start - 1);
        Reply reply;
        {
            std::lock_guard lock(mutex_);
            // Counted before the delay and even for unknown paths, so a request whose client gives
            // up waiting still shows in Requests().
            ++counts_[path];
            auto it = replies_.find(path);
            if (it != replies_.end())
                reply = it->second;
            else
                reply = Reply{404, "not here"};
        }
        auto wake = std::chrono::steady_clock::now() + std::chrono::duration<double>(reply.delaySeconds);
        // Sleeps in 5 ms slices so that destroying the server cuts a long delay short.
        while (std::chrono::steady_clock::now() < wake && !stop_)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (stop_) return;
        std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " X\r\nConnection: close\r\n";
        // Announces the full size even if sendBytes cuts the body: 1000 can be promised and 400
        // sent before the close.
        if (reply.sendLength) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
        if (!reply.location.empty()) head += "Location: " + reply.location + "\r\n";
        head += "\r\n";
        // The default sendBytes is npos, so the minimum is then the whole body.
        std::string out = head + reply.body.substr(0, std::min(reply.sendBytes, reply.body.size()));
        std::size_t sent = 0;
        // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a peer that has
        // hung up into an error return instead of a SIGPIPE that would end the test process.
        while (sent < out.size()) {
            ssize_t n = ::send(client, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    int fd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    std::vector<std::thread> clients_;  // touched by the accepting thread only, then the destructor
    // Mutable so that the const counters can lock it; guards replies_ and counts_.
    mutable std::mutex mutex_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, int> counts_;
};
