#include "line/PrintMachine.h"

#include "line/DollorSpawnMove.h"

namespace {
constexpr int kFaces[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
}

void MachinePart::Init(int v) {
    pathMark = "_" + std::to_string(Prefs::GetInt("Level_map", 1));
    value = v;
    if (!spriteRenderer) return;
    if (v <= 0) {
        spriteRenderer->SetEnabled(false);
        return;
    }
    spriteRenderer->SetEnabled(true);
    spriteRenderer->sprite = Resources::LoadShared<Sprite>("PrintTemps/PrintTempLevel" + pathMark + "/h_" + std::to_string(v));
}

void MachinePart::SetPos(int row, int column) {
    h = row;
    l = column;
}

void MachinePart::Reflect(TypeBuilder<MachinePart>& t) {
    t.Field("value", &MachinePart::value).Field("h", &MachinePart::h).Field("l", &MachinePart::l);
}

std::string PrintMachine::SealKey(int row, int column, const std::string& mark) {
    return "part_" + std::to_string(row) + "_" + std::to_string(column) + mark;
}

int PrintMachine::通过钱面值获取index(int v) {
    for (int i = 1; i < 15; ++i)
        if (kFaces[i] == v) return i;
    return 0;
}

int PrintMachine::通过面值等级获取面值(int cashLevel) {
    if (cashLevel >= 1 && cashLevel <= 11) return kFaces[cashLevel - 1];
    return 1;
}

void PrintMachine::Awake() {
    instance = this;
    m_levelIndex = Prefs::GetInt("Level_map", 1);
    levelMark = DollorSpawnMove::LevelMark(m_levelIndex);
    if (!Prefs::HasKey("addCashLevel" + levelMark)) Prefs::SetInt("addCashLevel" + levelMark, 1);
    if (!Prefs::HasKey("machinesave" + levelMark)) {
        Prefs::SetInt("machinesave" + levelMark, 1);
        Prefs::SetInt("MaxCashValue" + levelMark, 1);
        auto starting = [this](int r, int c) {
            switch (m_levelIndex) {
                case 2: case 4: return r == 1 && (c == 1 || c == 2);
                case 3: return c == 1 && (r == 1 || r == 2);
                default: return r == 1 && c == 1;
            }
        };
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= kColumns; ++c) Prefs::SetInt(SealKey(r, c, levelMark), starting(r, c) ? 1 : 0);
    }
}

void PrintMachine::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void PrintMachine::ClearSlots() {
    for (auto& p : machineParts临时)
        if (p) Destroy(p->gameObject());
    for (auto& f : 第二关切割刀)
        if (f) Destroy(f.get());
    machineParts临时.clear();
    面板values临时.clear();
    第二关切割刀.clear();
}

void PrintMachine::根据印刷机模型model(int columns, int rows) {
    ClearSlots();
    if (m_levelIndex == 3) {
        if (level3ShelfPos) {
            std::vector<Transform*> old(level3ShelfPos->children().begin(), level3ShelfPos->children().end());
            for (Transform* t : old) Destroy(t->gameObject());
        }
        int k = 1;
        if (columns == 1) k = rows == 3 ? 1 : (rows == 4 ? 2 : 1);
        else if (columns == 2) k = rows == 4 ? 3 : (rows == 5 ? 4 : 1);
        else k = rows == 5 ? 5 : (rows == 6 ? 6 : 1);
        GameObject* shelfTemplate = Resources::Load<GameObject>(level3Str + std::to_string(k));
        if (!shelfTemplate || !level3ShelfPos) return;
        GameObject* shelf = Instantiate(shelfTemplate, level3ShelfPos.get(), false);
        shelf->transform()->SetLocalPosition(Vector3::zero());
        std::vector<MachinePart*> parts;
        shelf->GetComponentsInChildren(parts, true);
        std::size_t next = 0;
        for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns && next < parts.size(); ++c) {
                MachinePart* p = parts[next++];
                int v = Prefs::GetInt(SealKey(r, c, levelMark));
                p->Init(v);
                p->SetPos(r, c);
                machineParts临时.emplace_back(p);
                面板values临时.push_back(v);
            }
        return;
    }
    if (!印刷框) return;
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j) {
            GameObject* slot = Instantiate(印刷框.get(), 印刷框点位.get(), false);
            slot->transform()->SetLocalPosition({xrage * static_cast<float>(j), 0, zrage * static_cast<float>(i)});
            auto* part = slot->GetComponent<MachinePart>();
            if (!part) part = slot->AddComponent<MachinePart>();
            int v = Prefs::GetInt(SealKey(i + 1, j + 1, levelMark));
            part->Init(v);
            part->SetPos(i + 1, j + 1);
            machineParts临时.emplace_back(part);
            面板values临时.push_back(v);
            if ((m_levelIndex == 2 || m_levelIndex == 4) && 切割框) {
                GameObject* frame = Instantiate(切割框.get(), lev2pos.get(), false);
                frame->transform()->SetLocalPosition({xrage * static_cast<float>(j), 0, -zrage * static_cast<float>(i)});
                第二关切割刀.emplace_back(frame);
            }
        }
    if (m_levelIndex == 4 && rows > 2 && lev2pos) {
        Vector3 p = lev2pos->localPosition();
        p.z = rows == 4 ? -0.983f : (rows == 3 ? -0.8815f : -1.126f);
        lev2pos->SetLocalPosition(p);
    }
}

