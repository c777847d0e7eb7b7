// Build sites: the stored money, the ground label, the slices paid while the avatar stands
// still inside, completion, and the groups that show their sites one after another.
#include "meta/UnlockIt.h"

#include <charconv>

#include "shell/MultiHaptic.h"
#include "shell/SdkInit.h"
#include "wallet/KeyRegistry.h"

// ---- a site --------------------------------------------------------------------------------------

void UnlockIt::Awake() { InitSort(savestr); }

void UnlockIt::InitSort(const std::string& suffix) {
    // The sum is complete before it is assigned, so Awake can pass savestr itself. Calling this
    // again with savestr doubles the id again and changes the key: "7" becomes "77", then "7777".
    savestr = suffix + suffix;
    const std::string key = keys::BuildSiteKey(savestr);
    if (!Prefs::HasKey(key)) Prefs::SetString(key, "0");
}

std::int64_t UnlockIt::Paid() const {
    const std::string_view text = Prefs::PeekString(SiteKey(), "0");
    std::int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be one non-negative number that fits 64 bits; "12x" and "-5" both count
    // as 0.
    if (ec != std::errc() || end != text.data() + text.size() || v < 0) return 0;
    return v;
}

void UnlockIt::Start() {
    if (unlockuiTemplate) {
        GameObject* label = Instantiate(unlockuiTemplate.get(), transform(), false);
        // From here on the field refers to this site's own copy, and unlockUI must come from that
        // copy before the label is first written.
        unlockuiTemplate = label;
        unlockUI = label ? label->GetComponentInChildren<UnlockUI>(true) : nullptr;
    }
    saveManager = SaveManager::instance;
    UpdateGroundText();
    // A site paid off in an earlier run completes here; `true` leaves out the burst and the
    // group's step, which would otherwise raise the stored count at every start.
    CheckIfUnlockOk(true);
}

void UnlockIt::UpdateGroundText() {
    if (!unlockUI) return;
    const std::int64_t paid = Paid();
    // A price of 0 counts as full instead of dividing by zero. With 250 paid of 1000, the fill is
    // 0.25 and the label shows 750 missing.
    const float fill =
        needValeM > 0 ? static_cast<float>(static_cast<double>(paid) / static_cast<double>(needValeM)) : 1.0f;
    unlockUI->SetValue(fill, SaveManager::NumDispose(std::max<std::int64_t>(0, needValeM - paid), 2));
}

const std::string& UnlockIt::SiteKey() const {
    // The key is rebuilt only when savestr differs from the id it was made for, so per-slice reads
    // don't build it again.
    if (keyFor_ != savestr || key_.empty()) {
        key_ = keys::BuildSiteKey(savestr);
        keyFor_ = savestr;
    }
    return key_;
}

void UnlockIt::CheckIfUnlockOk(bool init) {
    const std::string& key = SiteKey();
    if (!Prefs::HasKey(key)) Prefs::SetString(key, "0");
    if (completed_ || Paid() < needValeM) return;
    // Set before the effects below, so completion runs once; payments and trigger entries also
    // stop on it. A price of 0 or less completes at the first check.
    completed_ = true;
    unlocking = false;
    if (petroom) {
        // The room lies under the site and must move to the site's parent before the site is
        // destroyed, or it would go with it.
        petroom->transform()->SetParent(transform()->parent(), true);
        petroom->SetActive(true);
        const bool idleLayout = SdkInit::instance && SdkInit::instance->GameOpt5 == 1;
        // Needs the idle layout, a shelf room and a living keeper; otherwise the room is just
        // shown.
        if (idleLayout && !zhuangshi && IdleShelves::keeper)
            IdleShelves::keeper->通过idle模式添加架子组(petroom.get());
    }
    if (unlockUI) unlockUI->gameObject()->SetActive(false);
    if (!init) {
        if (unlockEfx) {
            GameObject* burst = Instantiate(unlockEfx.get(), transform()->position() + Vector3{0, 0.5f, 0},
                                            transform()->rotation(), transform()->parent());
            if (burst) {
                burst->transform()->SetLocalScale({0.18f, 0.18f, 0.18f});
                Destroy(burst, 2.0f);
            }
        }
        if (unlockBySort) unlockBySort->AddOne();
    }
    Destroy(gameObject());
}

std::int64_t UnlockIt::Slice(std::int64_t price, int slices, std::int64_t wallet, std::int64_t missing) {
    if (wallet <= 0 || missing <= 0) return 0;
    // The slice in single precision as the sites always computed it; a price below the slice
    // count still fills, one unit at a time.
    const float s = static_cast<float>(price) / static_cast<float>(slices > 0 ? slices : 1);
    // Fractions are dropped and the floor is 1. A price of 25 in 10 slices gives s = 2.5 and whole
    // slices of 2: with a full enough wallet, twelve payments of 2 and a last one of 1.
    const std::int64_t whole = std::max<std::int64_t>(1, static_cast<std::int64_t>(s));
    // The smaller of wallet and missing caps the slice. At 100 a slice, 30 in the wallet with 400
    // missing pays 30; 500 in the wallet with 40 missing pays 40.
    if (missing > wallet)
        return static_cast<double>(s) < static_cast<double>(wallet) ? std::min(whole, wallet) : wallet;
    return static_cast<double>(s) > static_cast<double>(missing) ? missing : std::min(whole, missing);
}

