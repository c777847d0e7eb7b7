// The invented ranking board: 1000 places with no server. Only the top three and a window of
// three rows around the player exist; every other entry is made up, named by a syllable
// generator and scored from the player's lifetime earnings ("MoneyTotal") and their growth.
// The board lives in the preference store ("nick_*", "no*_cash", "curIndex"); this component
// mirrors it. One per level scene, reached through `instance`.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/engine.h"
#include "platform/ui.h"

class RankingManager : public Component {
    COMPONENT(RankingManager)
public:
    static inline RankingManager* instance = nullptr;

    Ref<Text> 后三名排名数字_1, 后三名排名数字_2, 后三名排名数字_3;  // place numbers of the bottom rows
    Ref<Text> nickName_1, nickName_2, nickName_3, nickName_998, nickName_999, nickName_1000;
    Ref<Text> moy_1Text, moy_2Text, moy_3Text, moy_998Text, moy_999Text, moy_1000Text;
    Ref<Text> btn_moyShow, btn_sortShow;  // score and place on the ranking button
    Ref<Image> lastImg, twoImg;           // bottom row, middle bottom row
    int curIndex = 1000;                  // mirror of "curIndex"
    std::int64_t upMoney = 0, downMoney = 0;
    Ref<GameObject> rankPanel;
    Ref<GameObject> animArrow;  // restarted when the player moves up
    float 增幅 = 2.5f;          // growth factor
    float 短时间内增长 = 0.0f;  // last non-zero score change per check
    float updateTime = 2.0f;    // real seconds to the next check
    float lastValue = 0.0f;     // the player's score at the last check
    std::array<Color, 2> colors{Color{1, 1, 1, 1}, Color{1.0f, 0.85f, 0.3f, 1}};  // normal row, player row

    // The player never climbs above this place, so the bottom window stays clear of the top three.
    static constexpr int kBestPlace = 5;

    void 通过离线时间来确定初始化(double seconds);
    void 更新玩家数值();
    void UpdateMoneyText();
    void OpenRanking();
    void CLoseRanking();
    void ShowUpAnim();
    void 刷新排名先后();
    void 刷新名字显示();
    void 更新其他玩家的数值(double d);
    void 重新排名和随机名字(bool drop);

    // A new invented name from a freshly seeded generator.
    static std::string GenerateSurname();
    // The same algorithm over a given source: rand(n) returns an integer in [0, n).
    static std::string GenerateSurnameWith(const std::function<int(int)>& rand);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(TypeBuilder<RankingManager>& t);

private:
    void HearWallet();
    void HearOffline();
    bool hearsWallet_ = false;
    bool hearsOffline_ = false;
    std::int64_t PlayerScore() const;
};
