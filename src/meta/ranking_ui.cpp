// The ranking board's interface: the ranking button (score and place) in its place, the panel with
// the top three rows and the player's window of three rows, the up arrow and the close button.
#include "meta/ranking_ui.h"

#include <string>

#include "effects/ScreenFit.h"
#include "effects/ui_style.h"
#include "meta/RankingManager.h"

namespace {
struct Row {
    Image* back;
    Text* place;
    Text* name;
    Text* money;
};

Row MakeRow(Transform* parent, const std::string& name, float y, const std::string& place, Color color) {
    // Sliced, so the corners stay round at any width.
    Image* back = UI::CreateImage(name, parent, {860, 120}, color, UI::RoundedSprite(Color::white(), 24));
    back->type = Image::Type::Sliced;
    UI::RectOf(back)->SetAnchoredPosition({0, y});
    Row row{back, nullptr, nullptr, nullptr};
    const Color ink = ui_style::kInk;
    row.place = UI::CreateLabel("Place", back->transform(), {140, 100}, {-340, 0}, place, 44, ink);
    row.name = UI::CreateLabel("Name", back->transform(), {360, 100}, {-80, 0}, "", 42, ink);
    row.money = UI::CreateLabel("Money", back->transform(), {280, 100}, {270, 0}, "", 42,
                                Color::FromBytes(16, 110, 40));
    for (Text* t : {row.place, row.name, row.money}) ui_style::StyleLabel(t, false);
    return row;
}
}  // namespace

namespace ranking_ui {

void Build(RectTransform* uiRoot, RankingManager* board) {
    if (!uiRoot || !board) return;

    // The button's place below the settings button, which the side games and the top room put
    // away; the line shows the button inside by its side-button rule.
    RectTransform* place = ui_style::Element("RankBtn", uiRoot, {250, 120}, {0, 1}, {145, -390});
    place->gameObject()->AddComponent<SafeAreaShift>()->top = true;
    Button* rankBtn = ui_style::MakeButton("Button", place, {250, 120}, ui_style::Tone::action, "", 0);
    RectTransform* btnRect = UI::RectOf(rankBtn);
    ui_style::IconImage("Icon", btnRect, ui_style::Icon::ranking, 72, {-78, 4});
    board->btn_sortShow = ui_style::Label("Place", btnRect, {160, 56}, {36, 26}, "#1000", 36);
    board->btn_moyShow = ui_style::Label("Money", btnRect, {160, 50}, {36, -22}, "$0", 30, ui_style::kGold);
    rankBtn->onClick.AddListener([] {
        if (RankingManager::instance) RankingManager::instance->OpenRanking();
    });

    // The board on a dim layer over the game.
    Image* dim = ui_style::Backdrop("RankPanel", uiRoot);
    ui_style::Panel("Board", dim->transform(), {960, 1300});
    Transform* p = dim->transform();  // rows and buttons keep their paths under the panel
    ui_style::Label("Title", p, {800, 100}, {0, 560}, "RANKING", 64, ui_style::kGold);
    ui_style::IconImage("Icon", p, ui_style::Icon::ranking, 100, {-230, 560});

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

    Text* arrow = ui_style::Label("UpArrow", p, {120, 120}, {-470, -240}, "^", 90, ui_style::kMint);
    arrow->gameObject()->SetActive(false);
    board->animArrow = arrow->gameObject();

    Button* close = ui_style::MakeButton("Close", p, {360, 120}, ui_style::Tone::cancel, "CLOSE", 48);
    UI::RectOf(close)->SetAnchoredPosition({0, -560});
    close->onClick.AddListener([] {
        if (RankingManager::instance) RankingManager::instance->CLoseRanking();
    });

    dim->gameObject()->SetActive(false);
    board->rankPanel = dim->gameObject();
}

}  // namespace ranking_ui