void UnlockIt::PayOnce() {
    if (completed_ || !saveManager) return;
    // currentNeedValue must be fresh: entering the trigger sets it and each payment renews it. At
    // its initial 0 the slice is 0 and nothing is paid.
    const std::int64_t p = Slice(needValeM, 解锁次数, saveManager->MyMoney(), currentNeedValue);
    if (p <= 0) return;
    saveManager->UpdateMoney(-static_cast<double>(p));
    char text[24];  // any 64-bit value in decimal, without a heap string
    auto end = std::to_chars(text, text + sizeof text, Paid() + p).ptr;
    Prefs::SetString(SiteKey(), std::string_view(text, static_cast<std::size_t>(end - text)));
    currentNeedValue = needValeM - Paid();
    MultiHaptic::HapTic(0);
    MultiHaptic::HapTic(0);
    UpdateGroundText();
    // Comes last because it may destroy the site; by then the wallet, the stored sum and the label
    // agree.
    CheckIfUnlockOk(false);
}

void UnlockIt::Update() {
    if (completed_ || !unlocking) return;
    if (!saveManager) saveManager = SaveManager::instance;
    if (!saveManager || !saveManager->HaveMoney()) return;
    if (playerController && playerController->IsMove()) return;
    if (!IdleShelves::keeper) return;
    // Time counts only while the avatar stands still and can pay; moving pauses the timer without
    // resetting it. At most one slice is paid per frame and the surplus is dropped: with 0.1 s
    // between slices and 0.016 s frames, every seventh frame pays.
    curUnSpeed += Time::deltaTime();
    if (curUnSpeed < unSpeed) return;
    curUnSpeed = 0.0f;
    PayOnce();
}

void UnlockIt::OnTriggerEnter(Collider* other) {
    if (!other || !other->CompareTag(PlayerController::kTag) || completed_) return;
    if (!playerController) playerController = other->GetComponentInParent<PlayerController>();
    currentNeedValue = needValeM - Paid();
    unlocking = true;
}

void UnlockIt::OnTriggerExit(Collider* other) {
    if (other && other->CompareTag(PlayerController::kTag)) unlocking = false;
}

void UnlockIt::Reflect(TypeBuilder<UnlockIt>& t) {
    t.Field("zhuangshi", &UnlockIt::zhuangshi)
        .Field("savestr", &UnlockIt::savestr)
        .Field("needValeM", &UnlockIt::needValeM)
        .Field("解锁次数", &UnlockIt::解锁次数)
        .Field("currentNeedValue", &UnlockIt::currentNeedValue)
        .Field("unlocking", &UnlockIt::unlocking)
        .Field("unSpeed", &UnlockIt::unSpeed)
        .Property("paid", [](UnlockIt* u) { return u->Paid(); })
        .Method("UpdateGroundText", &UnlockIt::UpdateGroundText)
        .Method("CheckIfUnlockOk", &UnlockIt::CheckIfUnlockOk)
        .Static("Slice", &UnlockIt::Slice);
}

REGISTER_TYPE(UnlockIt);

// ---- a group -------------------------------------------------------------------------------------

void UnlockBySort::Start() {
    // `haveone` matters only until a count is stored; later starts keep the group's progress.
    if (!Prefs::HasKey(savename)) Prefs::SetInt(savename, haveone ? 2 : 1);
    UpdateShow();
}

int UnlockBySort::Shown() const { return Prefs::GetInt(savename); }

void UnlockBySort::UpdateShow() {
    const int n = Shown();
    // Completed sites stay in the count: a count of 3 covers indices 0 to 2.
    for (std::size_t i = 0; i < groupObjects.size(); ++i)
        if (GameObject* site = groupObjects[i].get()) site->SetActive(static_cast<int>(i) < n);
}

void UnlockBySort::AddOne() {
    const int n = Shown();
    Prefs::SetInt(savename, n + 1);
    UpdateShow();
    // The old count is the index of the site just revealed: going from 3 to 4 announces index 3.
    // Past the last site the count still grows, but nothing is announced.
    if (n >= 0 && static_cast<std::size_t>(n) < groupObjects.size())
        if (GameObject* next = groupObjects[static_cast<std::size_t>(n)].get()) siteRevealed.Invoke(next);
}

void UnlockBySort::Reflect(TypeBuilder<UnlockBySort>& t) {
    t.Field("haveone", &UnlockBySort::haveone)
        .Field("savename", &UnlockBySort::savename)
        .Property("shown", [](UnlockBySort* g) { return g->Shown(); })
        .Method("UpdateShow", &UnlockBySort::UpdateShow)
        .Method("AddOne", &UnlockBySort::AddOne);
}

REGISTER_TYPE(UnlockBySort);