int PrintMachine::获取当前印章对应的面值value(const Transform* note) const {
    if (machineParts临时.empty() || !note) return -1;
    Vector3 at = note->position();
    float best = 1000000.0f;
    std::size_t bestIndex = 0;
    for (std::size_t i = 0; i < machineParts临时.size(); ++i) {
        MachinePart* p = machineParts临时[i].get();
        if (!p) continue;
        const Transform* probe = p->transform();
        if (m_levelIndex != 3 && probe->childCount() > 0) probe = probe->GetChild(0);
        float d = Vector3::Distance(at, probe->position());
        if (d < best) {
            best = d;
            bestIndex = i;
        }
    }
    int v = 面板values临时[bestIndex];
    return m_levelIndex == 2 ? v * 100 : v;
}

bool PrintMachine::是否满了() const {
    for (auto& p : machineParts临时)
        if (p && p->value <= 0) return false;
    return true;
}

Transform* PrintMachine::获取空位() const {
    for (auto& p : machineParts临时)
        if (p && p->value <= 0) return p->transform();
    return nullptr;
}

void PrintMachine::增加一个面值存储(int v) {
    for (std::size_t i = 0; i < machineParts临时.size(); ++i) {
        MachinePart* p = machineParts临时[i].get();
        if (!p || p->value > 0) continue;
        p->Init(v);
        面板values临时[i] = v;
        Prefs::SetInt(SealKey(p->h, p->l, levelMark), v);
        return;
    }
}

bool PrintMachine::刷新是否可以合成(int top) const {
    for (std::size_t i = 0; i < 面板values临时.size(); ++i)
        for (std::size_t j = i + 1; j < 面板values临时.size(); ++j)
            if (面板values临时[i] == 面板values临时[j] && 面板values临时[i] != 0 && 面板values临时[i] != top) return true;
    return false;
}

int PrintMachine::获取合成后的值(int v) const {
    for (int i = 0; i + 1 < 15; ++i)
        if (kFaces[i] == v) return kFaces[i + 1];
    return 0;
}

void PrintMachine::Reflect(TypeBuilder<PrintMachine>& t) {
    t.Field("面板values临时", &PrintMachine::面板values临时)
        .Field("merging", &PrintMachine::merging)
        .Field("m_levelIndex", &PrintMachine::m_levelIndex)
        .Method("是否满了", &PrintMachine::是否满了)
        .Method("增加一个面值存储", &PrintMachine::增加一个面值存储)
        .Method("刷新是否可以合成", &PrintMachine::刷新是否可以合成)
        .Method("获取合成后的值", &PrintMachine::获取合成后的值)
        .Static("通过钱面值获取index", &PrintMachine::通过钱面值获取index)
        .Static("通过面值等级获取面值", &PrintMachine::通过面值等级获取面值);
}

REGISTER_TYPE(MachinePart);
REGISTER_TYPE(PrintMachine);
