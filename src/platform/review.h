// The store's in-app review service: request a review flow, then launch it with what the request
// returned. Both steps are asynchronous operations that finish on the main thread (poll isDone
// from a sequence, e.g. co_await WaitUntil([o = op.get()] { return o->isDone; }), or set `completed`).
//
// Local stand-in: the request finishes on the next frame; the launch shows an in-game
// "Rate mintline" dialog and finishes when the player picks stars or "Not now" (as with the real
// service, the game is not told which). Failures can be forced (services::SetReviewFailure).
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

enum class ReviewErrorCode {
    NoError = 0,
    ServiceUnavailable = 1,
    InvalidInfo = 2,
    Internal = 3,
    AlreadyShowing = 4
};
// "NoError", "ServiceUnavailable", ...
const char* ReviewErrorName(ReviewErrorCode code);

// Handed from the request to the launch; valid for one launch.
struct ReviewInfo {
    int id = 0;
};

class ReviewOperation {
public:
    bool isDone = false;
    ReviewErrorCode error = ReviewErrorCode::NoError;
    std::function<void()> completed;  // runs once when the operation finishes
};
class ReviewRequestOperation : public ReviewOperation {
public:
    std::optional<ReviewInfo> info;  // set on success
};
using ReviewLaunchOperation = ReviewOperation;

class StoreReviewBackend {
public:
    virtual ~StoreReviewBackend() = default;
    // Implementations finish the operations on the main thread (StoreReview::Finish).
    virtual void RequestReviewFlow(std::shared_ptr<ReviewRequestOperation> op) = 0;
    virtual void LaunchReviewFlow(const ReviewInfo& info, std::shared_ptr<ReviewLaunchOperation> op) = 0;
};

class StoreReview {
public:
    static std::shared_ptr<ReviewRequestOperation> RequestReviewFlow();
    static std::shared_ptr<ReviewLaunchOperation> LaunchReviewFlow(const ReviewInfo& info);

    // Marks an operation done with `error` and runs its completion callback (for backends).
    static void Finish(ReviewOperation& op, ReviewErrorCode error);

    // Replaces the backend (a test fake); null puts the local stand-in back (also on reset).
    static void Install(std::unique_ptr<StoreReviewBackend> backend);
};
