// The store-review facade and its local stand-in: the request hands out a one-use ticket on the
// next frame, the launch shows a "Rate mintline" dialog on the overlay canvas and finishes when
// the player answers it. Forced failures come from the settings (services.json "review").
#include "platform/review.h"

#include <set>

#include "platform/engine.h"
#include "platform/main_thread.h"
#include "platform/ui.h"
#include "services/internal.h"

namespace {

const Color kInk{0.12f, 0.12f, 0.14f, 1};
const Color kStar{0.98f, 0.76f, 0.2f, 1};

// A review takes two steps: a request puts an id in issued_, and a launch spends that id and holds
// its operation in pending_ until Answer finishes it.
class LocalReview final : public StoreReviewBackend {
public:
    void RequestReviewFlow(std::shared_ptr<ReviewRequestOperation> op) override {
        // The forced error is read now and captured, so changing the setting before the posted
        // task runs does not alter this request. Ids start at 1, which leaves 0 to mean that no
        // ticket was issued.
        ReviewErrorCode forced = services::detail::Cur().reviewRequestError;
        int id = forced == ReviewErrorCode::NoError ? nextId_++ : 0;
        if (id) issued_.insert(id);
        MainThread::Post([op, forced, id] {
            // info is filled before Finish, because Finish runs the completion callback, which may
            // read it.
            if (id) op->info = ReviewInfo{id};
            StoreReview::Finish(*op, forced);
        });
    }
    void LaunchReviewFlow(const ReviewInfo& info, std::shared_ptr<ReviewLaunchOperation> op) override {
        // The order of the checks decides whether the ticket is spent. A forced error or an open
        // dialog short-circuits before erase, so the same ticket can be launched again later.
        // erase returns 0 for an id never issued or already used: launching ticket 1 a second
        // time, after the first dialog was answered, gives InvalidInfo.
        ReviewErrorCode error = services::detail::Cur().reviewLaunchError;
        if (error == ReviewErrorCode::NoError && dialog_) error = ReviewErrorCode::AlreadyShowing;
        if (error == ReviewErrorCode::NoError && !issued_.erase(info.id))
            error = ReviewErrorCode::InvalidInfo;
        if (error != ReviewErrorCode::NoError) {
            MainThread::Post([op, error] { StoreReview::Finish(*op, error); });
            return;
        }
        pending_ = std::move(op);
        BuildDialog();
    }

    // Takes 0 for "Not now" and does not check the range; AnswerReview does that for outside
    // callers. Both kinds of answer finish the launch with NoError, so only lastStars_ tells them
    // apart.
    bool Answer(int stars) {
        if (!dialog_) return false;
        lastStars_ = stars;
        Log::Info(stars > 0 ? "review: rated " + std::to_string(stars) + " stars"
                            : std::string("review: not now"));
        if (GameObject* d = dialog_.get()) Destroy(d);
        // Cleared at once, so a second tap finds no dialog and returns false, and a new launch is
        // not refused as AlreadyShowing.
        dialog_ = nullptr;
        if (auto op = std::move(pending_))
            MainThread::Post([op] { StoreReview::Finish(*op, ReviewErrorCode::NoError); });
        return true;
    }
    bool shown() const { return static_cast<bool>(dialog_); }
    int lastStars() const { return lastStars_; }

private:
    void BuildDialog() {
        using services::detail::Label;
        using services::detail::Panel;
        RectTransform* dim =
            Panel("Review", services::detail::Overlay(), {0, 0}, {1, 1}, Color{0, 0, 0, 0.55f});
        dim->SetAsLastSibling();
        RectTransform* box =
            Panel("Box", dim, {0.08f, 0.36f}, {0.92f, 0.64f}, Color{0.98f, 0.98f, 0.97f, 1}, true);
        Label("Title", box, {0.05f, 0.76f}, {0.95f, 0.95f}, "Rate mintline", 44, kInk);
        Label("Body", box, {0.05f, 0.56f}, {0.95f, 0.76f}, "Enjoying the game? Tap a star to rate it.", 26,
              kInk);
        for (int i = 1; i <= 5; ++i) {
            // Each star is 0.14 wide with a 0.02 gap: the first spans 0.10 to 0.24 of the box and
            // the fifth 0.74 to 0.88.
            float x0 = 0.1f + 0.16f * static_cast<float>(i - 1);
            Button* star = services::detail::PanelButton("Star" + std::to_string(i), box, {x0, 0.3f},
                                                         {x0 + 0.14f, 0.52f}, "", Color{1, 1, 1, 0});
            Label("Text", star->transform(), {0, 0}, {1, 1}, "\u2605", 56, kStar);
            // i is captured by value, so each button keeps its own rating after the loop moves on.
            star->onClick.AddListener([this, i] { Answer(i); });
        }
        Button* later = services::detail::PanelButton("NotNow", box, {0.3f, 0.05f}, {0.7f, 0.22f}, "Not now",
                                                      Color{0.88f, 0.89f, 0.92f, 1});
        later->onClick.AddListener([this] { Answer(0); });
        dialog_ = dim->gameObject();
    }

