// The two pay-with-gems offers: the note-value level (the seal machine's cash upgrade, from cash
// level 3 on) and the income upgrade (the line's, where money is short). Their owners show them
// with the step of the upgrade on offer; the price is that entry of the offer's price list
// (level data; the last entry repeats past the end), and the offer's picture tells whether the
// gems suffice. A click with enough gems spends them and announces the purchase, which its owner
// grants; without enough it opens the gem shop and spends nothing. One per level scene, reached
// through `instance`.
//
// The owners live above this layer: each hears its offer's purchase, subscribing in Start with
// itself as owner; a click with nobody listening buys nothing.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/event.h"
#include "platform/graphics.h"
#include "platform/ui.h"

class NoAdFunc;

class AbGemBuyOrNot : public Component {
    COMPONENT(AbGemBuyOrNot)
public:
    static inline AbGemBuyOrNot* instance = nullptr;

    std::vector<int> 升级加等级按钮;                 // gem prices of the note-value level offer, by step
    std::vector<int> 升级加cash级按钮;               // gem prices of the income offer, by step
    std::vector<std::shared_ptr<Sprite>> sps, sps2;  // each offer's: 0 not affordable, 1 affordable
    Ref<Image> upAddImg, upCashImg;
    Ref<GameObject> upAddObj, upCashObj;
    Ref<Text> upaddNeedText, upcahNeedText;
    int curNeedUpAdd = 0, curNeedUpCash = 0;
    Ref<NoAdFunc> noAdFunc;

    // A purchase went through (the gems are already spent): the note-value level (the seal
    // machine grants it) and the income upgrade (the line).
    Event<> upAddBought;
    Event<> upCashBought;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Shows the offer with the price of step `value`.
    void 展示当前关卡下需要花费的钻石_UpAdd(int value);
    void 展示当前关卡下需要花费的钻石_UpCash(int value);
    void 关闭upadd按钮();
    void 关闭upcash按钮();
    void 当点击UPADD();
    void 当点击UPCASH();
    // Both pictures against the gem balance.
    void 刷新钻石够不够Text();

    // The price of a step (the last entry past the end), or -1 for an empty list.
    static int PriceAt(const std::vector<int>& list, int step);

    static void Reflect(TypeBuilder<AbGemBuyOrNot>& t);

private:
    struct Offer;
    Offer UpAdd();
    Offer UpCash();
    void Show(const Offer& o, int value);
    void Close(const Offer& o);
    void Buy(const Offer& o);
    void HearWallet();
    bool hearsWallet_ = false;
    bool upAddShown_ = false, upCashShown_ = false;
};
