// The hand-over of work to the main thread. Outside services call back on their own threads;
// what they report reaches game code through MainThread::Post, at the start of a frame (input
// phase, before any Update), never from inside the call that caused it.
#pragma once
#include <cstddef>
#include <functional>

class MainThread {
public:
    // Queues `fn` to run on the main thread at the start of the next frame, in the order
    // posted. Safe to call from any thread; what is posted while the queue is being run waits
    // for the next frame.
    static void Post(std::function<void()> fn);
    // Runs everything queued now (the services' frame hook does it; tests may too).
    static void Drain();
    static std::size_t Pending();
};
