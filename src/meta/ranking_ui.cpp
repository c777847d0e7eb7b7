// The ranking board's interface: the ranking button (score and place), the panel with the top
// three rows and the player's window of three rows, the up arrow and the close button.
#include "meta/ranking_ui.h"

#include <string>

#include "meta/RankingManager.h"

namespace {
struct Row {
    Image* back;
    Text* place;
    Text* name;
    Text* money;
};

Row MakeRow(Transform* parent, const std::string& name, float y, const std::string& place, Color color) {
    Image* back = UI::CreateImage(name, parent, {860, 120}, color, UI::RoundedSprite(Color::white(), 16));
    UI::RectOf(back)->SetAnchoredPosition({0, y});
    Row row{back, nullptr, nullptr, nullptr};
    row.place = UI::CreateLabel("Place", back->transform(), {140, 100}, {-340, 0}, place, 44,
                                Color{0.2f, 0.2f, 0.2f, 1});
    row.name =
        UI::CreateLabel("Name", back->transform(), {360, 100}, {-80, 0}, "", 44, Color{0.2f, 0.2f, 0.2f, 1});
    row.money = UI::CreateLabel("Money", back->transform(), {280, 100}, {270, 0}, "", 44,
                                Color{0.1f, 0.5f, 0.15f, 1});
    return row;
}
}  // namespace

namespace ranking_ui {

void Build(RectTransform* uiRoot, RankingManager* board) {
    if (!uiRoot || !board) return;

    Button* rankBtn = UI::CreateButton("RankBtn", uiRoot, {260, 130}, "", Color{0.25f, 0.45f, 0.85f, 1});
    RectTransform* btnRect = UI::RectOf(rankBtn);
    btnRect->SetAnchors({0, 1}, {0, 1});
    btnRect->SetAnchoredPosition({150, -430});  // below the settings button
    board->btn_sortShow = UI::CreateLabel("Place", btnRect, {240, 60}, {0, 28}, "#1000", 40);
    board->btn_moyShow = UI::CreateLabel("Money", btnRect, {240, 60}, {0, -28}, "$0", 36);
    rankBtn->onClick.AddListener([] {
        if (RankingManager::instance) RankingManager::instance->OpenRanking();
    });

    Image* panel = UI::CreateImage("RankPanel", uiRoot, {960, 1300}, Color{0.12f, 0.16f, 0.3f, 0.96f},
                                   UI::RoundedSprite(Color::white(), 28));
    Transform* p = panel->transform();
    UI::CreateLabel("Title", p, {800, 100}, {0, 560}, "RANKING", 64);

    const Color normal = board->colors[0];
    Row r1 = MakeRow(p, "Row_1", 400, "1", normal);
    Row r2 = MakeRow(p, "Row_2", 260, "2", normal);
    Row r3 = MakeRow(p, "Row_3", 120, "3", normal);
    UI::CreateLabel("Gap", p, {800, 80}, {0, 10}, "...", 56);
    Row b1 = MakeRow(p, "Row_998", -100, "998", normal);
    Row b2 = MakeRow(p, "Row_999", -240, "999", normal);
    Row b3 = MakeRow(p, "Row_1000", -380, "1000", board->colors[1]);

    board->nickName_1 = r1.name;
    board->nickName_2 = r2.name;
    board->nickName_3 = r3.name;
    board->nickName_998 = b1.name;
    board->nickName_999 = b2.name;
    board->nickName_1000 = b3.name;
    board->moy_1Text = r1.money;
    board->moy_2Text = r2.money;
    board->moy_3Text = r3.money;
    board->moy_998Text = b1.money;
    board->moy_999Text = b2.money;
    board->moy_1000Text = b3.money;
    board->后三名排名数字_1 = b1.place;
    board->后三名排名数字_2 = b2.place;
    board->后三名排名数字_3 = b3.place;
    board->lastImg = b3.back;
    board->twoImg = b2.back;

    Text* arrow =
        UI::CreateLabel("UpArrow", p, {120, 120}, {-470, -240}, "^", 90, Color{0.3f, 1.0f, 0.4f, 1});
    arrow->gameObject()->SetActive(false);
    board->animArrow = arrow->gameObject();

    Button* close = UI::CreateButton("Close", p, {360, 120}, "CLOSE", Color{0.9f, 0.35f, 0.3f, 1});
    UI::RectOf(close)->SetAnchoredPosition({0, -560});
    close->onClick.AddListener([] {
        if (RankingManager::instance) RankingManager::instance->CLoseRanking();
    });

    panel->gameObject()->SetActive(false);
    board->rankPanel = panel->gameObject();
}

}  // namespace ranking_ui
