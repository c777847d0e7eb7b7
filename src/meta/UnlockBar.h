// The note-value bar over the line: a strip of five note pictures showing where the level's
// highest merged seal ("MaxCashValue" + level mark) stands on the ladder of values, the fill bar
// and check marks under it, and the two stars of level 1 that unlock the side games. A new
// highest value (the seal machine's recordReached) flies the new note's picture
// "Unlocks/Level_N/u_" + value from the merged seal into the strip, which then redraws
// (RealAnims). Reaching 10 on level 1 flies the first star to the cup challenge's button,
// reaching 50 the second to the count-money button, each once per installation ("flyanioms",
// "flyanioms50"). The window of the strip per level comes from the level's rules.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/graphics.h"
#include "platform/ui.h"

class UnlockBar : public Component {
    COMPONENT(UnlockBar)
public:
    static inline UnlockBar* instance = nullptr;
    static constexpr int kSlots = 5;

    Ref<Image> fillImg;                             // the fill bar under the strip
    Ref<GameObject> flyStar, flyStar2;              // the stars waiting on the bar
    Ref<Transform> endpos, endpos2;                 // where they fly: cup and count-money buttons
    Ref<Transform> parenttrans;                     // parent of the flying pictures and stars
    std::string levelMark;                          // "" on level 1, "_N_" on the others
    std::vector<std::shared_ptr<Sprite>> 所有面值;  // the ladder's note pictures, in order
    std::vector<Ref<GameObject>> rightMarks;        // five check marks
    std::vector<int> 所有面值Index;                 // the ladder's values, same order
    std::vector<Ref<Image>> images;                 // the five slot pictures (their parents scale)
    int level = 1;

    void 刷新进度条和界面(Transform* from, int value);
    void RealAnims();
    void 更新对号(int i);
    int 获取当前最大面值() const;
    // The strip's first ladder entry for the current highest value.
    int Window() const;
    static int 根据面值获取index(int value);
    // "Unlocks/Level_" + level + "/u_" + value.
    static std::string PicturePath(int level, int value);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    static void Reflect(TypeBuilder<UnlockBar>& t);

private:
    // Side modes allowed (the start-up option IfHaveSpecialMode; allowed without start-up).
    static int SideModes();
    void FirstStarCheck(int m);
    void SecondStarCheck(int m);
    void FlyStar(bool second);
    // The line runs a star animation (星星动画解锁) until the star has landed on its button.
    void TellLineStarFlies();
    void ShowPictures(int w);
    // The console's form: the merged seal by its object path.
    void RefreshFromPath(const std::string& path, int value);
};
