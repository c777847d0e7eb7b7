// The pay-with-gems offers: showing and closing them, their pictures, and the purchase.
#include "ads/AbGemBuyOrNot.h"

#include <algorithm>

#include "ads/NoAdFunc.h"
#include "shell/MultiHaptic.h"
#include "wallet/SaveManager.h"

namespace {

// Runs two gem-priced offers through one set of steps: the public calls build an Offer, a bundle
// of references to one offer's members, and hand it to Show, Close or Buy. Show records the price
// of the current step, which Buy later checks and spends and which the picture refresh compares
// with the balance. A change of the gem balance repaints both pictures through the listener that
// HearWallet adds.
std::int64_t Gems() { return SaveManager::instance ? SaveManager::instance->MyGems() : 0; }

void SetActive(const Ref<GameObject>& go, bool on) {
    if (go && go->activeSelf() != on) go->SetActive(on);
}

}  // namespace

// One offer's parts, so both run the same steps.
struct AbGemBuyOrNot::Offer {
    // These are references into the component, so Show and Close change its own fields through a
    // const Offer&. An Offer is built for one call and must not outlive the component.
    const std::vector<int>& prices;
    const std::vector<std::shared_ptr<Sprite>>& sprites;
    Ref<Image>& image;
    Ref<GameObject>& object;
    Ref<Text>& needText;
    int& price;
    bool& shown;
    Event<>& bought;
};

// The values follow the member order of Offer. Both offers' lists and pictures have the same
// types, so a mix-up between them would still compile.
AbGemBuyOrNot::Offer AbGemBuyOrNot::UpAdd() {
    return {升级加等级按钮, sps, upAddImg, upAddObj, upaddNeedText, curNeedUpAdd, upAddShown_, upAddBought};
}
AbGemBuyOrNot::Offer AbGemBuyOrNot::UpCash() {
    return {升级加cash级按钮, sps2,          upCashImg,    upCashObj,
            upcahNeedText,    curNeedUpCash, upCashShown_, upCashBought};
}

void AbGemBuyOrNot::Awake() {
    instance = this;
    HearWallet();
}

void AbGemBuyOrNot::Start() { HearWallet(); }

void AbGemBuyOrNot::OnDestroy() {
    if (instance == this) instance = nullptr;
}

// The wallet may wake after the offers: then this runs again at Start.
void AbGemBuyOrNot::HearWallet() {
    // With the wallet present at Awake the flag makes the call from Start return here, so the
    // listener is added once.
    if (hearsWallet_ || !SaveManager::instance) return;
    hearsWallet_ = true;
    SaveManager::instance->gemsChanged.Add(this, [this] { 刷新钻石够不够Text(); });
}

int AbGemBuyOrNot::PriceAt(const std::vector<int>& list, int step) {
    if (list.empty()) return -1;
    // With three prices, step 5 reads entry 2 and step -1 reads entry 0. The empty list has to
    // leave earlier, as the upper bound would be -1, below the lower one.
    return list[static_cast<std::size_t>(std::clamp(step, 0, static_cast<int>(list.size()) - 1))];
}

void AbGemBuyOrNot::Show(const Offer& o, int value) {
    const int price = PriceAt(o.prices, value);
    // Zero passes as a price; the -1 of an empty list closes the offer.
    if (price < 0) {  // nothing to sell it for
        Close(o);
        return;
    }
    o.shown = true;
    SetActive(o.object, true);
    if (Text* t = o.needText.get()) {
        std::string text = std::to_string(price);
        if (t->text() != text) t->SetText(std::move(text));
    }
    // Stored before the refresh, which compares the gems with it; the other way round the picture
    // would be chosen by the previous step's price.
    o.price = price;
    刷新钻石够不够Text();
}

void AbGemBuyOrNot::Close(const Offer& o) {
    o.shown = false;
    SetActive(o.object, false);
}

void AbGemBuyOrNot::Buy(const Offer& o) {
    MultiHaptic::HapTic(0);
    // Only an offer on show sells, and only to an owner that grants it.
    if (!o.shown || !SaveManager::instance || o.bought.count() == 0) return;
    // At a price of 20, 19 gems lead to the shop and 20 buy.
    if (Gems() < o.price) {
        if (NoAdFunc* shop = noAdFunc ? noAdFunc.get() : NoAdFunc::instance) shop->当点击购买钻石();
        return;
    }
    SaveManager::instance->UpdateGems(-static_cast<double>(o.price));
    // Last, because the listener may show the offer again with a new step and so change o.price,
    // which the spending above still needed.
    o.bought.Invoke();
}

void AbGemBuyOrNot::展示当前关卡下需要花费的钻石_UpAdd(int value) { Show(UpAdd(), value); }
void AbGemBuyOrNot::展示当前关卡下需要花费的钻石_UpCash(int value) { Show(UpCash(), value); }
void AbGemBuyOrNot::关闭upadd按钮() { Close(UpAdd()); }
void AbGemBuyOrNot::关闭upcash按钮() { Close(UpCash()); }
void AbGemBuyOrNot::当点击UPADD() { Buy(UpAdd()); }
void AbGemBuyOrNot::当点击UPCASH() { Buy(UpCash()); }

void AbGemBuyOrNot::刷新钻石够不够Text() {
    const std::int64_t gems = Gems();
    // A picture changes only when both of its sprites are there; otherwise it keeps the one it
    // has.
    if (Image* img = upAddImg.get(); img && sps.size() >= 2) img->sprite = sps[gems >= curNeedUpAdd ? 1 : 0];
    if (Image* img = upCashImg.get(); img && sps2.size() >= 2)
        img->sprite = sps2[gems >= curNeedUpCash ? 1 : 0];
}

void AbGemBuyOrNot::Reflect(TypeBuilder<AbGemBuyOrNot>& t) {
    t.Field("升级加等级按钮", &AbGemBuyOrNot::升级加等级按钮)
        .Field("升级加cash级按钮", &AbGemBuyOrNot::升级加cash级按钮)
        .Field("curNeedUpAdd", &AbGemBuyOrNot::curNeedUpAdd)
        .Field("curNeedUpCash", &AbGemBuyOrNot::curNeedUpCash)
        .Field("upAddObj", &AbGemBuyOrNot::upAddObj)
        .Field("upCashObj", &AbGemBuyOrNot::upCashObj)
        .Method("展示当前关卡下需要花费的钻石_UpAdd", &AbGemBuyOrNot::展示当前关卡下需要花费的钻石_UpAdd)
        .Method("展示当前关卡下需要花费的钻石_UpCash", &AbGemBuyOrNot::展示当前关卡下需要花费的钻石_UpCash)
        .Method("关闭upadd按钮", &AbGemBuyOrNot::关闭upadd按钮)
        .Method("关闭upcash按钮", &AbGemBuyOrNot::关闭upcash按钮)
        .Method("当点击UPADD", &AbGemBuyOrNot::当点击UPADD)
        .Method("当点击UPCASH", &AbGemBuyOrNot::当点击UPCASH)
        .Method("刷新钻石够不够Text", &AbGemBuyOrNot::刷新钻石够不够Text);
}

REGISTER_TYPE(AbGemBuyOrNot);