    int nextId_ = 1;
    std::set<int> issued_;
    std::shared_ptr<ReviewLaunchOperation> pending_;
    Ref<GameObject> dialog_;
    int lastStars_ = -1;
};

struct ReviewState {
    std::unique_ptr<StoreReviewBackend> installed;
    LocalReview local;
};
ReviewState& S() {
    static ReviewState s;
    return s;
}
StoreReviewBackend& B() { return S().installed ? *S().installed : S().local; }

}  // namespace

const char* ReviewErrorName(ReviewErrorCode code) {
    switch (code) {
        case ReviewErrorCode::NoError:
            return "NoError";
        case ReviewErrorCode::ServiceUnavailable:
            return "ServiceUnavailable";
        case ReviewErrorCode::InvalidInfo:
            return "InvalidInfo";
        case ReviewErrorCode::Internal:
            return "Internal";
        case ReviewErrorCode::AlreadyShowing:
            return "AlreadyShowing";
    }
    // Reached by a value outside the enumerators, such as a number cast from settings.
    return "Unknown";
}

// The local backend posts its result, which leaves the caller time to set completed on the
// returned operation.
std::shared_ptr<ReviewRequestOperation> StoreReview::RequestReviewFlow() {
    auto op = std::make_shared<ReviewRequestOperation>();
    B().RequestReviewFlow(op);
    return op;
}

std::shared_ptr<ReviewLaunchOperation> StoreReview::LaunchReviewFlow(const ReviewInfo& info) {
    auto op = std::make_shared<ReviewLaunchOperation>();
    B().LaunchReviewFlow(info, op);
    return op;
}

// The first result wins; later calls change nothing. isDone and error are set before the callback
// runs, so it sees the final state, and an operation without a callback is accepted.
void StoreReview::Finish(ReviewOperation& op, ReviewErrorCode error) {
    if (op.isDone) return;
    op.isDone = true;
    op.error = error;
    if (auto done = std::move(op.completed)) done();
}

void StoreReview::Install(std::unique_ptr<StoreReviewBackend> backend) { S().installed = std::move(backend); }

namespace services {

void SetReviewFailure(ReviewErrorCode requestError, ReviewErrorCode launchError) {
    detail::Cur().reviewRequestError = requestError;
    detail::Cur().reviewLaunchError = launchError;
}
bool ReviewDialogShown() { return S().local.shown(); }
bool AnswerReview(int stars) { return stars >= 0 && stars <= 5 && S().local.Answer(stars); }
int LastReviewStars() { return S().local.lastStars(); }

namespace detail {
// Issued tickets and the last rating go with the old object, and a launch still waiting for an
// answer is dropped without being finished.
void ResetReview() {
    S().installed.reset();
    S().local = LocalReview();
}
}  // namespace detail
}  // namespace services
